/*
 * Writes small picture files with known content, loads them through PictureLoader and compares
 * only sizes and emptiness, so encoder noise in the pixels doesn't matter. Rows come from the
 * _data slots, which Qt Test runs before the slot of the same name. Two tests call the size
 * arithmetic directly, without a file; the others go through load(). The files share one temporary
 * folder that lives as long as the test object.
 */
#include "platform/PictureLoader.h"
#include "testsupport/TestFiles.h"
#include "testsupport/TestImages.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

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
    void jpegTakesNearbyEighth_data();
    void jpegTakesNearbyEighth();
    void badFilesGiveEmptyPicture_data();
    void badFilesGiveEmptyPicture();
    void truncatedJpegShowsWhatDecodes();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();

private:
    // Shared by the tests and their rows, so a file name used by one must not be taken by another:
    // "missing.jpg" in particular must never be created.
    QTemporaryDir m_dir;
};

namespace {
QByteArray jpegBytes(QSize size, const QColor &colour)
{
    return testImageBytes(colour, size, "JPG");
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
    // Suffix and content disagree in this row and the next, so a loader that picked its decoder by
    // the name would fail on both.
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
    QVERIFY(writeFileBytes(path, withExifOrientation(jpegBytes(QSize(60, 20), Qt::blue), 6)));
    // Stored 60 x 20, shown a quarter turn round, so width and height change places.
    QCOMPARE(PictureLoader().load(path).image.size(), QSize(20, 60));
    // Bounded decoding keeps the shown orientation inside the bound.
    QCOMPARE(PictureLoader(QSize(10, 30)).load(path).image.size(), QSize(10, 30));
}

void tst_pictureloader::largePictureIsDecodedSmaller()
{
    const QString path = m_dir.filePath("large.jpg");
    QVERIFY(writeFileBytes(path, jpegBytes(QSize(4000, 3000), Qt::darkGreen)));
    const Picture picture = PictureLoader(QSize(1000, 1000)).load(path);
    // The width decides: 1000 / 4000 is a quarter, and a quarter of 3000 is 750.
    QCOMPARE(picture.image.size(), QSize(1000, 750));
    // 1440 x 1080 would fit; the decoder's three eighths come within a sixteenth.
    QCOMPARE(PictureLoader(QSize(1440, 1440)).load(path).image.size(), QSize(1500, 1125));
    // A picture inside the bound is never enlarged.
    QCOMPARE(PictureLoader(QSize(8000, 8000)).load(path).image.size(), QSize(4000, 3000));
}

void tst_pictureloader::decodeSizeSwapsBoundForQuarterTurns()
{
    const PictureLoader loader(QSize(1920, 1080));
    // The tighter side wins: 1920 / 6000 is 0.32 but 1080 / 4000 is 0.27, and 0.27 x 6000 gives
    // 1620.
    QCOMPARE(loader.decodeSize(QSize(6000, 4000), false), QSize(1620, 1080));
    // Stored 6000 x 4000, shown 4000 x 6000: the shown height meets 1080.
    QCOMPARE(loader.decodeSize(QSize(6000, 4000), true), QSize(1080, 720));
    // Already inside the bound, so nothing changes.
    QCOMPARE(loader.decodeSize(QSize(800, 600), false), QSize(800, 600));
    // Without a bound the full size comes back, however large.
    QCOMPARE(PictureLoader().decodeSize(QSize(6000, 4000), false), QSize(6000, 4000));
}

void tst_pictureloader::jpegTakesNearbyEighth_data()
{
    QTest::addColumn<QSize>("full");
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QSize>("decoded");
    // Two eighths of 6000 are 1500, about 1.3 percent below the wanted 1520, so the eighth is
    // taken although it is smaller.
    QTest::newRow("a quarter, a little smaller") << QSize(6000, 4000) << QSize(1520, 1013)
                                                 << QSize(1500, 1000);
    // Three eighths of 4032 are 1512, 5.6 percent above 1432 and so just within a sixteenth, which
    // is 6.25 percent.
    QTest::newRow("three eighths, a little larger") << QSize(4032, 3024) << QSize(1432, 1074)
                                                    << QSize(1512, 1134);
    // Two eighths give 1296 and three give 1944, both far from 1520, so the wanted size stands.
    QTest::newRow("no eighth near") << QSize(5184, 3456) << QSize(1520, 1013) << QSize(1520, 1013);
    // Three eighths of 4030 would be 1511.25. That is near enough to 1432, but not a whole number
    // of pixels, so the wanted size stands here too.
    QTest::newRow("eighths not whole") << QSize(4030, 3022) << QSize(1432, 1073)
                                       << QSize(1432, 1073);
    QTest::newRow("full size") << QSize(800, 600) << QSize(800, 600) << QSize(800, 600);
}

void tst_pictureloader::jpegTakesNearbyEighth()
{
    QFETCH(QSize, full);
    QFETCH(QSize, wanted);
    QFETCH(QSize, decoded);
    QCOMPARE(PictureLoader::jpegDecodeSize(full, wanted), decoded);
}

void tst_pictureloader::badFilesGiveEmptyPicture_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("text") << QByteArray("not a picture at all\n");
    // Twenty bytes end before the picture's dimensions, so there is nothing to show, unlike the
    // half file in truncatedJpegShowsWhatDecodes.
    QTest::newRow("JPEG header only") << jpegBytes(QSize(50, 50), Qt::red).left(20);
    // At four bytes a pixel this claim would need about 17 GB, so it has to be turned down by its
    // size.
    QTest::newRow("JPEG claiming 65000 x 65000") << jpegClaimingGiganticSize();
    QTest::newRow("PNG claiming 100000 x 100000") << pngClaimingGiganticSize();
}

void tst_pictureloader::badFilesGiveEmptyPicture()
{
    QFETCH(QByteArray, content);
    // The row's name becomes part of the file name, so a row must not have a slash in its name.
    const QString path = m_dir.filePath(QString("bad-%1.jpg").arg(QTest::currentDataTag()));
    QVERIFY(writeFileBytes(path, content));
    QVERIFY(PictureLoader().load(path).isNull());
}

void tst_pictureloader::truncatedJpegShowsWhatDecodes()
{
    const QByteArray full = jpegBytes(QSize(400, 300), Qt::yellow);
    const QString path = m_dir.filePath("truncated.jpg");
    QVERIFY(writeFileBytes(path, full.left(full.size() / 2)));
    const Picture picture = PictureLoader().load(path);
    QVERIFY(!picture.isNull());
    // The picture keeps its full height even though the data for the lower part is gone.
    QCOMPARE(picture.image.size(), QSize(400, 300));
}

void tst_pictureloader::onlyRegularFilesAreRead_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("device that never ends") << "/dev/zero";
    QTest::newRow("folder") << m_dir.path();
    QTest::newRow("missing") << m_dir.filePath("missing.jpg");
    const QString fifo = m_dir.filePath("fifo.jpg");
    // The FIFO has to exist before the row runs, or the row would only repeat the missing file.
    // One left by an earlier call is accepted.
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0 || QFile::exists(fifo));
    QTest::newRow("FIFO without a writer") << fifo;
}

void tst_pictureloader::onlyRegularFilesAreRead()
{
    QFETCH(QString, path);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(PictureLoader().load(path).isNull());
    // An empty result isn't enough: a load that read from the endless device for a while before
    // giving up fails here.
    QVERIFY(timer.elapsed() < 2000);
}

// QImage needs no window system, so the test runs without a display.
QTEST_GUILESS_MAIN(tst_pictureloader)
#include "tst_pictureloader.moc"
