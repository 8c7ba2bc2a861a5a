#pragma once

#include <QPixmap>
#include <QString>

// What the turntable asks of the windowing system. The Qt window provides it
// for real; the logic tests provide a scripted stand-in.
class Toolkit
{
public:
    virtual ~Toolkit() = default;

    // A shared reference to the picture that frame holder Image<holder> holds
    // (holder 1 to 24). No pixels are copied.
    virtual QPixmap picture(int holder) const = 0;

    // Shows the picture at the top-left corner of Picture1, unscaled. It is on
    // screen when the next event pump returns. False if it cannot be shown.
    virtual bool setPicture(const QPixmap &picture) = 0;

    // Delivers every pending input and paint event to the handlers, then
    // returns without waiting for more.
    virtual void pumpEvents() = 0;

    // Clears the window's own drawing surface. False if it cannot.
    virtual bool clear() = 0;

    // Ends the program at once, window and all.
    [[noreturn]] virtual void end() = 0;

    // Reports a run-time error and ends the program.
    [[noreturn]] virtual void runtimeError(const QString &what) = 0;
};
