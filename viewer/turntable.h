#pragma once

#include "value.h"

#include <QPixmap>
#include <QtGlobal>

#include <array>
#include <cstdint>

class Toolkit;

// The values through which the input handlers steer the playback loop.
// All of them are empty when the window is created.
struct PlaybackState
{
    Value k; // delay count of FrameDelay
    Value l; // index of the view on show, 0 to 23
    Value m; // 1 while running backwards after "-"
    Value mm; // 1 while running forwards after "+" or ","
    Value n; // request code, or the run state once the loop has applied it
    Value nm; // scrub mode: 1 on, empty or 0 off
    Value n1; // n, mm and m as they were when scrub mode was switched on
    Value mm1;
    Value m1;
    Value yyy; // the pointer's last Y seen in scrub mode
};

using FrameTable = std::array<QPixmap, 24>;

// The turntable window's logic: the frame table, the playback state, the
// endless playback loop and the handlers of Picture1's events. It reaches the
// screen and the event queue only through the Toolkit.
class Turntable
{
public:
    explicit Turntable(Toolkit &toolkit)
        : toolkit(toolkit)
    { }

    // The window's Activate handler: fills the frame table, sets the start
    // values and plays for ever. It leaves only through Toolkit::end().
    [[noreturn]] void activate();

    // Picture1's handlers. The toolkit calls them from inside its event pump.
    void picture1Click();
    void picture1DblClick();
    void picture1KeyPress(qint16 &keyAscii);
    void picture1MouseMove(int button, int shift, float &x, float &y);

    const PlaybackState &playbackState() const { return state; }
    const FrameTable &frameTable() const { return frames; }

    // FrameDelay's busy count: one counting pass, a fixed amount of processor
    // work, for each counter value from 0 up to k. Returns the passes made.
    static std::uint64_t count(Value k);

    // The counting passes made by the latest FrameDelay.
    std::uint64_t lastCountingPasses() const { return countedPasses; }

private:
    void fillFrameTable();
    [[noreturn]] void play();
    void FrameDelay();

    Toolkit &toolkit;
    FrameTable frames;
    PlaybackState state;
    std::uint64_t countedPasses = 0;
};
