// The run-length encoder of the frame pipeline, on small rows that show its
// hard cases, checked against the rules and decoded back by decodeFrame and
// by Qt's BMP reader.

#include "bitmap.h"
#include "palette.h"
#include "rle8.h"
#include "rle8stream.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Row = std::vector<std::uint8_t>;

Row repeat(int count, std::uint8_t index)
{
    return Row(std::size_t(count), index);
}

// Steps by 37 modulo 256, so neighbouring values always differ and the row has no runs at all;
// values may recur only after 256 entries.
Row distinct(int count, int start = 1)
{
    Row row;
    for (int i = 0; i < count; ++i)
        row.push_back(std::uint8_t((start + i * 37) % 256));
    return row;
}

Row join(std::initializer_list<Row> parts)
{
    Row row;
    for (const Row &part : parts)
        row.insert(row.end(), part.begin(), part.end());
    return row;
}

struct EncoderCase
{
    std::string name;
    Row row;
    Row expected; // the exact encoding, where it is worth pinning down
};

void PrintTo(const EncoderCase &c, std::ostream *os)
{
    *os << c.name;
}

// The pinned encodings show the encoder's choices. A run is split at 255 (600 = 255 + 255 + 90,
// 400 = 255 + 145). Fewer than four unrepeated pixels become one-pixel encoded pairs. An odd
// literal gives an even absolute run plus a final pair (7 = 6 + 1). An empty expected row means
// that only the rules and the round trip are checked, as for literals around the 160-pixel limit.
std::vector<EncoderCase> encoderCases()
{
    return {
        { "OnePixel", { 7 }, { 1, 7 } },
        { "TwoDistinct", { 1, 2 }, { 1, 1, 1, 2 } },
        { "ThreeDistinct", { 1, 2, 3 }, { 1, 1, 1, 2, 1, 3 } },
        { "PairThenSingle", { 5, 5, 6 }, { 2, 5, 1, 6 } },
        { "FourDistinct", { 1, 2, 3, 4 }, { 0, 4, 1, 2, 3, 4 } },
        { "FiveDistinct", { 1, 2, 3, 4, 5 }, { 0, 4, 1, 2, 3, 4, 1, 5 } },
        { "LiteralOfOneBetweenRuns", { 4, 4, 4, 4, 8, 4, 4, 4 }, { 4, 4, 1, 8, 3, 4 } },
        { "LiteralOfTwoBetweenRuns", { 4, 4, 4, 1, 2, 4, 4, 4 }, { 3, 4, 1, 1, 1, 2, 3, 4 } },
        { "LiteralOfThreeBetweenRuns", { 4, 4, 4, 1, 2, 3, 4, 4, 4 },
            { 3, 4, 1, 1, 1, 2, 1, 3, 3, 4 } },
        { "OddLiteralBetweenRuns", join({ repeat(3, 9), { 1, 2, 3, 4, 5, 6, 7 }, repeat(3, 9) }),
            { 3, 9, 0, 6, 1, 2, 3, 4, 5, 6, 1, 7, 3, 9 } },
        { "PairsInsideALiteral", { 1, 1, 2, 2, 3, 3 }, { 0, 6, 1, 1, 2, 2, 3, 3 } },
        { "RunOf255", repeat(255, 3), { 255, 3 } },
        { "RunOf256", repeat(256, 3), { 255, 3, 1, 3 } },
        { "RunOf600", repeat(600, 200), { 255, 200, 255, 200, 90, 200 } },
        { "SingleColourRow", repeat(400, 0), { 255, 0, 145, 0 } },
        { "NoRepeatsAtAll", distinct(400), {} },
        { "LiteralOf161", distinct(161), {} },
        { "LiteralOf162", distinct(162), {} },
        { "LiteralOf163", distinct(163), {} },
        { "LiteralOf321", distinct(321), {} },
        { "LongRunsAndLiterals",
            join({ distinct(5), repeat(300, 28), distinct(170, 3), repeat(2, 81), repeat(4, 224) }),
            {} },
    };
}

class Encoder : public testing::TestWithParam<EncoderCase>
{
};

TEST_P(Encoder, KeepsTheRulesAndDecodesBack)
{
    const EncoderCase &c = GetParam();
    const int width = int(c.row.size());
    const QByteArray encoded = encodeRle8Row(c.row);
    if (!c.expected.empty()) {
        EXPECT_EQ(Row(encoded.begin(), encoded.end()), c.expected);
    }

    // encodeRle8Row gives only the row's codes, so an end-of-bitmap (0,1) is appended to form a
    // whole one-row stream for the rule check.
    const Rle8Stream stream = readRle8Stream(encoded + QByteArray("\0\1", 2), width, 1);
    ASSERT_EQ(stream.error, "");
    EXPECT_EQ(stream.rows[0], c.row);

    // Two rows, the second reversed, so that row order counts too.
    const Row reversed(c.row.rbegin(), c.row.rend());
    const Row indices = join({ c.row, reversed });
    // Indices are given top row first, matching the check below, which compares index y * width +
    // x with image row y.
    const QByteArray file = encodeFrameFile(width, 2, indices);
    const QImage ours = decodeFrame(file);
    const QImage qt = QImage::fromData(file, "BMP").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(ours.size(), QSize(width, 2));
    ASSERT_EQ(qt.size(), QSize(width, 2));
    // Mismatches from both decoders are summed rather than asserted per pixel, so a bad case
    // reports one number instead of thousands of failures.
    int wrong = 0;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb wanted = FramePalette::colour(indices[std::size_t(y) * width + x]);
            wrong += ours.pixel(x, y) != wanted;
            wrong += qt.pixel(x, y) != wanted;
        }
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, Encoder, testing::ValuesIn(encoderCases()),
    [](const testing::TestParamInfo<EncoderCase> &info) { return info.param.name; });

} // namespace
