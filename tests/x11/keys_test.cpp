#include "turntablefixture.h"

#include <algorithm>
#include <thread>

using namespace std::chrono_literals;

using KeysTest = TurntableTest;

TEST_F(KeysTest, StopKeysStepAStoppedView)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(press("period"));
    int shown = settle();
    ASSERT_NE(shown, 0) << "the turn did not stop";

    const struct
    {
        const char *key;
        int step;
    } steps[] = { { "period", 1 }, { "asterisk", 1 }, { "space", 1 }, { "slash", -1 },
        { "slash", -1 }, { "slash", -1 }, { "period", 1 } };
    for (const auto &[key, step] : steps) {
        const int expected = FrameSet::neighbour(shown, step);
        ASSERT_NO_FATAL_FAILURE(press(key));
        shown = settleOn(expected);
        ASSERT_EQ(shown, expected) << "key " << key << " from a stopped view";
    }
}

TEST_F(KeysTest, OtherKeysChangeNothing)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(press("period"));
    int shown = settle();
    ASSERT_NE(shown, 0) << "the turn did not stop";

    // Each key is followed by a step, which the program can take only after
    // it has read the key: the view must stand still until then and move by
    // exactly one view after.
    for (const char *key : { "colon", "a", "Q", "equal", "Return", "BackSpace" }) {
        ASSERT_NO_FATAL_FAILURE(press(key));
        EXPECT_TRUE(holdsStill(shown, 10)) << "key " << key << " moved the view";
        ASSERT_NO_FATAL_FAILURE(press("period"));
        const int expected = FrameSet::neighbour(shown, 1);
        shown = settleOn(expected);
        ASSERT_EQ(shown, expected) << "a step after key " << key;
    }
}

struct RunKey
{
    const char *key;
    const char *before; // brings about the run that the key must turn round
    int direction;
};

void PrintTo(const RunKey &run, std::ostream *out)
{
    *out << run.key;
}

class RunKeysTest : public TurntableTest, public ::testing::WithParamInterface<RunKey>
{
};

TEST_P(RunKeysTest, TurnTheAssembly)
{
    const RunKey &run = GetParam();
    ASSERT_NO_FATAL_FAILURE(launch());
    if (run.before) {
        ASSERT_NO_FATAL_FAILURE(press(run.before));
    }
    ASSERT_TRUE(waitForRun(-run.direction))
        << "the run before key " << run.key << "; " << seenViews;
    ASSERT_NO_FATAL_FAILURE(press(run.key));
    EXPECT_TRUE(waitForRun(run.direction)) << "key " << run.key << "; " << seenViews;
    // A stop key halts a keyed run on the view on show.
    ASSERT_NO_FATAL_FAILURE(press("slash"));
    EXPECT_NE(settle(), 0) << "the run did not stop";
}

INSTANTIATE_TEST_SUITE_P(Keys, RunKeysTest,
    ::testing::Values(RunKey { "minus", nullptr, -1 }, RunKey { "plus", "minus", 1 },
        RunKey { "comma", "minus", 1 }),
    [](const ::testing::TestParamInfo<RunKey> &info) { return std::string(info.param.key); });

// Only the character counts: a key with Ctrl, Alt or Shift acts as the
// character that it gives.
TEST_F(KeysTest, ModifiersGiveTheirCharacter)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(press("period"));
    int shown = settle();
    ASSERT_NE(shown, 0) << "the turn did not stop";

    const struct
    {
        const char *keys;
        int step;
    } steps[] = { { "ctrl+period", 1 }, { "alt+slash", -1 }, { "shift+8", 1 } /* "*" */,
        { "ctrl+alt+period", 1 }, { "ctrl+shift+8", 1 }, { "alt+shift+slash", 0 } /* "?" */,
        { "shift+space", 1 } };
    for (const auto &[keys, step] : steps) {
        ASSERT_NO_FATAL_FAILURE(press(keys));
        if (step == 0) {
            EXPECT_TRUE(holdsStill(shown, 10)) << "keys " << keys << " moved the view";
            continue;
        }
        const int expected = FrameSet::neighbour(shown, step);
        shown = settleAfterLeaving(shown);
        ASSERT_EQ(shown, expected) << "keys " << keys << " from a stopped view";
    }
}

struct HeldKey
{
    const char *key;
    int step; // the step of each pass while it is held
    int after; // then the run after it is let go: 0 stopped, -1 backwards
};

void PrintTo(const HeldKey &held, std::ostream *out)
{
    *out << held.key;
}

class HeldKeyTest : public TurntableTest, public ::testing::WithParamInterface<HeldKey>
{
};

// A held key repeats as presses, each of which the next pass applies anew:
// "." steps on from a stopped view, and "-" moves two views back a pass.
TEST_P(HeldKeyTest, RepeatsAsPresses)
{
    const HeldKey &held = GetParam();
    ASSERT_NO_FATAL_FAILURE(launch());
    // Several repeats for each pass of the loop.
    constexpr auto repeatDelay = 250ms;
    session->setKeyRepeat(repeatDelay, std::max<std::chrono::milliseconds>(5ms, viewTime / 4));
    ASSERT_NO_FATAL_FAILURE(press("period"));
    ASSERT_NE(settle(), 0) << "the turn did not stop";

    ASSERT_EQ(session->xdotool({ "keydown", held.key }), 0);
    std::this_thread::sleep_for(repeatDelay + 2 * viewTime);
    const std::vector<int> steps
        = nextSteps(8, std::max<std::chrono::milliseconds>(2s, 30 * viewTime));
    ASSERT_EQ(session->xdotool({ "keyup", held.key }), 0);
    const int asHeld = int(std::count(steps.begin(), steps.end(), (held.step + 24) % 24));
    EXPECT_GE(asHeld, 6) << "steps while " << held.key << " is held; " << seenViews;

    if (held.after == 0) {
        EXPECT_NE(settle(), 0) << "the turn did not stop when the key was let go";
    } else {
        EXPECT_TRUE(waitForRun(held.after)) << "after the key was let go; " << seenViews;
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, HeldKeyTest,
    ::testing::Values(HeldKey { "period", 1, 0 }, HeldKey { "minus", -2, -1 }),
    [](const ::testing::TestParamInfo<HeldKey> &info) { return std::string(info.param.key); });
