#include "dither.h"

#include "bluenoise.h"
#include "palette.h"

#include <algorithm>
#include <array>
#include <span>

namespace {

// Channel values are fixed point with 8 fractional bits.
constexpr int one = 256;
// An average whose brightest channel stays below this is background.
constexpr int backgroundLimit = 18 * one;

// The level index for `value`: the lower of the two levels around it, or the
// upper one when the value's place between them passes the threshold rank.
int ditherLevel(int value, int rank, std::span<const int> levels)
{
    int low = 0;
    while (low + 1 < int(levels.size()) - 1 && value >= levels[low + 1] * one)
        ++low;
    // Values within a fifth of the gap from a level snap to it, so that
    // evenly lit faces stay one clean colour; the rest of the gap is
    // dithered. The test below is (above - gap / 5) / (gap * 3 / 5) >
    // (rank + 1/2) / ranks, in integers.
    const std::int64_t above = value - levels[low] * one;
    const std::int64_t gap = std::int64_t(levels[low + 1] - levels[low]) * one;
    constexpr int ranks = blueNoiseSize * blueNoiseSize;
    return (5 * above - gap) * 2 * ranks > (2 * std::int64_t(rank) + 1) * 3 * gap ? low + 1 : low;
}

} // namespace

std::vector<std::uint8_t> ditherToFramePalette(const QImage &rendering, int factor)
{
    const QImage source = rendering.convertToFormat(QImage::Format_RGB32);
    const int width = source.width() / factor;
    const int height = source.height() / factor;
    const int samples = factor * factor;
    const BlueNoiseMask &mask = blueNoiseMask();
    // Each channel reads the map at its own offset, so that the three
    // patterns do not coincide.
    constexpr std::array<std::array<int, 2>, 3> offsets = { { { 0, 0 }, { 21, 37 }, { 43, 11 } } };

    std::vector<std::uint8_t> indices(std::size_t(width) * height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::array<int, 3> sum = { 0, 0, 0 };
            for (int sy = 0; sy < factor; ++sy) {
                const auto *line
                    = reinterpret_cast<const QRgb *>(source.constScanLine(y * factor + sy));
                for (int sx = 0; sx < factor; ++sx) {
                    const QRgb c = line[x * factor + sx];
                    sum[0] += qRed(c);
                    sum[1] += qGreen(c);
                    sum[2] += qBlue(c);
                }
            }
            std::array<int, 3> value;
            for (int c = 0; c < 3; ++c)
                value[c] = (sum[c] * one + samples / 2) / samples;
            if (std::max({ value[0], value[1], value[2] }) < backgroundLimit)
                continue;
            std::array<int, 3> level;
            for (int c = 0; c < 3; ++c) {
                const int mx = (x + offsets[c][0]) % blueNoiseSize;
                const int my = (y + offsets[c][1]) % blueNoiseSize;
                const int rank = mask[my * blueNoiseSize + mx];
                level[c] = c < 2 ? ditherLevel(value[c], rank, FramePalette::levels)
                                 : ditherLevel(value[c], rank, FramePalette::blueLevels);
            }
            indices[std::size_t(y) * width + x]
                = std::uint8_t(level[0] << 5 | level[1] << 2 | level[2]);
        }
    }
    return indices;
}
