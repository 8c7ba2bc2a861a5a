/*
 * Checks the window's input handlers: key presses, pointer movements, clicks, double-clicks and
 * Escape. Handlers calls them directly on a turntable, as the toolkit would between two passes,
 * and reads the PlaybackState they leave. Fixtures built on Playback schedule the same input in
 * the event pumps of a whole activate() run and compare the entries shown pass by pass. Keys write
 * a step request to n; movements set the delay k outside scrub mode and a step request inside it;
 * a click switches scrub mode, saving n, mm and m and later putting them back.
 */
#include "playback.h"
#include "valuetesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iomanip>
#include <limits>
#include <map>
#include <optional>
#include <string>

namespace {

using Call = ScriptedToolkit::Call;
using Outcome = ScriptedToolkit::Outcome;

// The handlers called directly, as the toolkit would between two passes.
class Handlers : public ::testing::Test
{
protected:
    Handlers() { toolkit.turntable = &turntable; }

    // move() passes 1 for both of the first two arguments; only x and y vary between tests.
    void key(qint16 code) { turntable.picture1KeyPress(code); }
    void move(float x, float y) { turntable.picture1MouseMove(1, 1, x, y); }
    const PlaybackState &state() const { return turntable.playbackState(); }

    ScriptedToolkit toolkit;
    Turntable turntable { toolkit };
};

TEST_F(Handlers, EverySignedKeyCode)
{
    const std::map<int, Value> requests
        = { { '-', Value(-1) }, { '+', Value(3) }, { ',', Value(3) }, { '/', Value(-2) },
              { '*', Value(2) }, { ' ', Value(2) }, { '.', Value(2) } };
    std::map<int, Value> written;
    // Each of the 65536 signed codes goes to a fresh turntable so no request carries over; the
    // loop variable is int because a qint16 one could never pass 32767 and end the loop.
    for (int code = -32768; code <= 32767; ++code) {
        Turntable fresh(toolkit);
        qint16 keyAscii = static_cast<qint16>(code);
        // Code 27 is Escape, which clears the window and leaves through the toolkit's throwing
        // end().
        if (code == 27) {
            EXPECT_THROW(fresh.picture1KeyPress(keyAscii), ScriptedToolkit::Ended);
        } else {
            fresh.picture1KeyPress(keyAscii);
        }
        // The handler must leave the key code it was given unchanged.
        ASSERT_EQ(keyAscii, code);
        const PlaybackState &s = fresh.playbackState();
        if (!s.n.isEmpty())
            written.emplace(code, s.n);
        // A key touches only n: the delay, the run state, the scrub fields and the saved copies
        // all stay empty.
        for (const Value *v : { &s.k, &s.l, &s.m, &s.mm, &s.nm, &s.n1, &s.mm1, &s.m1, &s.yyy })
            ASSERT_TRUE(v->isEmpty()) << "code " << code;
    }

    // Exactly the seven codes in requests write n, with '+' and ',' both asking for 3 and '*', ' '
    // and '.' all asking for 2.
    ASSERT_EQ(written.size(), requests.size());
    for (const auto &[code, n] : requests)
        EXPECT_TRUE(sameValue(written[code], n)) << "code " << code;
    // Escape alone touched the toolkit.
    ASSERT_EQ(toolkit.log.size(), 2u);
    EXPECT_EQ(toolkit.log[0].call, Call::Clear);
    EXPECT_EQ(toolkit.log[1].call, Call::End);
}

TEST_F(Handlers, FailedClearIsARuntimeErrorBeforeTheEnd)
{
    toolkit.clearSucceeds = false;
    EXPECT_THROW(key(27), ScriptedToolkit::RuntimeError);
    EXPECT_THROW(turntable.picture1DblClick(), ScriptedToolkit::RuntimeError);
    // A failed clear raises the run-time error before end() is reached, so each call logs one
    // Clear and there is no End.
    ASSERT_EQ(toolkit.log.size(), 2u);
    EXPECT_EQ(toolkit.log[0].call, Call::Clear);
    EXPECT_EQ(toolkit.log[1].call, Call::Clear);
}

// Outside scrub mode a movement to (x, y) sets k to x * 30 * y as a single, and passes is what
// Turntable::count makes of that k.
struct PointerCase
{
    float x, y;
    float k;
    std::uint64_t passes;
};

void PrintTo(const PointerCase &c, std::ostream *os)
{
    *os << "move to " << c.x << ", " << c.y << ": k " << std::setprecision(9) << c.k << ", "
        << c.passes << " passes";
}

class NormalPointer : public Handlers, public ::testing::WithParamInterface<PointerCase>
{
};

TEST_P(NormalPointer, SetsKToTheSingleProductOnly)
{
    const PointerCase &c = GetParam();
    float x = c.x;
    float y = c.y;
    turntable.picture1MouseMove(1, 2, x, y);
    // The handler must leave the coordinates it was given unchanged.
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_TRUE(sameValue(state().k, Value::single(c.k)));
    EXPECT_EQ(Turntable::count(state().k), c.passes);
    EXPECT_TRUE(state().n.isEmpty());
    EXPECT_TRUE(state().yyy.isEmpty());
}

// (1, 1) gives 30 and so 31 passes, a negative product such as -60 gives no pass, and the last
// case builds k from a double product rounded once to float, which counts 5256 passes.
INSTANTIATE_TEST_SUITE_P(Table, NormalPointer,
    ::testing::Values(PointerCase { 1, 1, 30, 31 }, PointerCase { 5, 0, 0, 1 },
        // Rounded once: 1.3f * 30 rounded first would give 117 and 118 passes.
        PointerCase { 1.3f, 3, std::nextafter(117.0f, 0.0f), 117 }, PointerCase { -1, 2, -60, 0 },
        PointerCase { -1, -2, 60, 61 },
        PointerCase { 14.8828f, 11.77f, float(double(14.8828f) * 30 * double(11.77f)), 5256 }));

TEST_F(Handlers, PointerProductOverflowOrInvalidIsARuntimeErrorAndStoresNothing)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float max = std::numeric_limits<float>::max();
    // Each pair's product overflows a float or is infinite or NaN, inf * 0 included; every one
    // must raise a run-time error and keep the 30 that move(1, 1) set.
    const struct
    {
        float x, y;
    } cases[] = { { max, 1 }, { -3e38f, 3e38f }, { 1e20f, -1e20f }, { inf, 1 }, { inf, 0 },
        { std::nanf(""), 1 }, { 1, -std::nanf("") } };
    move(1, 1);
    for (const auto &c : cases) {
        EXPECT_THROW(move(c.x, c.y), ScriptedToolkit::RuntimeError) << c.x << " " << c.y;
        EXPECT_TRUE(sameValue(state().k, Value::single(30)));
    }
    EXPECT_TRUE(state().n.isEmpty());
    EXPECT_TRUE(state().yyy.isEmpty());
}

struct ScrubCase
{
    // An optional earlier movement's Y; n is the request expected from then moving to y.
    std::optional<float> previousY;
    float y;
    Value n;
};

void PrintTo(const ScrubCase &c, std::ostream *os)
{
    if (c.previousY)
        *os << "from Y " << *c.previousY << " ";
    *os << "to Y " << c.y << ": n " << ::testing::PrintToString(c.n);
}

class ScrubPointer : public Handlers, public ::testing::WithParamInterface<ScrubCase>
{
};

TEST_P(ScrubPointer, RequestsAStepByTheMoveSinceTheLastY)
{
    const ScrubCase &c = GetParam();
    // The click turns scrub mode on; X is 9 and then 5, yet only Y decides the request.
    turntable.picture1Click();
    if (c.previousY)
        move(9, *c.previousY);
    move(5, c.y);
    // In scrub mode a movement sets k to 10000 whatever X and Y are.
    EXPECT_TRUE(sameValue(state().k, 10000));
    EXPECT_TRUE(sameValue(state().n, c.n));
    EXPECT_TRUE(sameValue(state().yyy, Value::single(c.y)));
}

// With no earlier movement, 4 and 0 ask for 2 and -0.5 for -2, as if the empty yyy were 0; after Y
// 4, an equal or higher Y asks for 2 and 3.99 asks for -2.
INSTANTIATE_TEST_SUITE_P(Table, ScrubPointer,
    ::testing::Values(ScrubCase { std::nullopt, 4, 2 }, ScrubCase { std::nullopt, 0, 2 },
        ScrubCase { std::nullopt, -0.5f, -2 }, ScrubCase { 4, 4, 2 }, ScrubCase { 4, 3.99f, -2 },
        ScrubCase { 4, 7, 2 }));

TEST_F(Handlers, ClickSavesAndPutsBackTheRunStateWithTypesAndLeavesKAndYyy)
{
    // The first click turns scrub mode on (nm 1) and saves the still empty n, mm and m as n1, mm1
    // and m1.
    turntable.picture1Click();
    EXPECT_TRUE(sameValue(state().nm, 1));
    for (const Value *v : { &state().n1, &state().mm1, &state().m1, &state().n })
        EXPECT_TRUE(v->isEmpty());
    // The second click turns scrub mode off and puts the empty copies back.
    turntable.picture1Click();
    EXPECT_TRUE(sameValue(state().nm, 0));
    for (const Value *v : { &state().n, &state().mm, &state().m })
        EXPECT_TRUE(v->isEmpty());

    key('-');
    move(2, 2);
    // '-' asks for -1 and move(2, 2) sets k to 2 * 30 * 2 = 120; the click saves n1 = -1 and
    // leaves k as it was.
    turntable.picture1Click();
    EXPECT_TRUE(sameValue(state().n1, -1));
    EXPECT_TRUE(sameValue(state().k, Value::single(120)));
    // In scrub mode move(1, 3) sets k to 10000 and yyy to 3, then '+' asks for 3; the click puts
    // back the saved -1 over that request.
    move(1, 3);
    key('+');
    turntable.picture1Click();
    EXPECT_TRUE(sameValue(state().n, -1));
    EXPECT_TRUE(sameValue(state().nm, 0));
    EXPECT_TRUE(sameValue(state().k, 10000));
    EXPECT_TRUE(sameValue(state().yyy, Value::single(3)));
    // Out of scrub mode the pointer sets k again, to 1 * 30 * 1, and leaves yyy.
    move(1, 1);
    EXPECT_TRUE(sameValue(state().k, Value::single(30)));
    EXPECT_TRUE(sameValue(state().yyy, Value::single(3)));
}

// Clicks, pointer movements and keys through the playback loop.
struct LoopCase
{
    // views are the entries shown by passes 1 onward, and n, m and mm are read after the last of
    // them.
    const char *name;
    std::function<void(ScriptedToolkit &)> script;
    std::vector<int> views;
    Value n, m, mm; // after the last pass
};

void PrintTo(const LoopCase &c, std::ostream *os)
{
    *os << c.name;
}

class Steering : public Playback, public ::testing::WithParamInterface<LoopCase>
{
};

TEST_P(Steering, ShowsTheViews)
{
    const LoopCase &c = GetParam();
    // Runs exactly as many passes as there are expected views.
    c.script(toolkit);
    EXPECT_EQ(play(int(c.views.size())), c.views);
    EXPECT_TRUE(sameValue(state().n, c.n));
    EXPECT_TRUE(sameValue(state().m, c.m));
    EXPECT_TRUE(sameValue(state().mm, c.mm));
}

INSTANTIATE_TEST_SUITE_P(Scrub, Steering,
    ::testing::Values(
        // Scrub mode switched on in each run state, then off again.
        LoopCase { "FromStartRun",
            [](ScriptedToolkit &t) {
                // After the click pass 3 still shows 3; Y 1 asks for 2, so pass 4 shows 4; Y 0.5
                // is below 1 and asks for -2, so pass 5 shows 3; the second click puts back the
                // start run, which goes on to 4 and 5.
                t.click(after(2));
                t.move(after(3), 0, 1);
                t.move(after(4), 0, 0.5f);
                t.click(after(5));
            },
            { 1, 2, 3, 4, 3, 4, 5 }, 1, empty, empty },
        LoopCase { "FromForwardRun",
            [](ScriptedToolkit &t) {
                // '+' leaves a forward run (m 0, mm 1); in scrub mode Y 1 asks for 2, which only
                // stops that keyed run at 5, Y 2 then steps to 6, and the click puts the forward
                // run back.
                t.key(after(1), '+');
                t.click(after(3));
                t.move(after(4), 0, 1);
                t.move(after(5), 0, 2);
                t.click(after(6));
            },
            { 1, 3, 4, 5, 5, 6, 7, 8 }, 1, 0, 1 },
        LoopCase { "FromBackwardRun",
            [](ScriptedToolkit &t) {
                t.key(after(1), '-');
                t.click(after(3));
                t.move(after(4), 0, 1);
                t.move(after(5), 0, 0.5f);
                t.click(after(6));
            },
            { 1, 23, 22, 21, 21, 20, 19, 18 }, 1, 1, 0 },
        LoopCase { "FromStoppedWithAKeyedRunBetween",
            [](ScriptedToolkit &t) {
                // '.' stops at 2; in scrub mode '+' still steps two to 4 and runs on to 5, and the
                // second click puts back the stopped state that the first click saved.
                t.key(after(1), '.');
                t.click(after(3));
                t.key(after(4), '+');
                t.click(after(6));
            },
            { 1, 2, 2, 2, 4, 5, 5, 5 }, 0, 0, 0 },
        // The loop begins in scrub mode and the start run ends at the
        // second click, which puts back empty copies.
        LoopCase { "ClickDuringTheFill",
            [](ScriptedToolkit &t) {
                // Pump 5 falls inside the fill, and the fixture skips its X = 0 movement while
                // scrub mode is on, so k keeps the start delay until the movement after pass 2
                // sets 10000.
                t.click(5);
                t.move(after(2), 0, 1);
                t.click(after(3));
            },
            { 1, 2, 3, 3, 3 }, empty, empty, empty },
        LoopCase { "SavedRequestIsAppliedTwice",
            [](ScriptedToolkit &t) {
                // The key and the click share one pump, so the click saves n1 = -1: pass 4 steps
                // two back to 1 and runs on to 0, and the second click puts -1 back, stepping two
                // back to 22 and on to 21.
                t.key(after(3), '-');
                t.click(after(3));
                t.click(after(5));
            },
            { 1, 2, 3, 1, 0, 22, 21 }, 1, 1, 0 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Playback, SeveralMovementsInOnePumpLeaveTheLastYAndRequest)
{
    toolkit.click(after(1));
    toolkit.move(after(2), 0, 3);
    toolkit.move(after(3), 0, 5);
    toolkit.move(after(3), 0, 4);
    toolkit.move(after(3), 0, 6);
    // Actions in one pump run in the order given, so this check sees all three movements: 4 after
    // 5 would ask for -2, but 6 after 4 leaves the request at 2 and yyy at 6.
    toolkit.at(after(3), [this] {
        EXPECT_TRUE(sameValue(state().n, 2));
        EXPECT_TRUE(sameValue(state().yyy, Value::single(6)));
    });
    // Pass 3 shows the step asked for by Y 3, pass 4 the step asked for by Y 6, and pass 5 stays
    // at 4 because a step from the start run stops it.
    const std::vector<int> expected = { 1, 2, 3, 4, 4 };
    EXPECT_EQ(play(5), expected);
    EXPECT_TRUE(sameValue(state().yyy, Value::single(6)));
}

// Escape and a double-click end the program inside the pump, in every state.
struct EndCase
{
    const char *name;
    std::function<void(ScriptedToolkit &)> setup;
    int pump;
};

void PrintTo(const EndCase &c, std::ostream *os)
{
    *os << c.name;
}

// The bool picks the way out: true is Escape and false a double-click, giving two tests for each
// state.
class Ending : public Playback, public ::testing::WithParamInterface<std::tuple<EndCase, bool>>
{
};

TEST_P(Ending, ClearsAndEndsInThePump)
{
    const auto &[c, escape] = GetParam();
    c.setup(toolkit);
    Value nBefore;
    // Scheduled after the setup's actions and before the end, so nBefore holds n as the ending
    // pump finds it, including a request the setup makes in that same pump.
    toolkit.at(c.pump, [&] { nBefore = state().n; });
    if (escape)
        toolkit.key(c.pump, 27);
    else
        toolkit.doubleClick(c.pump);

    ASSERT_EQ(toolkit.run(), Outcome::Ended);
    EXPECT_EQ(toolkit.pumps, c.pump);
    ASSERT_GE(toolkit.log.size(), 3u);
    // Clear and End come straight after the given pump's record, so the end happens inside it and
    // no later pass runs.
    EXPECT_EQ(toolkit.log.rbegin()[0].call, Call::End);
    EXPECT_EQ(toolkit.log.rbegin()[1].call, Call::Clear);
    EXPECT_EQ(toolkit.log.rbegin()[2].call, Call::Pump);
    EXPECT_TRUE(sameValue(state().n, nBefore));
}

// DuringTheFill ends at pump 3, inside the fill; every other case ends in a loop pump in the run
// or scrub state its setup leaves.
INSTANTIATE_TEST_SUITE_P(
    States, Ending,
    ::testing::Combine(
        ::testing::Values(
            EndCase{"DuringTheFill", [](ScriptedToolkit &t) { t.key(3, '-'); }, 3},
            EndCase{"StartRun", [](ScriptedToolkit &) {}, after(2)},
            EndCase{"ForwardRun", [](ScriptedToolkit &t) { t.key(after(1), '+'); }, after(3)},
            EndCase{"BackwardRun", [](ScriptedToolkit &t) { t.key(after(1), '-'); }, after(3)},
            EndCase{"Stopped", [](ScriptedToolkit &t) { t.key(after(1), '/'); }, after(3)},
            EndCase{"ScrubStartRun", [](ScriptedToolkit &t) { t.click(after(1)); }, after(2)},
            EndCase{"ScrubStopped",
                    [](ScriptedToolkit &t) {
                        t.click(after(1));
                        t.move(after(2), 3, 3);
                    },
                    after(4)},
            EndCase{"ScrubBackwardRun",
                    [](ScriptedToolkit &t) {
                        t.key(after(1), '-');
                        t.click(after(2));
                    },
                    after(3)}),
        ::testing::Bool()),
    [](const auto &info) {
        return std::string(std::get<0>(info.param).name)
               + (std::get<1>(info.param) ? "Escape" : "DoubleClick");
    });

} // namespace
