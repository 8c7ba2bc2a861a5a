#pragma once

#include <QPixmap>
#include <QWidget>

// A picture surface: shows one picture at its top-left corner, unscaled, and
// reports input in a user scale of its own, from (0, 0) at the top-left
// corner to (scaleWidth, scaleHeight) at the bottom-right.
class PictureBox : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(float scaleWidth READ scaleWidth WRITE setScaleWidth)
    Q_PROPERTY(float scaleHeight READ scaleHeight WRITE setScaleHeight)

public:
    using QWidget::QWidget;

    float scaleWidth() const { return m_scaleWidth; }
    void setScaleWidth(float width) { m_scaleWidth = width; }
    float scaleHeight() const { return m_scaleHeight; }
    void setScaleHeight(float height) { m_scaleHeight = height; }

    QPixmap picture() const { return m_picture; }
    void setPicture(const QPixmap &picture);

    // A position in pixels of the drawing area, in the user scale.
    QPointF toUserScale(QPointF position) const;

signals:
    void click();
    void dblClick();
    void keyPress(qint16 &keyAscii);
    void mouseMove(int button, int shift, float &x, float &y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QPixmap m_picture;
    float m_scaleWidth = 1.0f;
    float m_scaleHeight = 1.0f;
    QPointF m_pointer; // where on the screen the pointer was last seen
    bool m_pressed = false; // the primary button went down over the surface
    bool m_doubleClicked = false; // ... and that press was the second of a double-click
};
