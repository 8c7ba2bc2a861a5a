#include "turntablefixture.h"

#include <sys/wait.h>

#include <cstdlib>
#include <functional>
#include <thread>

using namespace std::chrono_literals;

namespace {

const std::string caption = "VESMIRAD Kalvorin   Use : , . / + - *  mouse           ESC to Quit";

// The Motif hint bits that window managers read.
constexpr unsigned long hintsFunctions = 1, hintsDecorations = 2;
constexpr unsigned long functionResize = 2, functionMove = 4;
constexpr unsigned long decorAll = 1, decorTitle = 8, decorMenu = 16, decorMinimize = 32,
                        decorMaximize = 64;

} // namespace

using WindowTest = TurntableTest;

TEST_F(WindowTest, OpensFixedCentredAndCaptioned)
{
    ASSERT_NO_FATAL_FAILURE(launch());

    EXPECT_EQ(session->clientRect(window).size(), QSize(402, 303));
    EXPECT_EQ(session->title(window), caption);
    EXPECT_EQ(session->wmName(window), caption);

    const auto size = session->normalHints(window);
    ASSERT_TRUE(size.has_value()) << "no WM_NORMAL_HINTS";
    constexpr long minSize = 1 << 4, maxSize = 1 << 5; // PMinSize, PMaxSize
    EXPECT_EQ(size->flags & (minSize | maxSize), minSize | maxSize);
    EXPECT_EQ(QSize(size->minWidth, size->minHeight), QSize(402, 303));
    EXPECT_EQ(QSize(size->maxWidth, size->maxHeight), QSize(402, 303));

    // Moving and resizing (held by the size hints) and nothing else: no
    // minimise, maximise or close. Qt leaves the decorations to the window
    // manager unless it declares them; if it does, no buttons and no menu.
    const auto motif = session->motifHints(window);
    ASSERT_TRUE(motif.has_value()) << "no _MOTIF_WM_HINTS";
    EXPECT_TRUE(motif->flags & hintsFunctions);
    EXPECT_EQ(motif->functions, functionMove | functionResize);
    if (motif->flags & hintsDecorations) {
        EXPECT_TRUE(motif->decorations & decorTitle);
        EXPECT_EQ(motif->decorations & (decorAll | decorMenu | decorMinimize | decorMaximize), 0u);
    }

    // Centred with the window manager's frame included. The frame is known
    // only once the window is managed, so the window may move once more.
    const QSize screen = session->screenSize();
    QRect outer;
    const auto deadline = std::chrono::steady_clock::now() + limit();
    bool centred = false;
    while (!centred && std::chrono::steady_clock::now() < deadline) {
        const QRect client = session->clientRect(window);
        const std::vector<long> extents = session->frameExtents(window);
        if (extents.size() == 4) {
            outer = client.adjusted(
                -int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
            // Twice the centre, so that odd sizes compare exactly.
            centred = std::abs(2 * outer.x() + outer.width() - screen.width()) <= 2
                && std::abs(2 * outer.y() + outer.height() - screen.height()) <= 2;
        }
        if (!centred)
            std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(centred) << "frame at " << outer.x() << "," << outer.y() << " size "
                         << outer.width() << "x" << outer.height() << " on a " << screen.width()
                         << "x" << screen.height() << " screen";
}

TEST_F(WindowTest, ViewsAdvanceInNumberOrderFromTheStart)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    // View 1 is shown while the frame table fills, only a moment before the
    // loop's first pass shows view 2 and counts out its delay.
    EXPECT_LE(startViews.front(), 2) << "the turn did not begin at view 1";

    std::vector<int> seen { startViews.front() };
    int travelled = 0;
    const auto deadline = std::chrono::steady_clock::now() + 30 * viewTime + limit();
    for (std::size_t next = 1; travelled < 30 && std::chrono::steady_clock::now() < deadline;) {
        const int now = next < startViews.size() ? startViews[next++] : view();
        if (now != 0 && now != seen.back()) {
            const int steps = FrameSet::stepsForward(seen.back(), now);
            ASSERT_TRUE(steps >= 1 && steps <= 3)
                << "view " << now << " came after view " << seen.back();
            travelled += steps;
            seen.push_back(now);
        }
        if (next >= startViews.size())
            std::this_thread::sleep_for(10ms);
    }
    EXPECT_GE(travelled, 30) << "the turn stalled after " << seen.size() << " views";
    int singleSteps = 0;
    for (std::size_t i = 1; i < seen.size(); ++i)
        singleSteps += FrameSet::stepsForward(seen[i - 1], seen[i]) == 1 ? 1 : 0;
    // Samples may miss a view on a busy machine, but not most of them.
    EXPECT_GE(singleSteps * 2, int(seen.size()) - 1);
}

namespace {

// Every way out ends the process with status 0, in any run state.
struct Ending
{
    const char *name;
    TurntableTest::Pointer pointer;
    std::function<void(TurntableTest &)> before;
    std::function<void(TurntableTest &)> end;
};

class EndingTest : public TurntableTest, public ::testing::WithParamInterface<Ending>
{
};

void stop(TurntableTest &test)
{
    test.press("period");
    ASSERT_NE(test.settle(), 0);
}

void scrubOneStep(TurntableTest &test)
{
    test.click();
    test.movePointerBy(0, 5);
    ASSERT_NE(test.settle(), 0);
}

void pressEscape(TurntableTest &test)
{
    test.press("Escape");
}

void PrintTo(const Ending &ending, std::ostream *out)
{
    *out << ending.name;
}

} // namespace

TEST_P(EndingTest, EndsWithStatusZero)
{
    const Ending &ending = GetParam();
    ASSERT_NO_FATAL_FAILURE(launch(ending.pointer));
    if (ending.before) {
        ASSERT_NO_FATAL_FAILURE(ending.before(*this));
    }
    ASSERT_NO_FATAL_FAILURE(ending.end(*this));
    const std::optional<int> status = waitForExit();
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << "the program ended with " << describeWaitStatus(status);
}

INSTANTIATE_TEST_SUITE_P(Ways, EndingTest,
    ::testing::Values(
        Ending { "EscapeWhileTurning", TurntableTest::Pointer::Away, nullptr, pressEscape },
        Ending { "EscapeWhenStopped", TurntableTest::Pointer::Away, stop, pressEscape },
        Ending { "EscapeWhileTurningBackwards", TurntableTest::Pointer::Away,
            [](TurntableTest &t) { t.press("minus"); }, pressEscape },
        Ending { "CloseRequest", TurntableTest::Pointer::Away, nullptr,
            [](TurntableTest &t) { t.session->requestClose(t.window); } },
        Ending { "DoubleClick", TurntableTest::Pointer::OverWindow, nullptr,
            [](TurntableTest &t) { t.doubleClick(); } },
        Ending { "DoubleClickInScrubMode", TurntableTest::Pointer::OverWindow, scrubOneStep,
            [](TurntableTest &t) { t.doubleClick(); } }),
    [](const ::testing::TestParamInfo<Ending> &info) { return std::string(info.param.name); });
