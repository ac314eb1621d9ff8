#pragma once

#include "TestFiles.h"

#include "SystemServices.h"
#include "card_table/CardForm.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QImage>
#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

// Services for a CardForm under test: no splash, no sound, no real exit, no
// real dialog; beeps and exits are counted, dialogs recorded instead.
struct TestServices
{

    QString currentDirectory;
    int beeps = 0;
    int exits = 0;
    std::atomic<int> decodes = 0;  // the loader runs on worker threads
    QList<OpenFileRequest> dialogs;  // every Open-file dialog asked for
    // How the user answers a dialog; unset, every dialog is cancelled, so no
    // test ever waits for a real user.
    std::function<std::optional<QString>(const OpenFileRequest &)> answerDialog;

    CardFormServices make()
    {
        CardFormServices s = systemServices();
        s.currentDirectory = [this] { return currentDirectory; };
        s.showSplash = [] {};
        s.beep = [this] { ++beeps; };
        s.endProgram = [this] { ++exits; };
        auto load = s.loadPicture;
        s.loadPicture = [this, load](const QString &path) {
            ++decodes;
            return load(path);
        };
        s.openFileDialog = [this](const OpenFileRequest &request) -> std::optional<QString> {
            dialogs.append(request);
            return answerDialog ? answerDialog(request) : std::nullopt;
        };
        return s;
    }
};

// Writes a small solid-colour JPEG (or another format, by suffix or format).
inline bool writeTestImage(const QString &path, const QColor &colour, QSize size = QSize(84, 60),
                           const char *format = "JPG")
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, format);
}

// The bytes of a small solid-colour image in the given format.
inline QByteArray testImageBytes(const QColor &colour, QSize size, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return bytes;
}

// A small JPEG whose frame header claims 65000 x 65000 pixels.
inline QByteArray jpegClaimingGiganticSize()
{
    QByteArray bytes = testImageBytes(Qt::red, QSize(16, 16), "JPG");
    const qsizetype sof = bytes.indexOf(QByteArray("\xff\xc0", 2));
    for (qsizetype at : {sof + 5, sof + 7}) {
        bytes[at] = char(65000 >> 8);
        bytes[at + 1] = char(65000 & 0xff);
    }
    return bytes;
}

// A small PNG whose header claims 100000 x 100000 pixels (its CRC no longer
// matches, which a decoder must not rely on).
inline QByteArray pngClaimingGiganticSize()
{
    QByteArray bytes = testImageBytes(Qt::red, QSize(16, 16), "PNG");
    const qsizetype ihdr = bytes.indexOf("IHDR");
    for (qsizetype at : {ihdr + 4, ihdr + 8})
        bytes.replace(at, 4, QByteArray("\x00\x01\x86\xa0", 4));
    return bytes;
}

// Inserts an EXIF block with the given orientation right after a JPEG's
// start-of-image marker, as cameras write it.
inline QByteArray withExifOrientation(const QByteArray &jpeg, quint16 orientation)
{
    QByteArray tiff("MM\x00\x2a\x00\x00\x00\x08", 8);        // big-endian, IFD at 8
    tiff += QByteArray("\x00\x01", 2);                          // one entry
    tiff += QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01", 8);  // Orientation, SHORT, 1
    tiff += char(orientation >> 8);
    tiff += char(orientation & 0xff);
    tiff += QByteArray(2, '\0');
    tiff += QByteArray(4, '\0');                                // no next IFD
    QByteArray app1 = QByteArray("Exif\x00\x00", 6) + tiff;
    const int length = int(app1.size()) + 2;
    QByteArray segment("\xff\xe1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xff);
    segment += app1;
    return jpeg.left(2) + segment + jpeg.mid(2);
}
