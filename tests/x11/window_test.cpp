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

namespace {

// Input as the window appears, before the turntable has started: the window
// manager is held while the program makes its window and asks for it to be
// shown; then the program is held while its window is shown and made active.
// The input waits for the program with the window's first events.
struct AtOnce
{
    const char *name;
    TurntableTest::Pointer pointer;
    std::function<void(TurntableTest &)> input;
};

class AtOnceTest : public TurntableTest, public ::testing::WithParamInterface<AtOnce>
{
public:
    void appear(Pointer pointer)
    {
        if (pointer == Pointer::OverWindow) {
            const QSize screen = session->screenSize();
            session->warpPointer(screen.width() / 2, screen.height() / 2);
        }
        // Held while idle, not in the middle of its start or of a server grab.
        const pid_t windowManager = session->windowManagerPid();
        ASSERT_TRUE(waitUntilIdle(windowManager, [] { return true; }))
            << "the window manager did not settle";
        ASSERT_TRUE(stopProcess(windowManager)) << "the window manager did not stop";
        program = session->launch(KALVORIN_PROGRAM);
        const bool waiting = waitUntilIdle(
            program->pid(), [this] { return session->topLevelWindowOf(program->pid()) != 0; });
        const bool stopped = stopProcess(program->pid());
        continueProcess(windowManager);
        ASSERT_TRUE(waiting) << "the program made no window, or did not wait for it to be shown";
        ASSERT_TRUE(stopped) << "the program did not stop";
        window = session->waitForClientWindow(program->pid(), 60s);
        ASSERT_NE(window, 0u) << "no window appeared";
        ASSERT_TRUE(session->waitForActive(window, 60s)) << "the window did not become active";
    }

    void TearDown() override
    {
        if (program)
            continueProcess(program->pid());
        TurntableTest::TearDown();
    }

private:
    // The process has slept for a while in its event loop, with ready() true.
    // Once the program has made its window, it has asked for it to be shown.
    template<typename Ready> bool waitUntilIdle(pid_t pid, Ready ready)
    {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        auto idleSince = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() < deadline) {
            const auto now = std::chrono::steady_clock::now();
            if (processState(pid) != 'S' || !ready())
                idleSince = now;
            else if (now - idleSince >= 300ms)
                return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }
};

void PrintTo(const AtOnce &atOnce, std::ostream *out)
{
    *out << atOnce.name;
}

} // namespace

TEST_P(AtOnceTest, EndsWithStatusZero)
{
    const AtOnce &atOnce = GetParam();
    ASSERT_NO_FATAL_FAILURE(appear(atOnce.pointer));
    ASSERT_NO_FATAL_FAILURE(atOnce.input(*this));
    continueProcess(program->pid());
    const std::optional<int> status = waitForExit();
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << "the program ended with " << describeWaitStatus(status);
}

INSTANTIATE_TEST_SUITE_P(Window, AtOnceTest,
    ::testing::Values(AtOnce { "Escape", TurntableTest::Pointer::Away, pressEscape },
        AtOnce { "DoubleClick", TurntableTest::Pointer::OverWindow,
            [](TurntableTest &t) { t.doubleClick(); } }),
    [](const ::testing::TestParamInfo<AtOnce> &info) { return std::string(info.param.name); });

// A click as the window appears is not lost: the turntable starts in scrub
// mode, and the first movement stops the turn with a step instead of setting
// its speed.
TEST_F(AtOnceTest, AClickStartsInScrubMode)
{
    ASSERT_NO_FATAL_FAILURE(appear(Pointer::OverWindow));
    ASSERT_NO_FATAL_FAILURE(click());
    continueProcess(program->pid());
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (view() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(waitForChanges()) << "the start run did not go on";
    ASSERT_NO_FATAL_FAILURE(movePointerBy(0, 4));
    EXPECT_NE(settle(), 0) << "the movement did not stop the turn";
}
