#pragma once

#include "frameset.h"
#include "xsession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

// The built program in its own X server, driven with real input through
// xdotool and watched through screenshots of its window. Waits poll the
// screen and judge by the pace of the turn measured at the start, by the
// clock and in the program's processor time, so that a busy machine slows
// them down but does not fool them; generous limits keep a program that
// misbehaves from hanging the test.
class TurntableTest : public ::testing::Test
{
public:
    enum class Pointer { Away, OverWindow };

    static const FrameSet &frames();

    // Starts the program with the pointer resting away from its window or
    // where the window will appear, waits until the window is active and
    // shows a view, and measures the pace of the start run. Use with
    // ASSERT_NO_FATAL_FAILURE.
    void launch(Pointer pointer = Pointer::Away);

    // The frame on show now (1 to 24), or 0 if the window shows none.
    int view() const;

    // Waits until one view stays on show for the time of several views of the
    // start run and returns it; 0 if the view never settles.
    int settle();
    // Waits for expected to appear and then settles; returns the settled view.
    int settleOn(int expected);
    // True if no other view appears for at least a second and the time of
    // the given number of views.
    bool holdsStill(int expected, int views);
    // True once the view has moved several times in a row by a small step in
    // direction (+1 forwards, -1 backwards). seenViews tells what it saw.
    bool waitForRun(int direction);
    // True once the view has changed several times, at whatever speed.
    bool waitForChanges();

    void press(const std::string &keysym);
    void click();
    void doubleClick();
    void movePointerBy(int dx, int dy);

    std::optional<int> waitForExit();

    // The outer limit of a wait, far beyond what the measured pace needs.
    std::chrono::milliseconds limit() const;

protected:
    void SetUp() override;
    void TearDown() override;

private:
    // A moment by the clock and in the program's processor time, which
    // advances only while the program runs, however busy the machine.
    struct Mark
    {
        std::chrono::steady_clock::time_point wall;
        std::chrono::nanoseconds processor {};
    };
    Mark mark() const;
    // True once the time of the given number of views of the start run has
    // passed since a mark, by both measures.
    bool viewsPassed(const Mark &since, int views) const;

public:
    std::unique_ptr<XSession> session;
    std::unique_ptr<ChildProcess> program;
    XSession::WindowId window = 0;
    std::string seenViews;
    std::vector<int> startViews; // the views seen first, in order
    std::chrono::milliseconds viewTime { 100 }; // time per view of the start run
    std::chrono::nanoseconds viewProcessorTime {}; // the program's processor time for it

    // The steps forward (1 to 23) of the next count changes of view; fewer if
    // they do not come within the time. seenViews tells what it saw.
    std::vector<int> nextSteps(int count, std::chrono::milliseconds within);
    // The view that the turn settles on once it has left shown, which one
    // step does within a pass; shown if it stays for many passes.
    int settleAfterLeaving(int shown);

    // Stops a process (SIGSTOP) and returns once it has stopped; false if it
    // did not. Meanwhile the program's input waits, all of it for one pump.
    static bool stopProcess(pid_t pid);
    static void continueProcess(pid_t pid);
    // The state letter of /proc/pid/stat: R running, S sleeping, T stopped...
    static char processState(pid_t pid);
};
