// FrameDelay's busy count: the time of one counting pass at several delay
// counts (it must not change with k), and the views per second that a whole
// pass of the playback loop gives at the start delay count of 1000000.

#include "toolkit.h"
#include "turntable.h"

#include <QGuiApplication>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void BM_Count(benchmark::State &state)
{
    const auto k = Value::int32(static_cast<qint32>(state.range(0)));
    std::uint64_t passes = 0;
    for (auto _ : state)
        passes += Turntable::count(k);
    // Time per counting pass: the same at every k when the count is linear.
    state.counters["per_pass"] = benchmark::Counter(
        double(passes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Count)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// A toolkit that shows nothing and delivers no input. Once the frame table is
// filled, each event pump is the end of one pass of the playback loop.
class NoOpToolkit : public Toolkit
{
public:
    explicit NoOpToolkit(benchmark::State &state)
        : state(state)
    { }

    QPixmap picture(int) const override { return frame; }
    bool setPicture(const QPixmap &) override { return true; }
    void pumpEvents() override
    {
        if (++pumps > FillPumps && !state.KeepRunning())
            throw Finished {};
    }
    bool clear() override { return true; }
    [[noreturn]] void end() override { throw Finished {}; }
    [[noreturn]] void runtimeError(const QString &) override { std::abort(); }

    struct Finished
    {
    };

private:
    static constexpr int FillPumps = 23;
    benchmark::State &state;
    QPixmap frame { 4, 4 };
    int pumps = 0;
};

// Whole passes of the loop at the start delay count, FrameDelay included.
void BM_PlaybackPass(benchmark::State &state)
{
    NoOpToolkit toolkit(state);
    Turntable turntable(toolkit);
    try {
        turntable.activate();
    } catch (const NoOpToolkit::Finished &) { }
    state.counters["views_per_s"]
        = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlaybackPass)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
