#pragma once

#include <QImage>
#include <QString>

#include <array>
#include <cstdint>

// The 24 views of the turn, decoded from the frame files, for telling which
// one a screenshot shows. Comparison is exact: on a 24-bit screen the
// palette colours come through unchanged.
class FrameSet
{
public:
    static constexpr int Count = 24;
    static constexpr int Width = 400;
    static constexpr int Height = 300;

    // Loads frame01.bmp ... frame24.bmp from directory. Throws
    // std::runtime_error if one is missing, of another size, or two are alike.
    explicit FrameSet(const QString &directory);

    // The frame (1 to 24) whose pixels the top-left 400 x 300 of image match
    // exactly, or 0 if none does.
    int identify(const QImage &image) const;

    const QImage &frame(int number) const { return frames[std::size_t(number - 1)]; }

    // The number of views from one frame to another going forwards, 0 to 23.
    static int stepsForward(int from, int to) { return ((to - from) % Count + Count) % Count; }
    // The frame one step forwards (+1) or backwards (-1) from number.
    static int neighbour(int number, int step) { return (number - 1 + step + Count) % Count + 1; }

private:
    static std::uint64_t fingerprint(const QImage &image);

    std::array<QImage, Count> frames;
    std::array<std::uint64_t, Count> fingerprints {};
};
