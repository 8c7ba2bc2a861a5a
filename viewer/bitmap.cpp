/*
 * Checks an RLE8 bitmap's header fields and palette, finds where the pixel stream ends, then walks
 * its two-byte codes into an image from frameImage. A count above zero paints an encoded run;
 * count 0 is followed by an escape (0 end of line, 1 end of bitmap, 2 delta, which is rejected) or
 * by the length of an absolute run. Stream rows fill the image from its last line upwards. Any
 * inconsistency returns a null image rather than a partial one.
 */
#include "bitmap.h"

#include "framememory.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

constexpr qsizetype fileHeaderSize = 14;
constexpr quint32 infoHeaderSize = 40;
constexpr quint32 compressionRle8 = 1;
// Each side is capped, so width * height * 4 is at most 1 GiB.
constexpr qint32 maxSide = 16384;

// The caller must make sure the bytes at offset lie inside the file.
template<typename T> T field(QByteArrayView file, qsizetype offset)
{
    return qFromLittleEndian<T>(file.data() + offset);
}

} // namespace

QImage decodeFrame(QByteArrayView file)
{
    // 54 bytes cover both headers, so every field read below is in range.
    if (file.size() < fileHeaderSize + infoHeaderSize || file[0] != 'B' || file[1] != 'M')
        return {};
    const auto pixelOffset = field<quint32>(file, 10);
    const auto width = field<qint32>(file, 18);
    const auto height = field<qint32>(file, 22);
    const auto colours = field<quint32>(file, 46);
    // A negative height (top-down rows) is rejected, as is any other header size, bit depth or
    // compression.
    if (field<quint32>(file, 14) != infoHeaderSize || field<quint16>(file, 26) != 1
        || field<quint16>(file, 28) != 8 || field<quint32>(file, 30) != compressionRle8
        || width <= 0 || width > maxSide || height <= 0 || height > maxSide || colours > 256)
        return {};
    // A colour count of 0 means the full 256 entries.
    const qsizetype paletteSize = 4 * qsizetype(colours == 0 ? 256 : colours);
    const qsizetype paletteOffset = fileHeaderSize + infoHeaderSize;
    // The palette must end before the pixels start, e.g. 256 colours need an offset of at least 54
    // + 1024 = 1078.
    if (pixelOffset < paletteOffset + paletteSize || pixelOffset > quint32(file.size()))
        return {};

    // Indices past the palette are black.
    std::array<QRgb, 256> palette;
    palette.fill(qRgb(0, 0, 0));
    for (qsizetype i = 0; i < paletteSize / 4; ++i) {
        const auto *entry = reinterpret_cast<const uchar *>(file.data() + paletteOffset + 4 * i);
        palette[i] = qRgb(entry[2], entry[1], entry[0]);
    }

    // The image size field may be 0; the stream then runs to the end of file.
    const auto imageSize = field<quint32>(file, 34);
    qsizetype end = file.size();
    if (imageSize != 0) {
        // Compared in 64 bits against the bytes after the pixel offset, so that `end` cannot pass
        // the end of the file.
        if (imageSize > quint64(file.size() - pixelOffset))
            return {};
        end = pixelOffset + qsizetype(imageSize);
    }
    const auto *in = reinterpret_cast<const uchar *>(file.data());
    qsizetype pos = pixelOffset;

    QImage image = frameImage(width, height);
    if (image.isNull())
        return {};
    uchar *const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();

    int row = 0; // counted from the bottom
    int x = 0;
    // The first row of the stream is the image's bottom line.
    QRgb *line = reinterpret_cast<QRgb *>(bits + (height - 1) * stride);
    while (true) {
        // Every step reads a pair; a stream that runs out before end of bitmap is rejected.
        if (end - pos < 2)
            return {};
        const int count = in[pos];
        const int code = in[pos + 1];
        pos += 2;
        if (count > 0) {
            // A run must fit in the rest of the row, and no run may follow the last row.
            if (count > width - x || row >= height)
                return {};
            // A code is at most 255, so it always indexes the 256-entry palette.
            std::fill_n(line + x, count, palette[code]);
            x += count;
        } else if (code == 0 || code == 1) {
            // End of line or end of bitmap: the row must be full. A last row
            // may also end with end of line before the end of bitmap.
            if (row < height) {
                // A row left short is rejected.
                if (x != width)
                    return {};
                ++row;
                x = 0;
                if (row < height)
                    line = reinterpret_cast<QRgb *>(bits + (height - 1 - row) * stride);
            } else if (code == 0) {
                // A second end of line after the last row is rejected.
                return {};
            }
            if (code == 1)
                return row == height ? image : QImage();
        } else if (code == 2) {
            return {}; // delta
        } else {
            // Absolute runs occupy an even number of bytes, e.g. code 5 consumes 6.
            const qsizetype padded = code + (code & 1);
            if (code > width - x || row >= height || end - pos < padded)
                return {};
            for (int i = 0; i < code; ++i)
                line[x + i] = palette[in[pos + i]];
            x += code;
            pos += padded;
        }
    }
}
