#include "TestSupport.h"

#include "platform/PictureLoader.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_pictureloader : public QObject
{
    Q_OBJECT

private slots:
    void emptyNameGivesEmptyPicture();
    void formatComesFromContent_data();
    void formatComesFromContent();
    void exifOrientationIsApplied();
    void largePictureIsDecodedSmaller();
    void decodeSizeSwapsBoundForQuarterTurns();
    void badFilesGiveEmptyPicture_data();
    void badFilesGiveEmptyPicture();
    void truncatedJpegShowsWhatDecodes();

private:
    QTemporaryDir m_dir;
};

namespace {
QByteArray jpegBytes(QSize size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
} // namespace

void tst_pictureloader::emptyNameGivesEmptyPicture()
{
    QVERIFY(PictureLoader().load(QString()).isNull());
}

void tst_pictureloader::formatComesFromContent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("upper-case JPG") << "photo.JPG" << QByteArray("JPG");
    QTest::newRow("jpeg") << "photo.jpeg" << QByteArray("JPG");
    QTest::newRow("JPEG named png") << "photo.png" << QByteArray("JPG");
    QTest::newRow("PNG named jpg") << "other.jpg" << QByteArray("PNG");
    QTest::newRow("no extension") << "noextension" << QByteArray("JPG");
}

void tst_pictureloader::formatComesFromContent()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    const QString path = m_dir.filePath(name);
    QVERIFY(writeTestImage(path, Qt::red, QSize(40, 30), format.constData()));
    const Picture picture = PictureLoader().load(path);
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.image.size(), QSize(40, 30));
}

void tst_pictureloader::exifOrientationIsApplied()
{
    // Orientation 6: the camera was turned a quarter clockwise.
    const QString path = m_dir.filePath("upright.jpg");
    QVERIFY(writeFile(path, withExifOrientation(jpegBytes(QSize(60, 20), Qt::blue), 6)));
    QCOMPARE(PictureLoader().load(path).image.size(), QSize(20, 60));
    // Bounded decoding keeps the shown orientation inside the bound.
    QCOMPARE(PictureLoader(QSize(10, 30)).load(path).image.size(), QSize(10, 30));
}

void tst_pictureloader::largePictureIsDecodedSmaller()
{
    const QString path = m_dir.filePath("large.jpg");
    QVERIFY(writeFile(path, jpegBytes(QSize(4000, 3000), Qt::darkGreen)));
    const Picture picture = PictureLoader(QSize(1000, 1000)).load(path);
    QCOMPARE(picture.image.size(), QSize(1000, 750));
    // A picture inside the bound is never enlarged.
    QCOMPARE(PictureLoader(QSize(8000, 8000)).load(path).image.size(), QSize(4000, 3000));
}

void tst_pictureloader::decodeSizeSwapsBoundForQuarterTurns()
{
    const PictureLoader loader(QSize(1920, 1080));
    QCOMPARE(loader.decodeSize(QSize(6000, 4000), false), QSize(1620, 1080));
    // Stored 6000 x 4000, shown 4000 x 6000: the shown height meets 1080.
    QCOMPARE(loader.decodeSize(QSize(6000, 4000), true), QSize(1080, 720));
    QCOMPARE(loader.decodeSize(QSize(800, 600), false), QSize(800, 600));
    QCOMPARE(PictureLoader().decodeSize(QSize(6000, 4000), false), QSize(6000, 4000));
}

void tst_pictureloader::badFilesGiveEmptyPicture_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("text") << QByteArray("not a picture at all\n");
    QTest::newRow("JPEG header only") << jpegBytes(QSize(50, 50), Qt::red).left(20);
}

void tst_pictureloader::badFilesGiveEmptyPicture()
{
    QFETCH(QByteArray, content);
    const QString path = m_dir.filePath(QString("bad-%1.jpg").arg(QTest::currentDataTag()));
    QVERIFY(writeFile(path, content));
    QVERIFY(PictureLoader().load(path).isNull());
}

void tst_pictureloader::truncatedJpegShowsWhatDecodes()
{
    const QByteArray full = jpegBytes(QSize(400, 300), Qt::yellow);
    const QString path = m_dir.filePath("truncated.jpg");
    QVERIFY(writeFile(path, full.left(full.size() / 2)));
    const Picture picture = PictureLoader().load(path);
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.image.size(), QSize(400, 300));
}

QTEST_MAIN(tst_pictureloader)
#include "tst_pictureloader.moc"
