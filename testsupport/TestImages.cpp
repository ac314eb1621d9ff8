/*
 * Paints solid-colour pictures with QImage and encodes them to a file or to memory. The two
 * oversized-header builders start from a real 16 x 16 encoding and overwrite only its size fields,
 * so the pixel data stays tiny. The EXIF helper splices a hand-built segment into a JPEG it is
 * given.
 */
#include "testsupport/TestImages.h"

#include <QBuffer>
#include <QImage>

bool writeTestImage(const QString &path, const QColor &colour, QSize size, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, format);
}

QByteArray testImageBytes(const QColor &colour, QSize size, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return bytes;
}

QByteArray jpegClaimingGiganticSize()
{
    QByteArray bytes = testImageBytes(Qt::red, QSize(16, 16), "JPG");
    const qsizetype sof = bytes.indexOf(QByteArray("\xff\xc0", 2));
    // After the two marker bytes come a two-byte length and one precision byte, so height sits at
    // +5 and width at +7, both big-endian: 65000 is stored as fd e8.
    for (qsizetype at : {sof + 5, sof + 7}) {
        bytes[at] = char(65000 >> 8);
        bytes[at + 1] = char(65000 & 0xff);
    }
    return bytes;
}

QByteArray pngClaimingGiganticSize()
{
    QByteArray bytes = testImageBytes(Qt::red, QSize(16, 16), "PNG");
    const qsizetype ihdr = bytes.indexOf("IHDR");
    // Width and height follow the four-letter chunk type as big-endian 32-bit values; 0x000186a0
    // is 100000.
    for (qsizetype at : {ihdr + 4, ihdr + 8})
        bytes.replace(at, 4, QByteArray("\x00\x01\x86\xa0", 4));
    return bytes;
}

QByteArray withExifOrientation(const QByteArray &jpeg, quint16 orientation)
{
    // Explicit lengths keep the embedded zero bytes, where a plain C string would stop.
    QByteArray tiff("MM\x00\x2a\x00\x00\x00\x08", 8);        // big-endian, IFD at 8
    tiff += QByteArray("\x00\x01", 2);                          // one entry
    tiff += QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01", 8);  // Orientation, SHORT, 1
    tiff += char(orientation >> 8);
    tiff += char(orientation & 0xff);
    // A SHORT fills only the first half of the entry's four-byte value field, so two zero bytes
    // pad it.
    tiff += QByteArray(2, '\0');
    tiff += QByteArray(4, '\0');                                // no next IFD
    QByteArray app1 = QByteArray("Exif\x00\x00", 6) + tiff;
    // The segment length counts its own two bytes but not the marker: 6 + 26 + 2 = 34.
    const int length = int(app1.size()) + 2;
    QByteArray segment("\xff\xe1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xff);
    segment += app1;
    return jpeg.left(2) + segment + jpeg.mid(2);
}
