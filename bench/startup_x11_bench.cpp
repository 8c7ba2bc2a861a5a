// Time from process start to the first view on screen, and peak memory, of
// the turntable beside a minimal Qt program that shows one frame, in turns in
// the same private X server with a window manager.
#include "frameset.h"
#include "xsession.h"

#include <QStringList>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// One measured launch: the milliseconds until a known frame is seen in the window, and the child's
// peak resident set from its rusage (ru_maxrss).
struct Run
{
    double firstViewMs = 0;
    long peakKiB = 0;
};

Run measure(const XSession &session, const FrameSet &frames, const std::string &program)
{
    Run run;
    const auto start = Clock::now();
    auto process = session.launch(program);
    XSession::WindowId window = 0;
    for (;;) {
        if (Clock::now() - start > 30s)
            throw std::runtime_error(program + " showed no frame within 30 s");
        if (!window)
            window = session.waitForClientWindow(process->pid(), 0ms);
        if (window
            && frames.identify(session.grabClient(window, FrameSet::Width, FrameSet::Height)))
            break;
        std::this_thread::sleep_for(1ms);
    }
    run.firstViewMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();

    // The window must be active before Escape is sent, so that the key reaches it. Escape is what
    // both programs take as the signal to quit.
    if (!session.waitForActive(window, 10s) || session.xdotool({ "key", "Escape" }) != 0)
        throw std::runtime_error(program + ": cannot send Escape");
    const std::optional<int> status = process->waitForExit(30s);
    // Only a normal exit with status 0 counts; a missing exit within 30 s, a signal or a nonzero
    // status throws, with the wait status described.
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
        throw std::runtime_error(program + " ended with " + describeWaitStatus(status));
    // Read only after the child has exited, so the figure covers its whole life.
    run.peakKiB = process->usage().ru_maxrss;
    return run;
}

// Takes the middle element after sorting; with an even count it takes the upper of the two middle
// values, for example index 2 of 4.
template<typename T> T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    // The first argument sets the run count, raised to at least 1 (a non-numeric argument gives 0
    // from atoi, and so 1); the default is 7.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    try {
        const XSession session;
        const FrameSet frames(QStringLiteral(KALVORIN_FRAMES_DIR));
        // One of each first, unmeasured, so that both start from a warm cache.
        measure(session, frames, KALVORIN_PROGRAM);
        measure(session, frames, MINIMAL_PROGRAM);

        std::vector<double> kalvorinMs, minimalMs;
        std::vector<long> kalvorinKiB, minimalKiB;
        for (int i = 0; i < runs; ++i) {
            // The two programs alternate within each run, so a change in machine load during the
            // bench falls on both alike.
            const Run kalvorin = measure(session, frames, KALVORIN_PROGRAM);
            const Run minimal = measure(session, frames, MINIMAL_PROGRAM);
            std::printf("run %d: kalvorin %.1f ms %ld KiB, minimal %.1f ms %ld KiB\n", i + 1,
                kalvorin.firstViewMs, kalvorin.peakKiB, minimal.firstViewMs, minimal.peakKiB);
            kalvorinMs.push_back(kalvorin.firstViewMs);
            minimalMs.push_back(minimal.firstViewMs);
            kalvorinKiB.push_back(kalvorin.peakKiB);
            minimalKiB.push_back(minimal.peakKiB);
        }
        const double timeRatio = median(kalvorinMs) / median(minimalMs);
        const double memoryRatio = double(median(kalvorinKiB)) / double(median(minimalKiB));
        // The goal column is only printed; the exit status does not depend on whether a ratio
        // meets it.
        std::printf("\nmedian of %d runs          kalvorin    minimal   ratio   goal\n", runs);
        std::printf("first view on screen (ms) %9.1f  %9.1f  %6.2f  <= 1.30\n", median(kalvorinMs),
            median(minimalMs), timeRatio);
        std::printf("peak memory (KiB)         %9ld  %9ld  %6.2f  <= 1.50\n", median(kalvorinKiB),
            median(minimalKiB), memoryRatio);
    } catch (const std::exception &error) {
        // Any throw, whether from session setup or from a single run, ends the whole bench with
        // status 1.
        std::fprintf(stderr, "startup_x11_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
