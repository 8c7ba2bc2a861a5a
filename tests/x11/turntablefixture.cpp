#include "turntablefixture.h"

#include <QDir>

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <thread>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto sampleInterval = 10ms;
constexpr auto appearTimeout = 60s;
constexpr auto changeTimeout = 30s;

} // namespace

const FrameSet &TurntableTest::frames()
{
    static const FrameSet frameSet(QStringLiteral(KALVORIN_FRAMES_DIR));
    return frameSet;
}

void TurntableTest::SetUp()
{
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
    }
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
    ASSERT_NE(window, 0u) << "no window appeared; the program is "
                          << describeWaitStatus(program->waitForExit(0ms));
    ASSERT_TRUE(session->waitForActive(window, appearTimeout))
        << "the window did not become active";

    const auto deadline = Clock::now() + appearTimeout;
    int first = 0;
    while ((first = view()) == 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(sampleInterval);
    ASSERT_NE(first, 0) << "no view of the turn appeared in the window";
    startViews = { first };

    // The pace of the start run sets how long a view must stay to count as
    // stopped: the loop is paced by counting, so it differs from machine to
    // machine and from build to build.
    const auto start = Clock::now();
    while (startViews.size() < 5 && Clock::now() - start < 5s) {
        const int now = view();
        if (now != 0 && now != startViews.back())
            startViews.push_back(now);
        std::this_thread::sleep_for(sampleInterval);
    }
    if (startViews.size() > 1)
        viewTime = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start)
            / int(startViews.size() - 1);
}

int TurntableTest::view() const
{
    return frames().identify(session->grabClient(window, FrameSet::Width, FrameSet::Height));
}

int TurntableTest::settle()
{
    const auto still = std::max<std::chrono::milliseconds>(700ms, 6 * viewTime);
    const auto deadline = Clock::now() + changeTimeout;
    int candidate = 0, samples = 0;
    auto since = Clock::now();
    while (Clock::now() < deadline) {
        const int now = view();
        if (now != 0 && now == candidate) {
            if (++samples >= 8 && Clock::now() - since >= still)
                return candidate;
        } else {
            candidate = now;
            samples = 1;
            since = Clock::now();
        }
        std::this_thread::sleep_for(sampleInterval);
    }
    return 0;
}

int TurntableTest::settleOn(int expected)
{
    const auto deadline = Clock::now() + changeTimeout;
    while (view() != expected && Clock::now() < deadline)
        std::this_thread::sleep_for(sampleInterval);
    return settle();
}

bool TurntableTest::holdsStill(int expected, std::chrono::milliseconds time)
{
    const auto end = Clock::now() + time;
    while (Clock::now() < end) {
        const int now = view();
        if (now != 0 && now != expected)
            return false;
        std::this_thread::sleep_for(sampleInterval);
    }
    return view() == expected;
}

bool TurntableTest::waitForRun(int direction)
{
    // Steps of up to three views allow for samples missed on a busy machine;
    // anything else starts the count again.
    const auto start = Clock::now();
    int last = view(), inARow = 0;
    seenViews = "views seen (ms: view):";
    while (Clock::now() - start < changeTimeout) {
        const int now = view();
        if (now != 0 && now != last) {
            const int steps = FrameSet::stepsForward(last, now);
            const int forward = direction > 0 ? steps : FrameSet::Count - steps;
            inARow = last != 0 && forward >= 1 && forward <= 3 ? inARow + 1 : 0;
            last = now;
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
    const auto deadline = Clock::now() + changeTimeout;
    int last = view(), changes = 0;
    while (Clock::now() < deadline) {
        const int now = view();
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
    ASSERT_EQ(
        session->xdotool({ "mousemove_relative", "--", std::to_string(dx), std::to_string(dy) }), 0)
        << "xdotool mousemove_relative";
}

std::optional<int> TurntableTest::waitForExit()
{
    return program->waitForExit(changeTimeout);
}

std::vector<int> TurntableTest::nextSteps(int count, std::chrono::milliseconds within)
{
    std::vector<int> steps;
    const auto start = Clock::now();
    int last = view();
    seenViews = "views seen (ms: view):";
    while (int(steps.size()) < count && Clock::now() - start < within) {
        const int now = view();
        if (now != 0 && now != last) {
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
    const auto deadline = Clock::now() + std::max<std::chrono::milliseconds>(2s, 20 * viewTime);
    while (view() == shown && Clock::now() < deadline)
        std::this_thread::sleep_for(sampleInterval);
    return settle();
}

bool TurntableTest::stopProcess(pid_t pid)
{
    if (kill(pid, SIGSTOP) != 0)
        return false;
    const auto deadline = Clock::now() + changeTimeout;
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
    const auto end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() ? line[end + 2] : '?';
}
