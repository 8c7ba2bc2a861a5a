#pragma once

#include <QRgb>

#include <array>

// The frame palette: the 3-3-2 colour cube, index bits RRRGGGBB.
namespace FramePalette {

inline constexpr std::array<int, 8> levels = { 0x00, 0x24, 0x49, 0x6D, 0x92, 0xB6, 0xDB, 0xFF };
inline constexpr std::array<int, 4> blueLevels = { 0x00, 0x55, 0xAA, 0xFF };

constexpr QRgb colour(int index)
{
    return qRgb(levels[(index >> 5) & 7], levels[(index >> 2) & 7], blueLevels[index & 3]);
}

} // namespace FramePalette
