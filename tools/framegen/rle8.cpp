/*
 * Encodes the dithered palette indices as an 8-bit run-length bitmap file. encodeRle8Row sends
 * each run of at least three equal pixels as encoded (count, index) pairs and passes the stretches
 * between such runs to appendLiteral, which packs them into even absolute runs or, when too short,
 * into encoded runs. encodeFrameFile writes the headers and palette, then emits rows from the
 * bottom up, each followed by an end-of-line escape except the last, which gets end of bitmap, and
 * patches in the sizes last.
 */
#include "rle8.h"

#include "framefiles.h"
#include "palette.h"

#include <QtEndian>

#include <algorithm>

namespace {

// Absolute counts 0, 1 and 2 are taken by the end-of-line, end-of-bitmap and delta escapes, and
// absolute runs are kept even, so 4 is the shortest allowed.
constexpr int minAbsolute = 4;
constexpr int maxAbsolute = 160;
// An encoded count is a single byte.
constexpr int maxEncoded = 255;
// A run of this many equal pixels is cheaper as an encoded run than inside an
// absolute run.
constexpr int minEncodedRun = 3;

// Counts over 255 are split, e.g. 400 becomes 255 then 145.
void appendEncoded(QByteArray &out, int count, std::uint8_t index)
{
    while (count > 0) {
        const int n = std::min(count, maxEncoded);
        out.append(char(n));
        out.append(char(index));
        count -= n;
    }
}

// Pixels that are not worth an encoded run of their own.
void appendLiteral(QByteArray &out, std::span<const std::uint8_t> pixels)
{
    std::size_t pos = 0;
    std::size_t left = pixels.size();
    // An odd stretch leaves its last pixel to an encoded run.
    const bool odd = left % 2 != 0;
    if (odd)
        --left;
    // Stretches of 0 to 3 pixels are sent as encoded runs, e.g. A A B becomes (2, A) (1, B).
    if (left < minAbsolute) {
        for (std::size_t i = 0; i < pixels.size();) {
            std::size_t end = i + 1;
            while (end < pixels.size() && pixels[end] == pixels[i])
                ++end;
            appendEncoded(out, int(end - i), pixels[i]);
            i = end;
        }
        return;
    }
    while (left > 0) {
        // Both left and 160 are even, so every absolute run is even and needs no pad byte to reach
        // a word boundary.
        std::size_t n = std::min<std::size_t>(left, maxAbsolute);
        // Never leave a remainder too short for an absolute run.
        if (left > n && left - n < minAbsolute)
            n = left - minAbsolute;
        out.append(char(0));
        out.append(char(n));
        out.append(reinterpret_cast<const char *>(pixels.data() + pos), qsizetype(n));
        pos += n;
        left -= n;
    }
    if (odd)
        appendEncoded(out, 1, pixels[pos]);
}

// Writes into bytes that already exist; the header was allocated at full size up front.
template<typename T> void put(QByteArray &out, qsizetype offset, T value)
{
    qToLittleEndian(value, out.data() + offset);
}

} // namespace

// An empty row gives no bytes. E.g. A A B B B B C gives (2, A) (4, B) (1, C): the pair of As is
// shorter than a run and goes to appendLiteral.
QByteArray encodeRle8Row(std::span<const std::uint8_t> row)
{
    QByteArray out;
    std::size_t literalStart = 0;
    std::size_t i = 0;
    while (i < row.size()) {
        std::size_t end = i + 1;
        while (end < row.size() && row[end] == row[i])
            ++end;
        if (end - i >= minEncodedRun) {
            appendLiteral(out, row.subspan(literalStart, i - literalStart));
            appendEncoded(out, int(end - i), row[i]);
            literalStart = end;
        }
        i = end;
    }
    appendLiteral(out, row.subspan(literalStart));
    return out;
}

QByteArray encodeFrameFile(int width, int height, std::span<const std::uint8_t> indices)
{
    using FrameFiles::pixelOffset;
    // Zero-filled, so fields not set below stay zero.
    QByteArray file(pixelOffset, '\0');
    file[0] = 'B';
    file[1] = 'M';
    // Offsets 10 to 46: pixel offset, info header size 40, width, positive height (bottom-up
    // rows), 1 plane, 8 bits, compression 1 (RLE8), 256 colours used.
    put<quint32>(file, 10, pixelOffset);
    put<quint32>(file, 14, 40);
    put<qint32>(file, 18, width);
    put<qint32>(file, 22, height);
    put<quint16>(file, 26, 1);
    put<quint16>(file, 28, 8);
    put<quint32>(file, 30, 1);
    put<quint32>(file, 46, 256);
    for (int i = 0; i < 256; ++i) {
        // Palette entries are stored blue, green, red, with the fourth byte left zero.
        const QRgb c = FramePalette::colour(i);
        file[54 + 4 * i] = char(qBlue(c));
        file[55 + 4 * i] = char(qGreen(c));
        file[56 + 4 * i] = char(qRed(c));
    }
    // `indices` must hold at least width * height entries; the bottom row goes first.
    for (int y = height - 1; y >= 0; --y) {
        file += encodeRle8Row(indices.subspan(std::size_t(y) * width, width));
        file.append(char(0));
        file.append(char(y == 0 ? 1 : 0));
    }
    // The sizes are known only once the stream is complete.
    put<quint32>(file, 2, quint32(file.size()));
    put<quint32>(file, 34, quint32(file.size() - pixelOffset));
    return file;
}
