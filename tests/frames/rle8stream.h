#pragma once

#include <QByteArrayView>

#include <cstdint>
#include <string>
#include <vector>

// A strict reading of an RLE8 pixel stream by the house rules for frame
// files: every row exactly `width` pixels, each row but the last ended by
// 00 00, the last by 00 01 as the stream's final two bytes, no delta escape,
// absolute runs even and 4 to 160 pixels long.
struct Rle8Stream
{
    std::string error; // empty when every rule holds
    std::vector<std::vector<std::uint8_t>> rows; // palette indices, bottom row first
    int absoluteRuns = 0;
    int encodedRuns = 0;
};

Rle8Stream readRle8Stream(QByteArrayView stream, int width, int height);
