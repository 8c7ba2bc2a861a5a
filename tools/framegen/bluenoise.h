#pragma once

#include <array>
#include <cstdint>

// A tileable 64 x 64 blue-noise threshold map made by void and cluster: the
// ranks 0 to 4095, each once, spread so that every threshold level forms an
// even, grainless scatter. Computed the same way on every run.
inline constexpr int blueNoiseSize = 64;
using BlueNoiseMask = std::array<std::uint16_t, std::size_t(blueNoiseSize) * blueNoiseSize>;

const BlueNoiseMask &blueNoiseMask();
