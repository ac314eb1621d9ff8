#include "platform/PictureLoader.h"

#include "platform/RegularFile.h"

#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>

#include <algorithm>

#include <unistd.h>

namespace {
// No camera makes more; a header claiming more is a decompression bomb,
// refused before any decoding starts.
constexpr qint64 MaxClaimedPixels = 250'000'000;
} // namespace

PictureLoader::PictureLoader(QSize maxSize, QSize previewSize, qreal previewPixelRatio)
    : m_maxSize(maxSize), m_previewSize(previewSize), m_previewPixelRatio(previewPixelRatio)
{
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

QSize PictureLoader::jpegDecodeSize(QSize fullSize, QSize wanted)
{
    if (fullSize.isEmpty() || wanted.isEmpty() || wanted == fullSize)
        return wanted;
    const double scale = std::max(double(wanted.width()) / fullSize.width(),
                                  double(wanted.height()) / fullSize.height());
    // Any other size is decoded at the next larger eighth into a buffer of
    // its own and scaled down from there: slower, and with many decodes at
    // once, that buffer is much of the memory in use.
    for (int eighths = 1; eighths < 8; ++eighths) {
        const bool exact = fullSize.width() * eighths % 8 == 0
                           && fullSize.height() * eighths % 8 == 0;
        const double ratio = eighths / 8.0 / scale;
        if (exact && ratio >= 15.0 / 16 && ratio <= 17.0 / 16)
            return fullSize * eighths / 8;
    }
    return wanted;
}

Picture PictureLoader::load(const QString &path) const
{
    if (path.isEmpty())
        return {};

    // A FIFO, socket or device named by a profile or typed into the dialog
    // is refused, never read.
    const int fd = openRegularFileForReading(path);
    if (fd < 0)
        return {};
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    QImageReader reader(&file);
    reader.setAutoTransform(true);

    const QSize fullSize = reader.size();
    if (fullSize.isValid() && qint64(fullSize.width()) * fullSize.height() > MaxClaimedPixels)
        return {};
    const bool rotatedQuarter = reader.transformation() & QImageIOHandler::TransformationRotate90;
    QSize target = decodeSize(fullSize, rotatedQuarter);
    if (reader.format() == "jpeg")
        target = jpegDecodeSize(fullSize, target);
    if (target.isValid() && target != fullSize)
        reader.setScaledSize(target);

    Picture picture;
    picture.image = reader.read();
    if (!picture.image.isNull() && m_previewSize.isValid() && !m_previewSize.isEmpty()) {
        picture.preview = picture.image.scaled(m_previewSize, Qt::IgnoreAspectRatio,
                                               Qt::SmoothTransformation);
        picture.preview.setDevicePixelRatio(m_previewPixelRatio);
    }
    return picture;
}
