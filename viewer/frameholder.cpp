#include "frameholder.h"

#include "bitmap.h"

#include <QResource>

void FrameHolder::setSource(const QString &source)
{
    resourcePath = source;
    // The frames are stored uncompressed, so this reads them in place.
    const QByteArray file = QResource(source).uncompressedData();
    frame = QPixmap::fromImage(decodeFrame(file), Qt::NoFormatConversion);
}
