/*
 * Loads the 24 frame bitmaps from one directory as 32-bit RGB images and keeps a 64-bit hash
 * beside each one. The constructor refuses a frame of the wrong size and any two identical frames.
 * identify crops a screenshot to the frame size and hashes it. It then compares pixels only
 * against frames whose hash matches.
 */
#include "frameset.h"

#include "framefiles.h"

#include <QDir>

#include <stdexcept>

namespace {

QImage topLeft(const QImage &image)
{
    // Converting to RGB32 turns each scan line into an array of QRgb, which is how fingerprint
    // reads it.
    return image.copy(0, 0, FrameSet::Width, FrameSet::Height)
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace

FrameSet::FrameSet(const QString &directory)
{
    for (int number = 1; number <= Count; ++number) {
        const QString path = QDir(directory).filePath(FrameFiles::name(number));
        QImage image(path, "BMP");
        if (image.size() != QSize(Width, Height))
            throw std::runtime_error("cannot read a 400 x 300 frame from " + path.toStdString());
        frames[std::size_t(number - 1)] = image.convertToFormat(QImage::Format_RGB32);
        fingerprints[std::size_t(number - 1)] = fingerprint(frames[std::size_t(number - 1)]);
    }
    for (int a = 1; a <= Count; ++a) {
        for (int b = a + 1; b <= Count; ++b) {
            // If two frames were alike, identify would always answer the lower number of the two.
            if (frame(a) == frame(b))
                throw std::runtime_error("frames " + std::to_string(a) + " and " + std::to_string(b)
                    + " are alike: views cannot be told apart");
        }
    }
}

std::uint64_t FrameSet::fingerprint(const QImage &image)
{
    // FNV-1a over the colours, alpha bits ignored.
    std::uint64_t hash = 14695981039346656037ull;
    for (int y = 0; y < Height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < Width; ++x) {
            hash ^= line[x] & 0xFFFFFFu;
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

int FrameSet::identify(const QImage &image) const
{
    // A smaller grab cannot hold a whole frame, so it counts as showing none.
    if (image.width() < Width || image.height() < Height)
        return 0;
    const QImage shown = topLeft(image);
    const std::uint64_t print = fingerprint(shown);
    for (int number = 1; number <= Count; ++number) {
        // The hash only narrows the search, and the full pixel comparison rules out a collision.
        if (fingerprints[std::size_t(number - 1)] == print && frame(number) == shown)
            return number;
    }
    return 0;
}
