#include "turntablefixture.h"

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
