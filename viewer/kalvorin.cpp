#include "kalvorin.h"
#include "ui_kalvorin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <utility>

Kalvorin::Kalvorin(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , ui(std::make_unique<Ui::Kalvorin>())
{
    ui->setupUi(this);
    holders = { ui->Image1, ui->Image2, ui->Image3, ui->Image4, ui->Image5, ui->Image6, ui->Image7,
        ui->Image8, ui->Image9, ui->Image10, ui->Image11, ui->Image12, ui->Image13, ui->Image14,
        ui->Image15, ui->Image16, ui->Image17, ui->Image18, ui->Image19, ui->Image20, ui->Image21,
        ui->Image22, ui->Image23, ui->Image24 };
    ui->Picture1->setFocus();
    // Queued, so that the turntable, which never returns, runs from the event
    // loop and not from inside the delivery of the activation.
    connect(
        this, &Kalvorin::activated, this, [this] { turntable.activate(); }, Qt::QueuedConnection);
}

Kalvorin::~Kalvorin() = default;

void Kalvorin::start()
{
    centre();
    create();
    windowHandle()->installEventFilter(this);
    show();
    activateWindow();
}

PictureBox *Kalvorin::picture1() const
{
    return ui->Picture1;
}

QPixmap Kalvorin::picture(int holder) const
{
    if (holder < 1 || holder > int(holders.size()))
        return {};
    return holders[std::size_t(holder - 1)]->picture();
}

bool Kalvorin::setPicture(const QPixmap &picture)
{
    if (picture.isNull())
        return false;
    ui->Picture1->setPicture(picture);
    return true;
}

void Kalvorin::pumpEvents()
{
    // Once: what waited for the first pump happened before anything pending now.
    if (std::exchange(inputHeld, false)) {
        for (const auto &handler : std::exchange(heldInput, {}))
            handler();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool Kalvorin::clear()
{
    // Picture1 covers all of the window; the window draws nothing of its own
    // that would need wiping.
    return true;
}

void Kalvorin::end()
{
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}

void Kalvorin::runtimeError(const QString &what)
{
    std::fprintf(stderr, "kalvorin: run-time error: %s\n", qPrintable(what));
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

bool Kalvorin::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) {
        active = event->type() == QEvent::WindowActivate;
        activateOnce();
    }
    return QWidget::event(event);
}

// Activation can come before the window is on screen, and what the turntable
// shows first must reach the screen: it starts on whichever comes last.
bool Kalvorin::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose)
        activateOnce();
    return QWidget::eventFilter(watched, event);
}

void Kalvorin::activateOnce()
{
    if (wasActivated || !active || !windowHandle()->isExposed())
        return;
    wasActivated = true;
    centre(); // the window manager's frame is known by now
    emit activated();
}

// Closing the window from outside (the window manager's close request) ends
// the program, as Escape does; otherwise the turntable would spin on with no
// window.
void Kalvorin::closeEvent(QCloseEvent *)
{
    end();
}

void Kalvorin::centre()
{
    QRect frame = frameGeometry();
    frame.moveCenter(screen()->availableGeometry().center());
    move(frame.topLeft());
}

// The event loop delivers Picture1's input before the turntable has started;
// it waits, in order, for the turntable's first event pump.
template<typename Handler> void Kalvorin::handle(Handler handler)
{
    if (!inputHeld)
        handler();
    else
        heldInput.push_back(std::move(handler));
}

void Kalvorin::picture1Click()
{
    handle([this] { turntable.picture1Click(); });
}

void Kalvorin::picture1DblClick()
{
    handle([this] { turntable.picture1DblClick(); });
}

void Kalvorin::picture1KeyPress(qint16 &keyAscii)
{
    handle([this, keyAscii]() mutable { turntable.picture1KeyPress(keyAscii); });
}

void Kalvorin::picture1MouseMove(int button, int shift, float &x, float &y)
{
    handle([this, button, shift, x, y]() mutable {
        turntable.picture1MouseMove(button, shift, x, y);
    });
}
