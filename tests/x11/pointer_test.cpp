#include "turntablefixture.h"

using PointerTest = TurntableTest;

TEST_F(PointerTest, InScrubModeEachMovementStepsOneView)
{
    ASSERT_NO_FATAL_FAILURE(launch(Pointer::OverWindow));
    ASSERT_NO_FATAL_FAILURE(click());
    // The first movement stops the start run with a step forward.
    ASSERT_NO_FATAL_FAILURE(movePointerBy(0, 4));
    int shown = settle();
    ASSERT_NE(shown, 0) << "the first movement in scrub mode did not stop the turn";

    const struct
    {
        const char *what;
        int dx, dy, step;
    } moves[] = { { "down", 0, 6, 1 }, { "down", 0, 1, 1 }, { "up", 0, -5, -1 },
        { "up", 0, -1, -1 }, { "up", 0, -3, -1 }, { "sideways", 7, 0, 1 }, { "down", -3, 9, 1 },
        { "up and left", -4, -2, -1 } };
    for (const auto &move : moves) {
        const int expected = FrameSet::neighbour(shown, move.step);
        ASSERT_NO_FATAL_FAILURE(movePointerBy(move.dx, move.dy));
        shown = settleOn(expected);
        ASSERT_EQ(shown, expected)
            << "pointer moved " << move.what << " by " << move.dx << "," << move.dy;
    }

    // The second click takes up the start run again.
    ASSERT_NO_FATAL_FAILURE(click());
    EXPECT_TRUE(waitForChanges()) << "the turn did not go on after the second click";
}

struct EarlierRun
{
    const char *name;
    const char *key; // the key that set up the run, if any
    int direction; // 0: stopped
};

void PrintTo(const EarlierRun &run, std::ostream *out)
{
    *out << run.name;
}

class SecondClickTest : public TurntableTest, public ::testing::WithParamInterface<EarlierRun>
{
};

// The pointer rests over the window and never moves, so the turn keeps its
// starting pace and its direction can be watched.
TEST_P(SecondClickTest, TakesUpTheEarlierRun)
{
    const EarlierRun &run = GetParam();
    ASSERT_NO_FATAL_FAILURE(launch(Pointer::OverWindow));
    if (run.key) {
        ASSERT_NO_FATAL_FAILURE(press(run.key));
    }
    if (run.direction != 0) {
        ASSERT_TRUE(waitForRun(run.direction)) << "the run before the first click; " << seenViews;
    } else {
        ASSERT_NE(settle(), 0) << "the turn did not stop before the first click";
    }

    // In scrub mode the keys act as ever: stop, then step.
    ASSERT_NO_FATAL_FAILURE(click());
    ASSERT_NO_FATAL_FAILURE(press("period"));
    int shown = settle();
    ASSERT_NE(shown, 0) << "the turn did not stop in scrub mode";
    ASSERT_NO_FATAL_FAILURE(press("period"));
    const int expected = FrameSet::neighbour(shown, 1);
    shown = settleOn(expected);
    ASSERT_EQ(shown, expected) << "a step in scrub mode";

    ASSERT_NO_FATAL_FAILURE(click());
    if (run.direction != 0) {
        EXPECT_TRUE(waitForRun(run.direction)) << "the earlier run was not taken up; " << seenViews;
    } else {
        EXPECT_TRUE(holdsStill(shown, 10)) << "the turn did not stay stopped";
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, SecondClickTest,
    ::testing::Values(EarlierRun { "StartRun", nullptr, 1 }, EarlierRun { "ForwardRun", "plus", 1 },
        EarlierRun { "BackwardRun", "minus", -1 }, EarlierRun { "Stopped", "period", 0 }),
    [](const ::testing::TestParamInfo<EarlierRun> &info) { return std::string(info.param.name); });
