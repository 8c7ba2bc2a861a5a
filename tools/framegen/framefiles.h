#pragma once

#include <QString>

// The frame set on disk: frame01.bmp ... frame24.bmp, each an RLE8 bitmap with
// the full frame palette.
namespace FrameFiles {

// The pixel data follows the file header, the info header and 256 colours.
inline constexpr qsizetype pixelOffset = 14 + 40 + 256 * 4;

// The file name of frame number (1 to 24).
inline QString name(int number)
{
    return QStringLiteral("frame%1.bmp").arg(number, 2, 10, QLatin1Char('0'));
}

} // namespace FrameFiles
