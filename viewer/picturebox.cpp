#include "picturebox.h"

#include "codepage.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <utility>

namespace {

// Button and shift states as the handlers take them: left 1, right 2,
// middle 4; shift 1, control 2, alt 4.
int buttonState(Qt::MouseButtons buttons)
{
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0)
        | (buttons & Qt::MiddleButton ? 4 : 0);
}

int shiftState(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0)
        | (modifiers & Qt::AltModifier ? 4 : 0);
}

} // namespace

void PictureBox::setPicture(const QPixmap &picture)
{
    shown = picture;
    // At once: the caller may count for a while before it lets Qt paint.
    repaint(shown.rect());
}

QPointF PictureBox::toUserScale(QPointF position) const
{
    const QRect area = contentsRect();
    const float x = float(position.x() - area.x()) * userWidth / float(area.width());
    const float y = float(position.y() - area.y()) * userHeight / float(area.height());
    return { x, y };
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(contentsRect().topLeft(), shown);
}

void PictureBox::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty() && event->key() == Qt::Key_Escape) {
        qint16 keyAscii = 27;
        emit keyPress(keyAscii);
        return;
    }
    for (const char32_t character : text.toUcs4()) {
        qint16 keyAscii = CodePage1252::code(character);
        emit keyPress(keyAscii);
    }
}

void PictureBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        pressed = true;
        doubleClicked = false;
    }
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    pressed = true;
    doubleClicked = true;
    emit dblClick();
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !std::exchange(pressed, false))
        return;
    if (!std::exchange(doubleClicked, false) && rect().contains(event->position().toPoint()))
        emit click();
}

// A pointer resting where the surface appears has not moved, whatever Qt
// reports when it first learns of it.
void PictureBox::showEvent(QShowEvent *event)
{
    pointer = QCursor::pos();
    QWidget::showEvent(event);
}

void PictureBox::mouseMoveEvent(QMouseEvent *event)
{
    // Qt reports a movement of its own when it learns where a resting pointer
    // is, with a button press for one. Only a pointer that moved counts; one
    // that arrives from elsewhere has.
    if (event->globalPosition() == pointer)
        return;
    pointer = event->globalPosition();
    const QPointF position = toUserScale(event->position());
    float x = float(position.x());
    float y = float(position.y());
    emit mouseMove(buttonState(event->buttons()), shiftState(event->modifiers()), x, y);
}

// Tab and Backtab are keys like any other here, not a move of the focus.
bool PictureBox::focusNextPrevChild(bool)
{
    return false;
}
