/*
 * Runs the whole activate() handler through the Playback fixture and checks which frame-table
 * entries the playback loop shows, pass by pass. A key in the pump after a pass takes effect from
 * the next pass. -1 steps two back and starts a backward run, and 3 steps two forward and starts a
 * forward run. -2 and 2 step one view only from the start run or a stop; in a keyed run they just
 * stop it. Entries wrap between 23 and 0, and further tests check pointer delays, a failed show
 * and Turntable::count.
 */
#include "playback.h"
#include "valuetesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

using Call = ScriptedToolkit::Call;

TEST_F(Playback, WithoutInputTurnsForwardsOneViewAPassAndPumpsOnceAfterEachCount)
{
    // With no input the start run shows one view further each pass and wraps from 23 to 0 at pass
    // 24.
    const std::vector<int> expected = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
        18, 19, 20, 21, 22, 23, 0, 1, 2 };
    EXPECT_EQ(play(26), expected);

    // After the fill: show, pump, show, pump, ... and the final show.
    ASSERT_EQ(toolkit.log.size(), 2u + 2 * 23 + 2 * 26 - 1);
    std::vector<ScriptedToolkit::Record> loop(toolkit.log.begin() + 2 + 2 * 23, toolkit.log.end());
    for (std::size_t i = 0; i < loop.size(); ++i)
        EXPECT_EQ(loop[i].call, i % 2 == 0 ? Call::SetPicture : Call::Pump) << i;
    // The last pass stops at its show, so pumps follow only passes 1 to 25.
    ASSERT_EQ(toolkit.pumps, after(25));
    // Pass 1 counts the start delay of 1000000 plus one; the fixture's X = 0 movement in that pump
    // sets k to 0, so pass 2 counts a single pass.
    EXPECT_EQ(toolkit.pumpRecord(after(1))->passes, 1000001u);
    EXPECT_EQ(toolkit.pumpRecord(after(2))->passes, 1u);
    EXPECT_TRUE(sameValue(state().n, 1));
    EXPECT_TRUE(state().m.isEmpty());
    EXPECT_TRUE(state().mm.isEmpty());
}

// One request in each run state. The run state is set up by a key in the
// pump after pass 1 (start run: none); views 1 to 3 show it. The request
// comes in the pump after pass 3 and is applied by pass 4.
struct RequestCase
{
    // Key characters for the setup and the request; 0 schedules no key.
    const char *name;
    char setup;
    char request;
    std::vector<int> views; // passes 1 to 6
    Value n, m, mm; // after pass 6
};

void PrintTo(const RequestCase &c, std::ostream *os)
{
    *os << c.name;
}

class Requests : public Playback, public ::testing::WithParamInterface<RequestCase>
{
};

TEST_P(Requests, MoveTheViewAndLeaveTheRunState)
{
    const RequestCase &c = GetParam();
    // With no setup key the start run goes on through views 1 to 3.
    if (c.setup)
        toolkit.key(after(1), c.setup);
    if (c.request)
        toolkit.key(after(3), c.request);

    EXPECT_EQ(play(6), c.views);
    EXPECT_TRUE(sameValue(state().n, c.n));
    EXPECT_TRUE(sameValue(state().m, c.m));
    EXPECT_TRUE(sameValue(state().mm, c.mm));
}

// The run state after pass 6 reads as start run n 1 with m and mm empty, forward run n 1, m 0, mm
// 1, backward run n 1, m 1, mm 0, and stopped all 0; for example '+' moves from 1 to 3 and runs to
// 4, then '-' steps back to 2 and runs to 1 and 0.
INSTANTIATE_TEST_SUITE_P(RunStates, Requests,
    ::testing::Values(
        // -1: two views back, then the backward run.
        RequestCase { "BackFromStartRun", 0, '-', { 1, 2, 3, 1, 0, 23 }, 1, 1, 0 },
        RequestCase { "BackFromForwardRun", '+', '-', { 1, 3, 4, 2, 1, 0 }, 1, 1, 0 },
        RequestCase { "BackFromBackwardRun", '-', '-', { 1, 23, 22, 20, 19, 18 }, 1, 1, 0 },
        RequestCase { "BackFromStopped", '.', '-', { 1, 2, 2, 0, 23, 22 }, 1, 1, 0 },
        // 3: two views forward, then the forward run.
        RequestCase { "ForwardFromStartRun", 0, '+', { 1, 2, 3, 5, 6, 7 }, 1, 0, 1 },
        RequestCase { "ForwardFromForwardRun", '+', ',', { 1, 3, 4, 6, 7, 8 }, 1, 0, 1 },
        RequestCase { "ForwardFromBackwardRun", '-', '+', { 1, 23, 22, 0, 1, 2 }, 1, 0, 1 },
        RequestCase { "ForwardFromStopped", '.', ',', { 1, 2, 2, 4, 5, 6 }, 1, 0, 1 },
        // -2: one view back from the start run or stopped, none in a keyed run.
        RequestCase { "StopBackFromStartRun", 0, '/', { 1, 2, 3, 2, 2, 2 }, 0, 0, 0 },
        RequestCase { "StopBackFromStopped", '.', '/', { 1, 2, 2, 1, 1, 1 }, 0, 0, 0 },
        RequestCase { "StopBackFromForwardRun", '+', '/', { 1, 3, 4, 4, 4, 4 }, 0, 0, 0 },
        RequestCase { "StopBackFromBackwardRun", '-', '/', { 1, 23, 22, 22, 22, 22 }, 0, 0, 0 },
        // 2: one view forward from the start run or stopped, none in a keyed run.
        RequestCase { "StopForwardFromStartRun", 0, '.', { 1, 2, 3, 4, 4, 4 }, 0, 0, 0 },
        RequestCase { "StopForwardFromStopped", '/', '*', { 1, 0, 0, 1, 1, 1 }, 0, 0, 0 },
        RequestCase { "StopForwardFromForwardRun", '+', ' ', { 1, 3, 4, 4, 4, 4 }, 0, 0, 0 },
        RequestCase { "StopForwardFromBackwardRun", '-', '.', { 1, 23, 22, 22, 22, 22 }, 0, 0, 0 },
        // No request: the run state goes on.
        RequestCase { "NoneInStartRun", 0, 0, { 1, 2, 3, 4, 5, 6 }, 1, empty, empty },
        RequestCase { "NoneInForwardRun", '+', 0, { 1, 3, 4, 5, 6, 7 }, 1, 0, 1 },
        RequestCase { "NoneInBackwardRun", '-', 0, { 1, 23, 22, 21, 20, 19 }, 1, 1, 0 },
        RequestCase { "NoneWhenStopped", '.', 0, { 1, 2, 2, 2, 2, 2 }, 0, 0, 0 }),
    [](const auto &info) { return std::string(info.param.name); });

// Requests at the wrap of the turn, and several requests between two passes.
struct ScriptCase
{
    const char *name;
    std::function<void(ScriptedToolkit &)> script;
    // The number of passes to run; lastViews are compared with the views of the final passes only.
    int passes;
    std::vector<int> lastViews; // of the last passes
};

void PrintTo(const ScriptCase &c, std::ostream *os)
{
    *os << c.name;
}

class Scripts : public Playback, public ::testing::WithParamInterface<ScriptCase>
{
};

TEST_P(Scripts, ShowTheViews)
{
    const ScriptCase &c = GetParam();
    c.script(toolkit);
    const std::vector<int> views = play(c.passes);
    ASSERT_GE(views.size(), c.lastViews.size());
    // Only the tail of the shown entries, as long as lastViews, is compared.
    EXPECT_EQ(std::vector<int>(views.end() - c.lastViews.size(), views.end()), c.lastViews);
}

// Pass 24 shows 0, and '-' goes two back over the wrap to 22, then runs backwards to 21.
INSTANTIATE_TEST_SUITE_P(Edges, Scripts,
    ::testing::Values(ScriptCase { "BackAtView0InStartRun",
                          [](ScriptedToolkit &t) { t.key(after(24), '-'); }, 26, { 0, 22, 21 } },
        ScriptCase { "ForwardAtView23InForwardRun",
            [](ScriptedToolkit &t) {
                // In the forward run pass 22 shows 23, and the second '+' steps two over the wrap
                // to 1.
                t.key(after(1), '+');
                t.key(after(22), '+');
            },
            23, { 23, 1 } },
        ScriptCase { "StopsAndStepsInForwardRun",
            [](ScriptedToolkit &t) {
                // Pass 6 shows 7; the first '/' only stops the forward run, the second steps back
                // to 6 and '.' steps forward to 7, which stays.
                t.key(after(1), '+');
                t.key(after(6), '/');
                t.key(after(7), '/');
                t.key(after(8), '.');
            },
            10, { 7, 7, 6, 7, 7 } },
        ScriptCase { "StepsOverTheWrapWhenStopped",
            [](ScriptedToolkit &t) {
                // From the start run and then from a stop each '/' steps one back, 2 to 1 to 0 to
                // 23, and '.' steps forward over the wrap to 0.
                t.key(after(2), '/');
                t.key(after(3), '/');
                t.key(after(4), '/');
                t.key(after(5), '.');
            },
            7, { 2, 1, 0, 23, 0, 0 } },
        ScriptCase { "LastOfTwoKeysInOnePumpWins",
            [](ScriptedToolkit &t) {
                // Both keys land in one pump and the later request, 2, overwrites -1: one step to
                // 4, then stopped.
                t.key(after(3), '-');
                t.key(after(3), '.');
            },
            6, { 3, 4, 4, 4 } },
        ScriptCase { "PlusAfterMinusInOnePumpRunsForwards",
            [](ScriptedToolkit &t) {
                t.key(after(3), '-');
                t.key(after(3), '+');
            },
            6, { 3, 5, 6, 7 } },
        ScriptCase { "HeldMinusGoesTwoBackEachPass",
            [](ScriptedToolkit &t) {
                // Each '-' steps two back even during the backward run it started: 3, 1, 23, 21,
                // and once the keys stop the run moves one view to 20.
                for (int pass = 3; pass <= 5; ++pass)
                    t.key(after(pass), '-');
            },
            7, { 3, 1, 23, 21, 20 } },
        ScriptCase { "HeldStarStopsAKeyedRunThenSteps",
            [](ScriptedToolkit &t) {
                // The first '*' only stops the backward run at 22; the next two step forward from
                // the stop to 23 and then 0.
                t.key(after(1), '-');
                for (int pass = 3; pass <= 5; ++pass)
                    t.key(after(pass), '*');
            },
            7, { 22, 22, 23, 0, 0 } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Playback, PointerDelayIsTheEndOfTheNextCountAndNegativeStillPumps)
{
    // The fixture's X = 0 movement runs first in this pump, so this one leaves k just below 117
    // and pass 2 counts 117.
    toolkit.move(after(1), 1.3f, 3);
    // -1 * 30 * 2 = -60 counts no pass, yet FrameDelay still pumps after pass 3.
    toolkit.move(after(2), -1, 2);
    toolkit.move(after(3), 5, 0);
    toolkit.move(after(4), -1, -2);
    toolkit.key(after(4), '.'); // a stopped turn stays stopped while the pointer moves
    toolkit.move(after(5), 1, 1);

    const std::vector<int> expected = { 1, 2, 3, 4, 5, 5, 5 };
    EXPECT_EQ(play(7), expected);
    ASSERT_EQ(toolkit.pumps, after(6)); // each pump up to there has its record
    // Each delay shows in the record of the pump after the next pass: (5, 0) gives 0 and one pass,
    // (-1, -2) gives 60 and 61, and (1, 1) gives 30 and 31.
    EXPECT_EQ(toolkit.pumpRecord(after(2))->passes, 117u);
    EXPECT_EQ(toolkit.pumpRecord(after(3))->passes, 0u);
    EXPECT_EQ(toolkit.pumpRecord(after(4))->passes, 1u);
    EXPECT_EQ(toolkit.pumpRecord(after(5))->passes, 61u);
    EXPECT_EQ(toolkit.pumpRecord(after(6))->passes, 31u);
}

TEST_F(Playback, FailedShowIsARuntimeErrorBeforeTheCount)
{
    // The show of pass 2 fails, so the pump after pass 1 is the last one and SetPicture is the
    // last call.
    toolkit.at(after(1), [this] { toolkit.setPictureSucceeds = false; });
    EXPECT_EQ(toolkit.run(), ScriptedToolkit::Outcome::RuntimeError);
    EXPECT_EQ(toolkit.pumps, after(1));
    EXPECT_EQ(toolkit.log.back().call, Call::SetPicture);
}

// FrameDelay's own count, for each type and sign of k.
TEST(FrameDelayCount, MakesTheWholePartOfKPlusOnePassesOrNone)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float below117 = std::nextafter(117.0f, 0.0f);
    const struct
    {
        Value k;
        std::uint64_t passes;
    } cases[] = {
        { 0, 1 },
        { 1, 2 },
        { 10000, 10001 },
        { 32767, 32768 },
        { -1, 0 },
        { -32768, 0 },
        { Value::int32(0), 1 },
        { Value::int32(100000), 100001 },
        { Value::int32(-1), 0 },
        { Value::int32(-2147483647 - 1), 0 },
        { Value::single(0.0f), 1 },
        { Value::single(-0.0f), 1 },
        { Value::single(0.999f), 1 },
        { Value::single(2.5f), 3 },
        { Value::single(below117), 117 },
        { Value::single(117.0f), 118 },
        { Value::single(-0.5f), 0 },
        { Value::single(-60.0f), 0 },
        { Value::single(-std::numeric_limits<float>::infinity()), 0 },
        { Value::single(nan), 0 },
        { Value(), 1 },
    };
    // Integers count k + 1 and singles their whole part plus one, so 2.5 gives 3 and the float
    // just below 117 gives 117; any negative value, -infinity and NaN count none, while -0.0 and
    // an empty Value count one.
    for (const auto &c : cases)
        EXPECT_EQ(Turntable::count(c.k), c.passes) << ::testing::PrintToString(c.k);
}

} // namespace
