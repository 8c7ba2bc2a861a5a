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

    float scaleWidth() const { return userWidth; }
    void setScaleWidth(float width) { userWidth = width; }
    float scaleHeight() const { return userHeight; }
    void setScaleHeight(float height) { userHeight = height; }

    QPixmap picture() const { return shown; }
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
    QPixmap shown;
    float userWidth = 1.0f;
    float userHeight = 1.0f;
    QPointF pointer; // where on the screen the pointer was last seen
    bool pressed = false; // the primary button went down over the surface
    bool doubleClicked = false; // ... and that press was the second of a double-click
};
