/*
 * Runs the turntable program in an X session and judges what it does from screenshots of its
 * window, matched against the frame set. Each test must call launch first. launch finds the
 * window, waits for a view and measures viewTime and viewProcessorTime from the start run. The
 * other waits poll every sampleInterval up to limit() and scale their thresholds by those two
 * values. On failure, TearDown saves a screenshot and then drops the program before the session.
 */
#include "turntablefixture.h"

#include <QDir>

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <thread>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto sampleInterval = 10ms;
constexpr auto appearTimeout = 60s;

} // namespace

const FrameSet &TurntableTest::frames()
{
    // This function-local static is built on the first call and shared by every test in the
    // process.
    static const FrameSet frameSet(QStringLiteral(KALVORIN_FRAMES_DIR));
    return frameSet;
}

void TurntableTest::SetUp()
{
    // A bad frame directory throws here in SetUp, before any program is started.
    frames();
    session = std::make_unique<XSession>();
}

void TurntableTest::TearDown()
{
    if (HasFailure() && session) {
        const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString name
            = QStringLiteral("x11-%1.%2.png")
                  .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))
                  .replace(QLatin1Char('/'), QLatin1Char('_'));
        if (session->grab(QRect(QPoint(0, 0), session->screenSize())).save(name))
            std::printf("screen at failure: %s\n", qPrintable(QDir::current().filePath(name)));
        // The pace is printed only once launch has measured it; until then viewProcessorTime is
        // zero.
        if (viewProcessorTime.count() > 0)
            std::printf("pace of the start run: %lld ms a view, of which the program ran %lld ms\n",
                static_cast<long long>(viewTime.count()),
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(viewProcessorTime)
                        .count()));
    }
    // The program is killed and reaped before its session is torn down.
    program.reset();
    session.reset();
}

void TurntableTest::launch(Pointer pointer)
{
    const QSize screen = session->screenSize();
    if (pointer == Pointer::OverWindow)
        session->warpPointer(screen.width() / 2, screen.height() / 2);
    program = session->launch(KALVORIN_PROGRAM);
    window = session->waitForClientWindow(program->pid(), appearTimeout);
    // The exit status is read without waiting. A window that exists but was never managed is
    // reported apart from no window at all.
    if (window == 0) {
        const std::string status = describeWaitStatus(program->waitForExit(0ms));
        if (const XSession::WindowId lost = session->unmanagedWindow(program->pid()))
            FAIL() << "the program's window 0x" << std::hex << lost << std::dec
                   << " exists but the window manager never took it on: its map was lost; "
                      "the program is "
                   << status;
        FAIL() << "no window appeared; the program is " << status;
    }
    ASSERT_TRUE(session->waitForActive(window, appearTimeout))
        << "the window did not become active";

    const auto appeared = Clock::now() + appearTimeout;
    int first = 0;
    while ((first = view()) == 0 && Clock::now() < appeared)
        std::this_thread::sleep_for(sampleInterval);
    ASSERT_NE(first, 0) << "no view of the turn appeared in the window";
    startViews = { first };

    // The pace of the start run sets how long a view must stay to count as
    // stopped: the loop is paced by counting, so it differs from machine to
    // machine, from build to build and with the load. It is timed from the
    // first change, as the first view is shown before the loop begins.
    const auto deadline = Clock::now() + limit();
    Mark from, to;
    // intervals starts at -1, so the first change only sets from. Changes at 100, 300, 500, 700
    // and 900 ms give from 100, to 900 and viewTime (900 - 100) / 4 = 200 ms.
    int intervals = -1;
    while (intervals < 4 && Clock::now() < deadline) {
        const int now = view();
        if (now != 0 && now != startViews.back()) {
            startViews.push_back(now);
            to = mark();
            if (++intervals == 0)
                from = to;
        }
        std::this_thread::sleep_for(sampleInterval);
    }
    // If only one change came before the deadline, intervals is 0 and the divisions below would
    // divide by zero. This assertion returns first.
    ASSERT_GT(intervals, 0) << "the start run did not turn; views seen: " << startViews.size();
    viewTime
        = std::chrono::duration_cast<std::chrono::milliseconds>(to.wall - from.wall) / intervals;
    viewProcessorTime = (to.processor - from.processor) / intervals;
}

std::chrono::milliseconds TurntableTest::limit() const
{
    // The limit is at least 30 s or 60 start-run views, whichever is longer; a 1 s view gives 60
    // s.
    return std::max<std::chrono::milliseconds>(30s, 60 * viewTime);
}

TurntableTest::Mark TurntableTest::mark() const
{
    clockid_t clock {};
    timespec used {};
    Mark now { Clock::now(), {} };
    // If the CPU clock cannot be read, processor stays zero. When launch could not read it either,
    // viewProcessorTime is zero and the processor half of viewsPassed always holds.
    if (clock_getcpuclockid(program->pid(), &clock) == 0 && clock_gettime(clock, &used) == 0)
        now.processor = std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
    return now;
}

bool TurntableTest::viewsPassed(const Mark &since, int views) const
{
    const Mark now = mark();
    // Both clocks must pass. On a loaded machine the program may get little processor time, and
    // wall time alone could end a wait before the program could have moved the view.
    return now.wall - since.wall >= views * viewTime
        && now.processor - since.processor >= views * viewProcessorTime;
}

int TurntableTest::view() const
{
    return frames().identify(session->grabClient(window, FrameSet::Width, FrameSet::Height));
}

int TurntableTest::settle()
{
    const auto deadline = Clock::now() + limit();
    int candidate = 0, samples = 0;
    Mark since = mark();
    while (Clock::now() < deadline) {
        const int now = view();
        if (now != 0 && now == candidate) {
            // A view settles after 8 equal samples, 700 ms, and six start-run views by both clocks
            // since it first appeared. Any other sample, 0 included, restarts the count with
            // itself as the candidate.
            if (++samples >= 8 && Clock::now() - since.wall >= 700ms && viewsPassed(since, 6))
                return candidate;
        } else {
            candidate = now;
            samples = 1;
            since = mark();
        }
        std::this_thread::sleep_for(sampleInterval);
    }
    return 0;
}

int TurntableTest::settleOn(int expected)
{
    const auto deadline = Clock::now() + limit();
    while (view() != expected && Clock::now() < deadline)
        std::this_thread::sleep_for(sampleInterval);
    return settle();
}

bool TurntableTest::holdsStill(int expected, int views)
{
    const Mark start = mark();
    const auto deadline = start.wall + limit();
    for (;;) {
        const int now = view();
        // A 0 sample is tolerated, but any other frame fails the wait at once.
        if (now != 0 && now != expected)
            return false;
        if (Clock::now() >= deadline
            || (Clock::now() - start.wall >= 1s && viewsPassed(start, views)))
            return now == expected;
        std::this_thread::sleep_for(sampleInterval);
    }
}

bool TurntableTest::waitForRun(int direction)
{
    // Steps of up to three views allow for samples missed on a busy machine;
    // anything else starts the count again.
    const auto start = Clock::now();
    int last = view(), inARow = 0;
    seenViews = "views seen (ms: view):";
    while (Clock::now() - start < limit()) {
        const int now = view();
        if (now != 0 && now != last) {
            const int steps = FrameSet::stepsForward(last, now);
            // For a backward run, the backward distance is Count minus the forward steps. Going
            // back from 5 to 3, stepsForward gives 22, so forward is 2, which lies within the 1 to
            // 3 allowed.
            const int forward = direction > 0 ? steps : FrameSet::Count - steps;
            // A change away from an initial 0 never counts, as there is no earlier view to measure
            // from.
            inARow = last != 0 && forward >= 1 && forward <= 3 ? inARow + 1 : 0;
            last = now;
            // Logging stops near 2000 characters, which keeps a long wait's failure message
            // readable.
            if (seenViews.size() < 2000) {
                const auto ms
                    = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
                seenViews.append(" ").append(std::to_string(ms.count()));
                seenViews.append(":").append(std::to_string(now));
            }
            if (inARow >= 6)
                return true;
        }
        std::this_thread::sleep_for(sampleInterval);
    }
    return false;
}

bool TurntableTest::waitForChanges()
{
    const auto deadline = Clock::now() + limit();
    int last = view(), changes = 0;
    while (Clock::now() < deadline) {
        const int now = view();
        // Any change counts whatever its size or direction. A 0 sample leaves last unchanged.
        if (now != 0 && now != last && ++changes >= 6)
            return true;
        if (now != 0)
            last = now;
        std::this_thread::sleep_for(sampleInterval);
    }
    return false;
}

void TurntableTest::press(const std::string &keysym)
{
    ASSERT_EQ(session->xdotool({ "key", keysym }), 0) << "xdotool key " << keysym;
}

void TurntableTest::click()
{
    ASSERT_EQ(session->xdotool({ "click", "1" }), 0) << "xdotool click";
}

void TurntableTest::doubleClick()
{
    ASSERT_EQ(session->xdotool({ "click", "--repeat", "2", "--delay", "80", "1" }), 0)
        << "xdotool double click";
}

void TurntableTest::movePointerBy(int dx, int dy)
{
    // The -- keeps a negative offset from being read as an option.
    ASSERT_EQ(
        session->xdotool({ "mousemove_relative", "--", std::to_string(dx), std::to_string(dy) }), 0)
        << "xdotool mousemove_relative";
}

std::optional<int> TurntableTest::waitForExit()
{
    return program->waitForExit(limit());
}

std::vector<int> TurntableTest::nextSteps(int count, std::chrono::milliseconds within)
{
    std::vector<int> steps;
    const auto start = Clock::now();
    int last = view();
    seenViews = "views seen (ms: view):";
    // The loop stops after count steps or when within runs out, so callers must check the size.
    while (int(steps.size()) < count && Clock::now() - start < within) {
        const int now = view();
        if (now != 0 && now != last) {
            // Steps are forward distances, so one view backwards reads as 23.
            if (last != 0)
                steps.push_back(FrameSet::stepsForward(last, now));
            last = now;
            const auto ms
                = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
            seenViews.append(" ").append(std::to_string(ms.count()));
            seenViews.append(":").append(std::to_string(now));
        }
        std::this_thread::sleep_for(sampleInterval);
    }
    return steps;
}

int TurntableTest::settleAfterLeaving(int shown)
{
    // The wait lasts 2 s or 20 views, whichever is longer. If the view never leaves, settle
    // returns shown itself.
    const auto deadline = Clock::now() + std::max<std::chrono::milliseconds>(2s, 20 * viewTime);
    while (view() == shown && Clock::now() < deadline)
        std::this_thread::sleep_for(sampleInterval);
    return settle();
}

bool TurntableTest::stopProcess(pid_t pid)
{
    // kill can return before the stop takes effect, so the state is polled below.
    if (kill(pid, SIGSTOP) != 0)
        return false;
    const auto deadline = Clock::now() + 10s;
    while (processState(pid) != 'T' && Clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    return processState(pid) == 'T';
}

void TurntableTest::continueProcess(pid_t pid)
{
    kill(pid, SIGCONT);
}

char TurntableTest::processState(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The command name in parentheses may itself contain ')' or spaces, so the search is for the
    // last ')'; the state letter sits two characters after it. A vanished process gives an empty
    // line and '?'.
    const auto end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() ? line[end + 2] : '?';
}
