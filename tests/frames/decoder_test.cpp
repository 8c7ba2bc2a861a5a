// decodeFrame on hand-made streams, on damaged headers and on damaged copies
// of a real frame file.

#include "bitmap.h"
#include "framefiles.h"
#include "palette.h"
#include "rle8.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// A file of the given size with the frame palette around a hand-made stream.
QByteArray fileWithStream(int width, int height, const QByteArray &stream)
{
    // Builds a genuine frame file from all-zero indices and keeps only what lies before
    // pixelOffset (headers and palette). It then appends the given stream and patches the file
    // size at offset 2 and the image size at 34 to match. For example, the 12-byte goodStream
    // gives a file of pixelOffset + 12 bytes, with 12 at offset 34.
    QByteArray file
        = encodeFrameFile(width, height, std::vector<std::uint8_t>(std::size_t(width) * height))
              .left(FrameFiles::pixelOffset);
    file += stream;
    qToLittleEndian<quint32>(quint32(file.size()), file.data() + 2);
    qToLittleEndian<quint32>(quint32(stream.size()), file.data() + 34);
    return file;
}

// Each int is narrowed to a single byte, so values must lie in 0..255.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// The file is taken by value, so each case gets its own copy with one little-endian field
// overwritten.
template<typename T> QByteArray withField(QByteArray file, qsizetype offset, T value)
{
    qToLittleEndian<T>(value, file.data() + offset);
    return file;
}

// 4 x 2 pixels: bottom row 1 1 2 3, top row 4 4 4 4.
const QByteArray goodStream = bytes({ 2, 1, 1, 2, 1, 3, 0, 0, 4, 4, 0, 1 });

QByteArray goodFile()
{
    return fileWithStream(4, 2, goodStream);
}

// The stream lists the bottom row first, so its second row (4 4 4 4) must appear at image row y =
// 0.
TEST(DecodeFrame, DecodesRowsBottomUpThroughThePalette)
{
    const QImage image = decodeFrame(goodFile());
    ASSERT_EQ(image.size(), QSize(4, 2));
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    const int expected[2][4] = { { 4, 4, 4, 4 }, { 1, 1, 2, 3 } };
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(image.pixel(x, y), FramePalette::colour(expected[y][x])) << x << "," << y;
    }
}

struct AcceptedCase
{
    std::string name;
    QByteArray file;
};

// Other spellings of a complete bitmap that the standard decoding accepts.
TEST(DecodeFrame, AcceptsOtherCompleteSpellings)
{
    // Each of these breaks a rule that readRle8Stream enforces but that is still valid BMP: a
    // trailing end-of-line before end-of-bitmap, an odd absolute run of three with its pad byte,
    // and zeroed image-size and colours-used fields. Acceptance means producing the same image as
    // Qt's reader.
    const std::vector<AcceptedCase> cases = {
        { "EndOfLineBeforeEndOfBitmap",
            fileWithStream(4, 2, bytes({ 4, 9, 0, 0, 4, 9, 0, 0, 0, 1 })) },
        { "OddAbsoluteRunWithPad", fileWithStream(4, 1, bytes({ 0, 3, 9, 9, 9, 0, 1, 9, 0, 1 })) },
        { "ImageSizeZero", withField<quint32>(goodFile(), 34, 0) },
        { "ColoursUsedZero", withField<quint32>(goodFile(), 46, 0) },
    };
    for (const AcceptedCase &c : cases) {
        const QImage ours = decodeFrame(c.file);
        // Qt's BMP reader serves as the reference for what a standard decoding gives.
        const QImage qt = QImage::fromData(c.file, "BMP").convertToFormat(QImage::Format_RGB32);
        EXPECT_FALSE(ours.isNull()) << c.name;
        EXPECT_TRUE(ours == qt) << c.name;
    }
}

struct MalformedCase
{
    std::string name;
    QByteArray file;
};

void PrintTo(const MalformedCase &c, std::ostream *os)
{
    *os << c.name;
}

class Malformed : public testing::TestWithParam<MalformedCase>
{
};

TEST_P(Malformed, GivesANullImage)
{
    // A damaged file must give a null image, never a partial one.
    EXPECT_TRUE(decodeFrame(GetParam().file).isNull());
}

// Offsets follow the BMP headers: 10 is the pixel offset, 14 the info-header size, 18 and 22 the
// width and height, 26 the planes, 28 the bits per pixel, 30 the compression (1 is RLE8), 34 the
// image size and 46 the colours used. Among the cases, 600 bytes ends inside the 1024-byte palette
// at 54. Dropping 3 bytes leaves a lone count byte of 4, and the pair 0,2 is the delta escape.
std::vector<MalformedCase> malformedCases()
{
    const QByteArray good = goodFile();
    return {
        { "Empty", {} },
        { "HeaderOnly", good.left(54) },
        { "TruncatedPalette", good.left(600) },
        { "BadSignature", QByteArray("BN") + good.mid(2) },
        { "InfoHeaderSize12", withField<quint32>(good, 14, 12) },
        { "TwoPlanes", withField<quint16>(good, 26, 2) },
        { "TwentyFourBits", withField<quint16>(good, 28, 24) },
        { "Uncompressed", withField<quint32>(good, 30, 0) },
        { "Rle4", withField<quint32>(good, 30, 2) },
        { "ZeroWidth", withField<qint32>(good, 18, 0) },
        { "HugeWidth", withField<qint32>(good, 18, 1 << 30) },
        { "TopDown", withField<qint32>(good, 22, -2) },
        { "TooManyColours", withField<quint32>(good, 46, 257) },
        { "PixelsInsidePalette", withField<quint32>(good, 10, 500) },
        { "PixelsPastEnd", withField<quint32>(good, 10, quint32(good.size() + 1)) },
        { "ImageSizePastEnd", withField<quint32>(good, 34, quint32(goodStream.size() + 1)) },
        { "NoEndOfBitmap", good.left(good.size() - 2) },
        { "EndsInsideARun", good.left(good.size() - 3) },
        { "EncodedRunOverflowsRow", fileWithStream(4, 1, bytes({ 5, 1, 0, 1 })) },
        { "AbsoluteRunOverflowsRow",
            fileWithStream(4, 1, bytes({ 0, 6, 1, 2, 3, 4, 5, 6, 0, 1 })) },
        { "AbsoluteRunPastEnd", fileWithStream(4, 1, bytes({ 0, 4, 1, 2 })) },
        { "ShortRow", fileWithStream(4, 2, bytes({ 3, 1, 0, 0, 4, 1, 0, 1 })) },
        { "ShortLastRow", fileWithStream(4, 2, bytes({ 4, 1, 0, 0, 3, 1, 0, 1 })) },
        { "EndOfBitmapTooEarly", fileWithStream(4, 2, bytes({ 4, 1, 0, 1 })) },
        { "RowsPastTheTop", fileWithStream(4, 1, bytes({ 4, 1, 0, 0, 4, 1, 0, 1 })) },
        { "Delta", fileWithStream(4, 2, bytes({ 2, 1, 0, 2, 2, 0, 0, 0, 4, 1, 0, 1 })) },
    };
}

INSTANTIATE_TEST_SUITE_P(Files, Malformed, testing::ValuesIn(malformedCases()),
    [](const testing::TestParamInfo<MalformedCase> &info) { return info.param.name; });

// Damaged copies of a real frame: every result is either a null image or a
// complete 400 x 300 one, and nothing reads or writes out of bounds (run this
// under the sanitizers).
TEST(DecodeFrame, SurvivesDamagedFrames)
{
    QFile source(QStringLiteral(KALVORIN_FRAMES_DIR "/") + FrameFiles::name(1));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray frame = source.readAll();
    ASSERT_FALSE(decodeFrame(frame).isNull());

    auto check = [](const QByteArray &file) {
        const QImage image = decodeFrame(file);
        return image.isNull() || image.size() == QSize(400, 300);
    };
    int bad = 0;
    int decodedTruncations = 0;
    // Every length up to 1200 (headers, palette and the start of the stream), then every 97th.
    // None may decode, because end-of-bitmap is the last two bytes and the full length is never
    // reached.
    for (qsizetype length = 0; length < frame.size(); length += length < 1200 ? 1 : 97) {
        const QImage image = decodeFrame(frame.left(length));
        decodedTruncations += !image.isNull();
        bad += !check(frame.left(length));
    }
    EXPECT_EQ(decodedTruncations, 0);

    // A fixed seed repeats the same damage on every run, so any failure can be reproduced.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<qsizetype> anyByte(0, frame.size() - 1);
    std::uniform_int_distribution<int> anyValue(0, 255);
    for (int round = 0; round < 3000; ++round) {
        QByteArray damaged = frame;
        // Cycles through 1 to 4 replaced bytes per copy; a replacement may happen to equal the
        // original byte.
        const int flips = 1 + round % 4;
        for (int i = 0; i < flips; ++i)
            damaged[anyByte(random)] = char(anyValue(random));
        bad += !check(damaged);
    }
    EXPECT_EQ(bad, 0);
}

} // namespace
