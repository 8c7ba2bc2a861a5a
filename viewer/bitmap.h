#pragma once

#include <QByteArrayView>
#include <QImage>

// Decodes one frame file: an 8-bit run-length-encoded (RLE8) bitmap, rows
// stored bottom-up, colours from the file's own palette. Every row must be
// filled exactly; delta escapes are not accepted. Returns an RGB32 image, or
// a null image for any malformed file.
QImage decodeFrame(QByteArrayView file);
