#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

// A hidden holder of one frame of the turn. Setting its source decodes the
// built-in bitmap at that resource path once; the picture is then shared with
// whoever asks for it.
class FrameHolder : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString source READ source WRITE setSource)

public:
    using QWidget::QWidget;

    QString source() const { return resourcePath; }
    void setSource(const QString &source);

    QPixmap picture() const { return frame; }

private:
    QString resourcePath;
    QPixmap frame;
};
