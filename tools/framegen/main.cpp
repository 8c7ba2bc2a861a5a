// framegen: turns the renderings view01.png ... view24.png into the frame
// files frame01.bmp ... frame24.bmp.
//
//     framegen <render-dir> <out-dir>

#include "dither.h"
#include "framefiles.h"
#include "rle8.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdio>

namespace {

// Frames 1 to 24 are read as view01.png to view24.png and written as frame01.bmp to frame24.bmp.
constexpr int frameCount = 24;
// Every frame file is 400 x 300; a rendering must be an exact whole multiple of this size, and its
// factor sets the box filter, e.g. 1600 x 1200 gives factor 4 and 16 samples per pixel.
constexpr int frameWidth = 400;
constexpr int frameHeight = 300;

// Prints the message to stderr and returns false, so that makeFrame can return its result
// directly.
bool fail(const QString &message)
{
    std::fprintf(stderr, "framegen: %s\n", qPrintable(message));
    return false;
}

bool makeFrame(const QDir &renderDir, const QDir &outDir, int number)
{
    // The number zero-padded to two digits, e.g. 7 gives "07".
    const QString name = QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
    const QString inPath = renderDir.filePath(QStringLiteral("view%1.png").arg(name));
    const QImage rendering(inPath);
    if (rendering.isNull())
        return fail(QStringLiteral("cannot read %1").arg(inPath));
    // Integer division finds the factor from the width; both sides are then checked exactly, so
    // 1601 x 1200 (factor 4) fails, and so does any width under 400 (factor 0).
    const int factor = rendering.width() / frameWidth;
    if (factor < 1 || rendering.width() != factor * frameWidth
        || rendering.height() != factor * frameHeight)
        return fail(QStringLiteral("%1 is not a multiple of %2 x %3")
                        .arg(inPath)
                        .arg(frameWidth)
                        .arg(frameHeight));

    const auto indices = ditherToFramePalette(rendering, factor);
    const QByteArray file = encodeFrameFile(frameWidth, frameHeight, indices);

    const QString outPath = outDir.filePath(FrameFiles::name(number));
    QFile out(outPath);
    // Truncate makes sure nothing of an older, longer file survives; a short write counts as a
    // failure.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(file) != file.size())
        return fail(QStringLiteral("cannot write %1").arg(outPath));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Wrong usage exits with 2, apart from the 1 that any failure below gives.
    if (argc != 3) {
        std::fprintf(stderr, "usage: framegen <render-dir> <out-dir>\n");
        return 2;
    }
    const QDir renderDir(QString::fromLocal8Bit(argv[1]));
    const QDir outDir(QString::fromLocal8Bit(argv[2]));
    if (!outDir.exists() && !QDir().mkpath(outDir.path()))
        return fail(QStringLiteral("cannot create %1").arg(outDir.path())), 1;
    // Stops at the first frame that fails; frames written before it stay on disk.
    for (int number = 1; number <= frameCount; ++number) {
        if (!makeFrame(renderDir, outDir, number))
            return 1;
    }
    return 0;
}
