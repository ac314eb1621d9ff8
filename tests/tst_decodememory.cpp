/*
 * Checks how much memory picture decoding may take: the estimate for one JPEG, the refusal of huge
 * claims, and the budget shared by decodes running at once. Tiny JPEGs with a rewritten frame
 * header stand in for giant ones, so the tests need no large files. The scheduler tests submit
 * jobs that only sleep, wait or return, with costs made up for the test, and judge the scheduler
 * by which jobs overlapped, finished or never ran.
 */
#include "TestTable.h"
#include "testsupport/Memory.h"

#include "card_table/ImageControl.h"
#include "platform/DecodeScheduler.h"
#include "platform/ImageDecoding.h"

#include <QApplication>
#include <QBuffer>
#include <QImageWriter>
#include <QLabel>
#include <QPushButton>
#include <QMutex>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>


namespace {

// A 64-bit type, so that products such as 700 * MiB are also computed in 64 bits.
constexpr qint64 MiB = 1 << 20;

QByteArray jpegBytes(const QImage &image, bool progressive)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// With Format_Grayscale8 the fill becomes a grey level, which gives the estimate test its
// single-plane JPEG.
QImage colourImage(QSize size, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    image.fill(QColor(30, 160, 90));
    return image;
}

// A small progressive JPEG whose frame header claims width x height: what
// its decoder must hold is set by the claim, not by the few bytes of data.
QByteArray progressiveClaiming(int width, int height)
{
    QByteArray bytes = jpegBytes(colourImage(QSize(64, 48)), true);
    // FF C2 marks a progressive frame. Two bytes of length and one of precision follow it, so the
    // height starts at offset 5 and the width at 7, high byte first: 15000 is 3A 98. Two bytes
    // hold at most 65535.
    const qsizetype sof = bytes.indexOf(QByteArray("\xff\xc2", 2));
    if (sof < 0)
        return {};
    bytes[sof + 5] = char(height >> 8);
    bytes[sof + 6] = char(height & 0xff);
    bytes[sof + 7] = char(width >> 8);
    bytes[sof + 8] = char(width & 0xff);
    return bytes;
}

// A fake decode of known cost: it records how much is in flight at once.
struct Ledger
{
    QMutex mutex;
    qint64 inFlight = 0;
    int running = 0;
    int mostRunning = 0;
    qint64 budget = 0;
    bool overBudgetBesideOthers = false;
    int done = 0;

    // Takes the lock twice and sleeps between, so that jobs can overlap. The returned image is
    // index + 1 pixels wide, which lets the caller tell whose result it got.
    Picture decode(qint64 cost, int index, int ms)
    {
        {
            QMutexLocker lock(&mutex);
            inFlight += cost;
            ++running;
            mostRunning = std::max(mostRunning, running);
            // A job larger than the whole budget is allowed as long as it runs alone: 300 MiB
            // against 256 counts as a breach only with a second job in flight.
            if (inFlight > budget && running > 1)
                overBudgetBesideOthers = true;
        }
        QThread::msleep(ms);
        QMutexLocker lock(&mutex);
        // Taken off before the job returns, so a job started because this one ended is not counted
        // beside it.
        inFlight -= cost;
        --running;
        ++done;
        Picture picture;
        picture.image = QImage(index + 1, 1, QImage::Format_RGB32);
        return picture;
    }
};

} // namespace

// What one decode may take and how many run at once, so that no file, and
// no twenty files, can take the machine's memory.
class tst_decodememory : public QObject
{
    Q_OBJECT

private slots:
    // Must stay first: Qt Test runs the slots in order of declaration, and the process's peak
    // memory never falls. The 12000 x 8000 picture loaded further down is estimated at 288,000,000
    // bytes, which would blur the limit checked here.
    void hostileClaimInEverySlot();
    void estimate_data();
    void estimate();
    void capKeepsLargePhotosAndRefusesHugeClaims_data();
    void capKeepsLargePhotosAndRefusesHugeClaims();
    void assignmentOfAHugeClaimBeeps();
    void budgetIsNeverExceeded_data();
    void budgetIsNeverExceeded();
    void slowDecodeHoldsNoOtherBack();
    void waitingDecodesGoWithTheScheduler();
};

// The 225-megapixel claim named by all twenty slots: the start-up ends
// with every slot empty, in little memory. First, while this process's peak
// is still its own start's.
void tst_decodememory::hostileClaimInEverySlot()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("claims 15000 x 15000.jpg"));
    QVERIFY(writeFileBytes(path, progressiveClaiming(15000, 15000)));
    QByteArray profile("[FILES]\n");
    for (int i = 0; i < CardForm::SlotCount; ++i)
        profile += "CARD" + QByteArray::number(i + 1) + '=' + path.toUtf8() + '\n';
    QVERIFY(writeFileBytes(dir.filePath(QStringLiteral("ZELPA.ini")), profile));

    TestTable table;
    table.services.currentDirectory = dir.path();
    table.make().start();
    QCOMPARE(table.counter(), QStringLiteral("20"));
    for (const ImageControl *slot : table.slotControls())
        QVERIFY(slot->picture().isNull());
    QCOMPARE(table.services.decodes.load(), CardForm::SlotCount);
    const long peakMB = peakMemoryKB() / 1024;
    qInfo("peak RSS after the start-up: %ld MB", peakMB);
#ifndef ZELPA_SANITIZED
    // By the estimate tested below, one full decode of the claim needs 675,000,000 bytes, about
    // 643 MB, so even one held in memory would break this limit.
    QVERIFY2(peakMB <= 300, qPrintable(QString::number(peakMB)));
#endif
}

void tst_decodememory::estimate_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("cost");
    const QImage colour = colourImage(QSize(800, 600));
    const QByteArray progressive = jpegBytes(colour, true);
    QTest::newRow("baseline") << jpegBytes(colour, false) << qint64(0);
    // 4:2:0: a full plane and two quarter planes, two bytes a sample
    QTest::newRow("progressive colour") << progressive << qint64(800 * 600 * 3);
    // One plane at two bytes a sample: 960,000 bytes, against 1,440,000 for the colour picture of
    // the same size.
    QTest::newRow("progressive grey")
        << jpegBytes(colourImage(QSize(800, 600), QImage::Format_Grayscale8), true)
        << qint64(800 * 600 * 2);
    // The EXIF segment stands before the frame header, so the estimate has to step over it to find
    // the size.
    QTest::newRow("progressive behind EXIF") << withExifOrientation(progressive, 6)
                                             << qint64(800 * 600 * 3);
    QTest::newRow("progressive claiming 15000 x 15000") << progressiveClaiming(15000, 15000)
                                                        << qint64(15000) * 15000 * 3;
    // Twenty bytes end before any frame header, so there is no size to reckon with and the
    // estimate is 0.
    QTest::newRow("cut before its frame") << progressive.left(20) << qint64(0);
    QTest::newRow("PNG") << testImageBytes(Qt::red, QSize(800, 600), "PNG") << qint64(0);
    QTest::newRow("nothing") << QByteArray() << qint64(0);
}

void tst_decodememory::estimate()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, cost);
    QCOMPARE(jpegWorkingMemory(bytes), cost);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file.jpg"));
    QVERIFY(writeFileBytes(path, bytes));
    // The file must give the same cost as the bytes in memory, and by content: the PNG row is also
    // stored under a .jpg name and still costs 0.
    QCOMPARE(jpegWorkingMemoryOfFile(path), cost);
}

void tst_decodememory::capKeepsLargePhotosAndRefusesHugeClaims_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("loads");
    QTest::newRow("24 MP") << 6000 << 4000 << true;
    // At three bytes a pixel this claim needs 288,000,000 bytes and the next one 450,000,000, so
    // the cap must lie between them.
    QTest::newRow("96 MP") << 12000 << 8000 << true;
    QTest::newRow("150 MP") << 15000 << 10000 << false;
    QTest::newRow("225 MP") << 15000 << 15000 << false;
}

void tst_decodememory::capKeepsLargePhotosAndRefusesHugeClaims()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, loads);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("claim.jpg"));
    QVERIFY(writeFileBytes(path, progressiveClaiming(width, height)));
    const Picture picture = PictureLoader(QSize(1500, 1000)).load(path);
    QCOMPARE(!picture.isNull(), loads);
}

// Chosen in the Open-file dialog, the huge claim is refused like any file
// that holds no picture: a beep, and nothing written.
void tst_decodememory::assignmentOfAHugeClaimBeeps()
{
    TestTable table;
    const QString path = table.dir.filePath(QStringLiteral("claim.jpg"));
    QVERIFY(writeFileBytes(path, progressiveClaiming(15000, 15000)));
    table.answer(path);
    table.start();
    table.setPictureMode(true);
    table.clickSlot(3);
    QCOMPARE(table.services.beeps, 1);
    QVERIFY(table.slot(3)->picture().isNull());
    // The start-up before the click must not have created a profile either.
    QVERIFY(!QFile::exists(table.profilePath()));
}

void tst_decodememory::budgetIsNeverExceeded_data()
{
    QTest::addColumn<QList<qint64>>("costs");
    QTest::addColumn<int>("mostAtOnce");  // what the budget lets run together
    // These cost nothing, so only the pool's eight threads limit them.
    QTest::newRow("baseline photos") << QList<qint64>(20, 0) << 8;
    // Three take 216 MiB of the 256; a fourth would make 288.
    QTest::newRow("progressive photos") << QList<qint64>(20, 72 * MiB) << 3;
    QTest::newRow("one over the budget first")
        << QList<qint64>{300 * MiB, 10 * MiB, 10 * MiB, 10 * MiB, 10 * MiB} << 4;
    // The four cheapest, 0, 30, 50 and 100, make 180 MiB; the other 100 would bring them to 280,
    // over the budget.
    QTest::newRow("one over the budget among others")
        << QList<qint64>{100 * MiB, 100 * MiB, 400 * MiB, 50 * MiB, 200 * MiB, 30 * MiB, 0, 256 * MiB}
        << 4;
    QTest::newRow("all over the budget") << QList<qint64>(6, 700 * MiB) << 1;
}

void tst_decodememory::budgetIsNeverExceeded()
{
    QFETCH(QList<qint64>, costs);
    QFETCH(int, mostAtOnce);
    QThreadPool pool;
    pool.setMaxThreadCount(8);
    Ledger ledger;
    ledger.budget = 256 * MiB;
    std::vector<QFuture<Picture>> futures;
    {
        DecodeScheduler scheduler(ledger.budget, &pool);
        for (int i = 0; i < costs.size(); ++i) {
            const qint64 cost = costs[i];
            // The cost and index are captured by value, as both are gone or changed by the time
            // the job runs.
            futures.push_back(scheduler.submit(cost, [&ledger, cost, i] {
                // Sleeps of 5, 12 and 19 ms in turn make jobs end in another order than they were
                // submitted.
                return ledger.decode(cost, i, 5 + 7 * (i % 3));
            }));
        }
        // Waits while the scheduler still exists, since its destruction drops the jobs that have
        // not started.
        for (int i = 0; i < int(futures.size()); ++i) {
            futures[i].waitForFinished();
            QCOMPARE(futures[i].resultCount(), 1);
            QCOMPARE(futures[i].result().image.width(), i + 1);  // its own job's picture
        }
    }
    // The ledger is read below without its mutex, so the pool must be idle first.
    pool.waitForDone();
    QCOMPARE(ledger.done, int(costs.size()));
    QVERIFY(!ledger.overBudgetBesideOthers);
    QVERIFY2(ledger.mostRunning <= mostAtOnce, qPrintable(QString::number(ledger.mostRunning)));
    // what fits runs together: the budget is used, not just kept
    if (mostAtOnce > 1)
        QVERIFY2(ledger.mostRunning > 1, qPrintable(QString::number(ledger.mostRunning)));
}

void tst_decodememory::slowDecodeHoldsNoOtherBack()
{
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    QSemaphore slowMayEnd;
    std::atomic<bool> slowDone = false;
    // The slow job leaves room for three quick ones, 100 + 3 * 50 = 250 MiB, and the pool has a
    // thread for each of the four.
    DecodeScheduler scheduler(256 * MiB, &pool);
    QFuture<Picture> slow = scheduler.submit(100 * MiB, [&] {
        slowMayEnd.acquire();
        slowDone = true;
        return Picture();
    });
    std::vector<QFuture<Picture>> quick;
    for (int i = 0; i < 12; ++i)
        quick.push_back(scheduler.submit(50 * MiB, [] { return Picture(); }));
    // A failed check returns from the test at once. The guard, declared last, then frees the slow
    // job before the scheduler and pool are destroyed; after a normal run its extra release has no
    // one waiting.
    const auto release = qScopeGuard([&] { slowMayEnd.release(); });  // never a hung pool
    for (QFuture<Picture> &f : quick)
        QTRY_VERIFY_WITH_TIMEOUT(f.isFinished(), 10000);
    // All twelve quick jobs have ended while the slow one is still held at its semaphore.
    QVERIFY(!slowDone);
    slowMayEnd.release();
    slow.waitForFinished();
    QVERIFY(slowDone);
}

void tst_decodememory::waitingDecodesGoWithTheScheduler()
{
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    QSemaphore firstMayEnd;
    std::atomic<int> ran = 0;
    QFuture<Picture> first;
    std::vector<QFuture<Picture>> waiting;
    const auto release = qScopeGuard([&] { firstMayEnd.release(); });
    {
        // The first job takes the whole budget, so the other five must wait. The scheduler is then
        // destroyed while that job is still blocked, which would hang here if its destructor
        // waited for running jobs.
        DecodeScheduler scheduler(100 * MiB, &pool);
        first = scheduler.submit(100 * MiB, [&] {
            ++ran;
            firstMayEnd.acquire();
            return Picture{colourImage(QSize(2, 2)), {}};
        });
        for (int i = 0; i < 5; ++i)
            waiting.push_back(scheduler.submit(100 * MiB, [&ran] {
                ++ran;
                return Picture();
            }));
    }
    // The dropped futures must still finish, or whoever waits on them would hang; having no result
    // is what tells them from completed ones.
    for (QFuture<Picture> &f : waiting) {
        f.waitForFinished();
        QCOMPARE(f.resultCount(), 0);
    }
    firstMayEnd.release();
    first.waitForFinished();
    // Draining the pool gives any dropped job that was started after all the chance to show up in
    // the count.
    pool.waitForDone();
    QCOMPARE(first.resultCount(), 1);  // the one running ends as it would
    QCOMPARE(ran.load(), 1);
}

int main(int argc, char *argv[])
{
    // Set before the application object and any test, so that every decode here runs under the
    // configured limits.
    configureImageDecoding();
    QApplication app(argc, argv);
    tst_decodememory test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_decodememory.moc"
