// Decoding all 24 frame files, as the program does at start: decodeFrame
// against Qt's own BMP reader.

#include "bitmap.h"
#include "framefiles.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <benchmark/benchmark.h>

#include <array>

namespace {

// Reads the 24 frame files once, on the first call, and keeps them in a function-local static, so
// file input stays outside the timed loops. A file that cannot be opened leaves an empty
// QByteArray in its slot.
const std::array<QByteArray, 24> &frameFiles()
{
    static const std::array<QByteArray, 24> files = [] {
        std::array<QByteArray, 24> result;
        for (int i = 0; i < 24; ++i) {
            QFile file(QStringLiteral(KALVORIN_FRAMES_DIR "/") + FrameFiles::name(i + 1));
            if (file.open(QIODevice::ReadOnly))
                result[i] = file.readAll();
        }
        return result;
    }();
    return files;
}

void decodeAllWithDecodeFrame(benchmark::State &state)
{
    for (auto _ : state) {
        for (const QByteArray &file : frameFiles())
            benchmark::DoNotOptimize(decodeFrame(file));
    }
}
BENCHMARK(decodeAllWithDecodeFrame)->Unit(benchmark::kMillisecond);

void decodeAllWithQtReader(benchmark::State &state)
{
    for (auto _ : state) {
        for (const QByteArray &file : frameFiles()) {
            QBuffer buffer;
            buffer.setData(file);
            QImageReader reader(&buffer, "bmp");
            // The conversion to RGB32 puts Qt's reader on the same output format that decodeFrame
            // produces, so both benchmarks do comparable work per frame.
            benchmark::DoNotOptimize(reader.read().convertToFormat(QImage::Format_RGB32));
        }
    }
}
BENCHMARK(decodeAllWithQtReader)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
