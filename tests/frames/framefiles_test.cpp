// The committed frame files, read three ways: field by field and run by run
// here, by Qt's BMP reader and by decodeFrame.

#include "bitmap.h"
#include "framefiles.h"
#include "rle8stream.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

constexpr int frameCount = 24;
constexpr int width = 400;
constexpr int height = 300;
using FrameFiles::pixelOffset;

QString framePath(int number)
{
    return QStringLiteral(KALVORIN_FRAMES_DIR "/") + FrameFiles::name(number);
}

// A missing file gives an empty array, which the size check in SetUp then rejects.
QByteArray readFrame(int number)
{
    QFile file(framePath(number));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QImage readWithQt(const QByteArray &file)
{
    QBuffer buffer;
    buffer.setData(file);
    QImageReader reader(&buffer, "bmp");
    return reader.read();
}

// Reads a little-endian field at a byte offset; the offset plus the field size must lie inside the
// file, which SetUp's size check ensures for all header offsets used here.
template<typename T> T field(const QByteArray &file, qsizetype offset)
{
    return qFromLittleEndian<T>(file.constData() + offset);
}

// Index bits 0-1 pick blue from four levels, bits 2-4 green and bits 5-7 red from eight; each
// entry is stored blue, green, red, then a zero byte. For example, index 37 gives blue 0x55, green
// 0x24, red 0x24.
QByteArray expectedPalette()
{
    constexpr std::array<std::uint8_t, 8> levels
        = { 0x00, 0x24, 0x49, 0x6D, 0x92, 0xB6, 0xDB, 0xFF };
    constexpr std::array<std::uint8_t, 4> blue = { 0x00, 0x55, 0xAA, 0xFF };
    QByteArray palette;
    for (int i = 0; i < 256; ++i) {
        palette.append(char(blue[i & 3]));
        palette.append(char(levels[(i >> 2) & 7]));
        palette.append(char(levels[(i >> 5) & 7]));
        palette.append('\0');
    }
    return palette;
}

class FrameFile : public testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        file = readFrame(GetParam());
        // An ASSERT in SetUp stops the test before any body reads header offsets from a missing or
        // too-short file.
        ASSERT_GT(file.size(), pixelOffset) << qPrintable(framePath(GetParam()));
    }

    QByteArray file;
};

// Requires a 40-byte info header, one plane, 8 bits and compression 1 (RLE8), an image size equal
// to the stream length after pixelOffset, zero resolutions and important colours, 256 colours
// used, and the 1024-byte palette at 54.
TEST_P(FrameFile, HeaderFields)
{
    EXPECT_EQ(file.left(2), "BM");
    EXPECT_EQ(field<quint32>(file, 2), quint32(file.size()));
    EXPECT_EQ(field<quint16>(file, 6), 0);
    EXPECT_EQ(field<quint16>(file, 8), 0);
    EXPECT_EQ(field<quint32>(file, 10), quint32(pixelOffset));
    EXPECT_EQ(field<quint32>(file, 14), 40u);
    EXPECT_EQ(field<qint32>(file, 18), width);
    EXPECT_EQ(field<qint32>(file, 22), height);
    EXPECT_EQ(field<quint16>(file, 26), 1);
    EXPECT_EQ(field<quint16>(file, 28), 8);
    EXPECT_EQ(field<quint32>(file, 30), 1u);
    EXPECT_EQ(field<quint32>(file, 34), quint32(file.size() - pixelOffset));
    EXPECT_EQ(field<quint32>(file, 38), 0u);
    EXPECT_EQ(field<quint32>(file, 42), 0u);
    EXPECT_EQ(field<quint32>(file, 46), 256u);
    EXPECT_EQ(field<quint32>(file, 50), 0u);
    EXPECT_EQ(file.mid(54, 1024), expectedPalette());
}

TEST_P(FrameFile, StreamKeepsEveryRule)
{
    const Rle8Stream stream
        = readRle8Stream(QByteArrayView(file).sliced(pixelOffset), width, height);
    EXPECT_EQ(stream.error, "");
    EXPECT_EQ(stream.rows.size(), std::size_t(height));
    // Besides the parse, the file must end exactly with the end-of-bitmap escape.
    EXPECT_EQ(file.right(2), QByteArray("\0\1", 2));
}

TEST_P(FrameFile, DecodersAgreeWithTheStream)
{
    const QImage ours = decodeFrame(file);
    const QImage qt = readWithQt(file);
    ASSERT_EQ(ours.size(), QSize(width, height));
    ASSERT_EQ(qt.size(), QSize(width, height));
    EXPECT_EQ(ours.format(), QImage::Format_RGB32);
    // Qt's image is converted so that the comparison is not failed by a format difference alone.
    EXPECT_TRUE(ours == qt.convertToFormat(QImage::Format_RGB32));

    const Rle8Stream stream
        = readRle8Stream(QByteArrayView(file).sliced(pixelOffset), width, height);
    ASSERT_EQ(stream.error, "");
    const QByteArray palette = file.mid(54, 1024);
    int mismatches = 0;
    for (int y = 0; y < height; ++y) {
        // Stream rows start at the bottom, so image row y is stream row height - 1 - y.
        const auto &row = stream.rows[height - 1 - y];
        for (int x = 0; x < width; ++x) {
            const int i = row[x] * 4;
            // Palette entries are stored blue, green, red, so they are reversed into qRgb.
            const QRgb wanted
                = qRgb(uchar(palette[i + 2]), uchar(palette[i + 1]), uchar(palette[i]));
            mismatches += ours.pixel(x, y) != wanted;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_P(FrameFile, ContentFigures)
{
    const QImage image = decodeFrame(file);
    ASSERT_FALSE(image.isNull());
    const QRgb black = qRgb(0, 0, 0);
    int blackPixels = 0;
    bool leftColumnsBlack = true;
    bool rightEdgeReached = false;
    // Every row must be black in its first four columns, at least one row must be non-black in the
    // last column, and black must cover 34 to 54 percent of the frame.
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            blackPixels += line[x] == black;
        for (int x = 0; x < 4; ++x)
            leftColumnsBlack = leftColumnsBlack && line[x] == black;
        rightEdgeReached = rightEdgeReached || line[width - 1] != black;
    }
    const double share = 100.0 * blackPixels / (width * height);
    EXPECT_TRUE(leftColumnsBlack);
    EXPECT_TRUE(rightEdgeReached);
    EXPECT_GE(share, 34.0);
    EXPECT_LE(share, 54.0);
}

INSTANTIATE_TEST_SUITE_P(AllFrames, FrameFile, testing::Range(1, frameCount + 1),
    [](const testing::TestParamInfo<int> &info) { return "frame" + std::to_string(info.param); });

TEST(FrameSet, PalettesAreIdentical)
{
    // Every frame must carry byte for byte the same 1024-byte palette as frame 1.
    const QByteArray first = readFrame(1).mid(54, 1024);
    ASSERT_EQ(first.size(), 1024);
    for (int number = 2; number <= frameCount; ++number)
        EXPECT_EQ(readFrame(number).mid(54, 1024), first) << "frame " << number;
}

// Each view is closest to one of its two neighbours in the turn, frame 24
// being followed by frame 1.
TEST(FrameSet, EachViewIsClosestToANeighbour)
{
    std::array<QImage, frameCount> views;
    for (int i = 0; i < frameCount; ++i) {
        // Read with Qt's reader, so this check does not depend on decodeFrame.
        views[i] = readWithQt(readFrame(i + 1)).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(views[i].size(), QSize(width, height)) << "frame " << i + 1;
    }
    // A symmetric table of differing-pixel counts for every pair of frames; the diagonal stays
    // zero and is never used.
    std::array<std::array<int, frameCount>, frameCount> differing {};
    for (int a = 0; a < frameCount; ++a) {
        for (int b = a + 1; b < frameCount; ++b) {
            int count = 0;
            for (int y = 0; y < height; ++y) {
                const auto *la = reinterpret_cast<const QRgb *>(views[a].constScanLine(y));
                const auto *lb = reinterpret_cast<const QRgb *>(views[b].constScanLine(y));
                for (int x = 0; x < width; ++x)
                    count += la[x] != lb[x];
            }
            differing[a][b] = differing[b][a] = count;
        }
    }
    for (int a = 0; a < frameCount; ++a) {
        // The starting candidate must differ from a. The strict comparison keeps the lower index
        // on ties.
        int closest = a == 0 ? 1 : 0;
        for (int b = 0; b < frameCount; ++b) {
            if (b != a && differing[a][b] < differing[a][closest])
                closest = b;
        }
        // Wraps around the turn, so for frame 1 (a = 0) the previous neighbour is frame 24.
        const int previous = (a + frameCount - 1) % frameCount;
        const int next = (a + 1) % frameCount;
        EXPECT_TRUE(closest == previous || closest == next)
            << "frame " << a + 1 << " is closest to frame " << closest + 1;
    }
}

} // namespace
