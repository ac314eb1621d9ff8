#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>

// Pictures made on the spot, for the tests and the benchmark: no window is
// needed for any of them.

// Writes a small solid-colour JPEG (or another format, by suffix or format).
bool writeTestImage(const QString &path, const QColor &colour, QSize size = QSize(84, 60),
                    const char *format = "JPG");

// The bytes of a small solid-colour image in the given format.
QByteArray testImageBytes(const QColor &colour, QSize size, const char *format);

// A small JPEG whose frame header claims 65000 x 65000 pixels.
QByteArray jpegClaimingGiganticSize();

// A small PNG whose header claims 100000 x 100000 pixels (its CRC no longer
// matches, which a decoder must not rely on).
QByteArray pngClaimingGiganticSize();

// Inserts an EXIF block with the given orientation right after a JPEG's
// start-of-image marker, as cameras write it.
QByteArray withExifOrientation(const QByteArray &jpeg, quint16 orientation);
