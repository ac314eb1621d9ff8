#include "platform/PictureLoader.h"

#include <QGuiApplication>
#include <QImageIOHandler>
#include <QImageReader>
#include <QScreen>

namespace {
// Big enough for a 48-megapixel photo read in full, small enough to refuse a
// header that claims an absurd size.
constexpr int AllocationLimitMB = 512;
}

PictureLoader::PictureLoader(QSize maxSize) : m_maxSize(maxSize)
{
    QImageReader::setAllocationLimit(AllocationLimitMB);
}

QSize PictureLoader::screenBound()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QSize();
    return (QSizeF(screen->size()) * screen->devicePixelRatio()).toSize();
}

QSize PictureLoader::decodeSize(QSize fullSize, bool rotatedQuarter) const
{
    if (!fullSize.isValid() || fullSize.isEmpty() || !m_maxSize.isValid() || m_maxSize.isEmpty())
        return fullSize;
    // The bound applies to the picture as shown, the scaled size to the
    // picture as stored in the file, before the rotation.
    const QSize bound = rotatedQuarter ? m_maxSize.transposed() : m_maxSize;
    if (fullSize.width() <= bound.width() && fullSize.height() <= bound.height())
        return fullSize;
    return fullSize.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

Picture PictureLoader::load(const QString &path) const
{
    if (path.isEmpty())
        return {};

    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);

    const QSize fullSize = reader.size();
    const bool rotatedQuarter = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize target = decodeSize(fullSize, rotatedQuarter);
    if (target.isValid() && target != fullSize)
        reader.setScaledSize(target);

    Picture picture;
    picture.image = reader.read();
    return picture;
}
