#pragma once

#include "scriptedtoolkit.h"
#include "turntable.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// Runs the whole Activate handler against a script. The first pass counts to
// the start delay of 1000000; between passes 1 and 2 a pointer movement to
// X = 0 sets the delay to 0 so that the later passes are quick, unless scrub
// mode is on (there a movement would request a step).
class Playback : public ::testing::Test
{
protected:
    Playback()
    {
        toolkit.turntable = &turntable;
        toolkit.at(after(1), [this] {
            if (turntable.playbackState().nm == 1)
                return;
            float x = 0;
            float y = 0;
            turntable.picture1MouseMove(0, 0, x, y);
        });
    }

    // Runs passes 1 to passes - 1 in full and the last up to its show, and
    // returns the entries that the passes showed.
    std::vector<int> play(int passes)
    {
        toolkit.lastShow = passes; // the fill's show and passes - 1 of the loop
        EXPECT_EQ(toolkit.run(), ScriptedToolkit::Outcome::ScriptDone)
            << toolkit.error.toStdString();
        return toolkit.loopViews();
    }

    const PlaybackState &state() const { return turntable.playbackState(); }

    ScriptedToolkit toolkit;
    Turntable turntable { toolkit };
};
