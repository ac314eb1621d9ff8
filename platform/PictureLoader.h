#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// A displayable picture. Copies share one decoded image (QImage is
// implicitly shared), so a slot and the views that show it hold the same
// picture object, never a second decode.
struct Picture
{
    QImage image;
    // The same picture scaled once, where it was decoded, for the small
    // views; null when the loader was given no preview size.
    QImage preview;

    bool isNull() const { return image.isNull(); }
};

// Makes pictures from files. The format is taken from the file's content,
// the EXIF orientation is applied, and pictures are decoded no larger than
// fits maxSize (device pixels; a JPEG at most a sixteenth more, see
// jpegDecodeSize), which lets JPEG decode at a fraction of its size.
// With a preview size, each picture also carries a preview of exactly that
// size (device pixels, at previewPixelRatio), stretched as the views stretch.
// The decoders' memory limits are the process's (configureImageDecoding).
class PictureLoader
{
public:
    explicit PictureLoader(QSize maxSize = QSize(), QSize previewSize = QSize(),
                           qreal previewPixelRatio = 1.0);

    QSize maxSize() const { return m_maxSize; }

    // The empty picture for an empty name, and for a file that does not
    // decode.
    Picture load(const QString &path) const;

    // The size to decode an image of fullSize at (before any EXIF rotation),
    // given whether that rotation turns it by 90 or 270 degrees.
    QSize decodeSize(QSize fullSize, bool rotatedQuarter) const;

    // The size to decode a JPEG of fullSize at, given the size wanted: an
    // eighth of the full size within a sixteenth of what is wanted, where
    // there is one, since the decoder makes eighths without a second pass.
    static QSize jpegDecodeSize(QSize fullSize, QSize wanted);

private:
    QSize m_maxSize;
    QSize m_previewSize;
    qreal m_previewPixelRatio;
};
