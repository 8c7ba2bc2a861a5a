#pragma once

#include <QByteArray>

#include <cstdint>
#include <span>

// Run-length encoding of one row of palette indices, without the escape that
// ends the row. Absolute runs are even and 4 to 160 pixels long, encoded runs
// 1 to 255 pixels; a stretch too short or too odd for an absolute run is sent
// as encoded runs.
QByteArray encodeRle8Row(std::span<const std::uint8_t> row);

// A complete 8-bit RLE8 bitmap file with the frame palette. `indices` holds
// height rows of width palette indices, top row first.
QByteArray encodeFrameFile(int width, int height, std::span<const std::uint8_t> indices);
