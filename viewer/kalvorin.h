#pragma once

#include "toolkit.h"
#include "turntable.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class FrameHolder;
class PictureBox;

namespace Ui {
class Kalvorin;
}

// The turntable's window on Qt: builds itself from its form, provides the
// toolkit services that the turntable calls on, and hands Picture1's events
// to the turntable's handlers.
class Kalvorin : public QWidget, public Toolkit
{
    Q_OBJECT

public:
    explicit Kalvorin(QWidget *parent = nullptr);
    ~Kalvorin() override;

    // Shows the window centred on the screen and asks for it to be activated.
    // Once it is both active and on screen, the turntable starts.
    void start();

    const PlaybackState &playbackState() const { return turntable.playbackState(); }
    PictureBox *picture1() const;

    QPixmap picture(int holder) const override;
    bool setPicture(const QPixmap &picture) override;
    // Delivers first the input that came before the turntable's first pump.
    void pumpEvents() override;
    bool clear() override;
    [[noreturn]] void end() override;
    [[noreturn]] void runtimeError(const QString &what) override;

signals:
    // The window is active and on screen for the first time.
    void activated();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void picture1Click();
    void picture1DblClick();
    void picture1KeyPress(qint16 &keyAscii);
    void picture1MouseMove(int button, int shift, float &x, float &y);

private:
    void centre();
    void activateOnce();
    template<typename Handler> void handle(Handler handler);

    std::unique_ptr<Ui::Kalvorin> ui;
    std::array<FrameHolder *, 24> holders {};
    Turntable turntable { *this };
    bool active = false;
    bool wasActivated = false;
    bool inputHeld = true; // until the turntable's first event pump
    std::vector<std::function<void()>> heldInput; // Picture1's, in order
};
