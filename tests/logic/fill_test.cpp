/*
 * Drives Turntable::activate() through a ScriptedToolkit to check the fill that runs before the
 * playback loop. Entry 0 is read and shown, then entries 1 to 23 are read one at a time with an
 * event pump after each, and only then does the loop show its first entry. The fixture points the
 * toolkit at its turntable so that scripted input reaches the window's handlers. The tests check
 * the order of recorded calls, which entries are stored at each pump, the start values left for
 * the loop, and what input, a failed show or an end does during the fill.
 */
#include "scriptedtoolkit.h"
#include "turntable.h"
#include "valuetesting.h"

#include <gtest/gtest.h>

namespace {

using Call = ScriptedToolkit::Call;
using Outcome = ScriptedToolkit::Outcome;

class Fill : public ::testing::Test
{
protected:
    // Scripted keys, movements and clicks reach the window through this pointer; toolkit is
    // declared before turntable because turntable's initializer takes it by reference.
    Fill() { toolkit.turntable = &turntable; }

    // Entries 0 to last hold the pictures of their holders; the rest are empty.
    void expectEntriesUpTo(int last)
    {
        // The frame table has 24 entries, and entry i holds the picture of holder i + 1.
        for (int i = 0; i < 24; ++i) {
            if (i <= last)
                EXPECT_EQ(toolkit.holderOf(turntable.frameTable()[i]), i + 1) << "entry " << i;
            else
                EXPECT_TRUE(turntable.frameTable()[i].isNull()) << "entry " << i;
        }
    }

    ScriptedToolkit toolkit;
    Turntable turntable { toolkit };
};

TEST_F(Fill, ShowsEntryZeroThenStoresAndPumpsOncePerEntry)
{
    // The fill's own show is show 1; the loop's first show is logged and then throws ScriptDone.
    toolkit.lastShow = 1; // stop at the loop's first show
    for (int pump = 1; pump <= FillPumps; ++pump)
        toolkit.at(pump, [this, pump] { expectEntriesUpTo(pump); });

    ASSERT_EQ(toolkit.run(), Outcome::ScriptDone);

    // Entry 0 is read and shown first, then each entry i is read before pump i, and the loop's
    // first show is entry 1.
    std::vector<ScriptedToolkit::Record> expected
        = { { Call::Picture, 1 }, { Call::SetPicture, 1 } };
    for (int i = 1; i <= 23; ++i) {
        expected.push_back({ Call::Picture, i + 1 });
        expected.push_back({ Call::Pump, 0, i });
    }
    expected.push_back({ Call::SetPicture, 2 });
    ASSERT_EQ(toolkit.log.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(toolkit.log[i].call, expected[i].call) << "call " << i;
        EXPECT_EQ(toolkit.log[i].holder, expected[i].holder) << "call " << i;
        EXPECT_EQ(toolkit.log[i].pump, expected[i].pump) << "call " << i;
    }
    expectEntriesUpTo(23);
}

TEST_F(Fill, StartValuesAreSetOnlyForNAndK)
{
    toolkit.lastShow = 1;
    ASSERT_EQ(toolkit.run(), Outcome::ScriptDone);

    // The first pass has moved l from empty to 1 in the start run.
    const PlaybackState &s = turntable.playbackState();
    EXPECT_TRUE(sameValue(s.n, 1));
    // k is the start delay as a 32-bit value, which FrameDelay counts as 1000001 passes.
    EXPECT_TRUE(sameValue(s.k, Value::int32(1000000)));
    EXPECT_TRUE(sameValue(s.l, 1));
    for (const Value *v : { &s.m, &s.mm, &s.nm, &s.n1, &s.mm1, &s.m1, &s.yyy })
        EXPECT_TRUE(v->isEmpty());
}

TEST_F(Fill, InputDuringTheFillLeavesTheTableAndLosesRequestAndDelay)
{
    toolkit.lastShow = 1;
    toolkit.key(2, '-');
    toolkit.move(4, 1, 1);
    toolkit.click(7); // saves n = -1 and the empty mm and m
    toolkit.move(9, 2, 4);
    toolkit.key(23, '/');
    toolkit.move(23, 2, 5);

    ASSERT_EQ(toolkit.run(), Outcome::ScriptDone);

    expectEntriesUpTo(23);
    // Nothing but the fill's first show before the loop, which starts in the
    // start run (entry 1) with the start delay, still in scrub mode.
    EXPECT_EQ(toolkit.loopViews(), std::vector<int> { 1 });
    const PlaybackState &s = turntable.playbackState();
    // The fill's end puts back the start run and the start delay, so the '/' request and the
    // delays set by the movements are lost; scrub mode, the copies saved by the click and the Y of
    // the last movement survive.
    EXPECT_TRUE(sameValue(s.k, Value::int32(1000000)));
    EXPECT_TRUE(sameValue(s.n, 1));
    EXPECT_TRUE(sameValue(s.nm, 1));
    EXPECT_TRUE(sameValue(s.yyy, Value::single(5)));
    EXPECT_TRUE(sameValue(s.n1, -1));
    EXPECT_TRUE(s.mm1.isEmpty());
    EXPECT_TRUE(s.m1.isEmpty());
}

TEST_F(Fill, FailedFirstShowIsARuntimeErrorBeforeAnyPump)
{
    toolkit.setPictureSucceeds = false;
    ASSERT_EQ(toolkit.run(), Outcome::RuntimeError);
    // The first show fails before any pump, so only entry 0 has been read.
    EXPECT_EQ(toolkit.pumps, 0);
    expectEntriesUpTo(0);
}

// Escape or a double-click in the pump after entry i ends the program there.
struct EndDuringFill
{
    int pump;
    bool escape;
};

void PrintTo(const EndDuringFill &p, std::ostream *os)
{
    *os << (p.escape ? "Escape" : "double-click") << " in pump " << p.pump;
}

class FillEnd : public Fill, public ::testing::WithParamInterface<EndDuringFill>
{
};

TEST_P(FillEnd, LeavesLaterEntriesEmptyAndNeverStartsTheLoop)
{
    const EndDuringFill &p = GetParam();
    if (p.escape)
        toolkit.key(p.pump, 27);
    else
        toolkit.doubleClick(p.pump);

    ASSERT_EQ(toolkit.run(), Outcome::Ended);

    EXPECT_EQ(toolkit.pumps, p.pump);
    EXPECT_TRUE(toolkit.loopViews().empty());
    expectEntriesUpTo(p.pump);
    ASSERT_GE(toolkit.log.size(), 3u);
    // The end happens inside pump p: Clear and End follow that pump's record with nothing in
    // between.
    EXPECT_EQ(toolkit.log.rbegin()[0].call, Call::End);
    EXPECT_EQ(toolkit.log.rbegin()[1].call, Call::Clear);
    EXPECT_EQ(toolkit.log.rbegin()[2].call, Call::Pump);
    // n and k stay empty because the start values are set only when the fill finishes.
    EXPECT_TRUE(turntable.playbackState().n.isEmpty());
    EXPECT_TRUE(turntable.playbackState().k.isEmpty());
}

// Escape at the first, a middle and the last fill pump; a double-click at the first and the last.
INSTANTIATE_TEST_SUITE_P(Pumps, FillEnd,
    ::testing::Values(EndDuringFill { 1, true }, EndDuringFill { 12, true },
        EndDuringFill { 23, true }, EndDuringFill { 1, false }, EndDuringFill { 23, false }));

} // namespace
