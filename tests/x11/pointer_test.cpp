#include "turntablefixture.h"

#include <algorithm>
#include <numeric>
#include <thread>

using namespace std::chrono_literals;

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

namespace {

// A point of the picture, in root coordinates.
QPoint onPicture(const TurntableTest &test, int x, int y)
{
    return test.session->clientRect(test.window).topLeft() + QPoint(x, y);
}

// True if the turn goes more than four times as fast as the start pace. The
// views passed are counted by the steps between two looks at the screen,
// which can only undercount a fast turn.
bool races(TurntableTest &test, std::string &seen)
{
    const auto start = std::chrono::steady_clock::now();
    const std::vector<int> steps
        = test.nextSteps(12, std::max<std::chrono::milliseconds>(2s, 30 * test.viewTime));
    const auto time = std::chrono::steady_clock::now() - start;
    const int views = std::accumulate(steps.begin(), steps.end(), 0);
    seen = test.seenViews + "; start pace " + std::to_string(test.viewTime.count()) + " ms a view";
    return steps.size() == 12 && views * test.viewTime >= 4 * time;
}

struct Arrival
{
    const char *name;
    TurntableTest::Pointer pointer; // where it rests when the window appears
    int dx, dy; // then it moves by this much, or to this point of the picture
};

void PrintTo(const Arrival &arrival, std::ostream *out)
{
    *out << arrival.name;
}

class NormalModeTest : public TurntableTest, public ::testing::WithParamInterface<Arrival>
{
};

} // namespace

// The start pace counts a million passes a view; a pointer over the picture
// sets a count of a few thousand at most.
TEST_P(NormalModeTest, ThePointerSetsTheSpeed)
{
    const Arrival &arrival = GetParam();
    ASSERT_NO_FATAL_FAILURE(launch(arrival.pointer));
    ASSERT_TRUE(waitForRun(1)) << "the start run; " << seenViews;
    if (arrival.pointer == Pointer::Away) {
        const QPoint to = onPicture(*this, arrival.dx, arrival.dy);
        session->fakeMotion(to.x(), to.y());
    } else {
        ASSERT_NO_FATAL_FAILURE(movePointerBy(arrival.dx, arrival.dy));
    }
    std::string seen;
    EXPECT_TRUE(races(*this, seen)) << seen;
}

INSTANTIATE_TEST_SUITE_P(Pointer, NormalModeTest,
    ::testing::Values(Arrival { "JumpOntoThePicture", TurntableTest::Pointer::Away, 250, 200 },
        Arrival { "OnePixelOverThePicture", TurntableTest::Pointer::OverWindow, 0, 1 }),
    [](const ::testing::TestParamInfo<Arrival> &info) { return std::string(info.param.name); });

namespace {

struct Return
{
    const char *name;
    int dx, dy; // where the pointer comes back, from where it left
    int step;
};

void PrintTo(const Return &back, std::ostream *out)
{
    *out << back.name;
}

class ScrubReturnTest : public TurntableTest, public ::testing::WithParamInterface<Return>
{
};

} // namespace

// The pointer leaves the picture sideways and jumps back onto it: one
// movement, stepping by its row against the row where it left.
TEST_P(ScrubReturnTest, StepsByTheRowItComesBackTo)
{
    const Return &back = GetParam();
    ASSERT_NO_FATAL_FAILURE(launch(Pointer::OverWindow));
    ASSERT_NO_FATAL_FAILURE(click());
    const QPoint left = onPicture(*this, 200, 150);
    session->fakeMotion(left.x(), left.y());
    const int shown = settle();
    ASSERT_NE(shown, 0) << "the first movement in scrub mode did not stop the turn";

    session->fakeMotion(session->clientRect(window).left() - 60, left.y());
    session->fakeMotion(left.x() + back.dx, left.y() + back.dy);
    EXPECT_EQ(settleAfterLeaving(shown), FrameSet::neighbour(shown, back.step));
}

INSTANTIATE_TEST_SUITE_P(Pointer, ScrubReturnTest,
    ::testing::Values(Return { "Lower", 10, 40, 1 }, Return { "Higher", 10, -40, -1 },
        Return { "OnTheSameRow", 30, 0, 1 }),
    [](const ::testing::TestParamInfo<Return> &info) { return std::string(info.param.name); });

namespace {

struct Batch
{
    const char *name;
    std::vector<int> rows; // one movement to each row, from where the pointer rests
    int step;
};

void PrintTo(const Batch &batch, std::ostream *out)
{
    *out << batch.name;
}

class ScrubBatchTest : public TurntableTest, public ::testing::WithParamInterface<Batch>
{
};

} // namespace

// The program is stopped while the movements come, so that all of them wait
// for its one next event pump. Each reaches the handler: the step goes by the
// last movement against the one just before it, not against where the
// pointer rested.
TEST_P(ScrubBatchTest, TheLastTwoMovementsSetTheStep)
{
    const Batch &batch = GetParam();
    ASSERT_NO_FATAL_FAILURE(launch(Pointer::OverWindow));
    ASSERT_NO_FATAL_FAILURE(click());
    const QPoint rest = onPicture(*this, 200, 120);
    session->fakeMotion(rest.x(), rest.y());
    const int shown = settle();
    ASSERT_NE(shown, 0) << "the first movement in scrub mode did not stop the turn";

    const bool stopped = stopProcess(program->pid());
    for (const int row : batch.rows)
        session->fakeMotion(rest.x(), rest.y() + row);
    continueProcess(program->pid());
    ASSERT_TRUE(stopped) << "the program did not stop";

    EXPECT_EQ(settleAfterLeaving(shown), FrameSet::neighbour(shown, batch.step));
}

INSTANTIATE_TEST_SUITE_P(Pointer, ScrubBatchTest,
    ::testing::Values(Batch { "DownThenBackUpALittle", { 30, 60, 40 }, -1 },
        Batch { "UpThenBackDownALittle", { -30, -60, -40 }, 1 }),
    [](const ::testing::TestParamInfo<Batch> &info) { return std::string(info.param.name); });
