#include "frameholder.h"

#include "bitmap.h"

#include <QResource>

void FrameHolder::setSource(const QString &source)
{
    m_source = source;
    // The frames are stored uncompressed, so this reads them in place.
    const QByteArray file = QResource(source).uncompressedData();
    m_picture = QPixmap::fromImage(decodeFrame(file), Qt::NoFormatConversion);
}
