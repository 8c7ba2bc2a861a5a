#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

// Shrinks a rendering by an integer factor with a box filter and maps it to
// the frame palette, each channel dithered between its two nearest levels by
// a blue-noise threshold map. The dither depends only on a pixel's place and
// colour, so parts that stand still keep their pattern from view to view.
// Pixels whose average is near black become entry 0. Returns the palette
// indices, top row first.
std::vector<std::uint8_t> ditherToFramePalette(const QImage &rendering, int factor);
