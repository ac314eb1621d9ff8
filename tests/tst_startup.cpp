/*
 * Runs the table from construction to the end of its load and checks what the load leaves behind:
 * which of the twenty slots hold a picture, the untouched deck, the stored start directory and the
 * number of decodes. Each test has its own TestTable with a temporary directory. Pictures and the
 * profile go into that directory, and replacement services into adjustServices, before the form is
 * made. One test instead writes them from inside the splash service, in the middle of the start.
 */
#include "TestTable.h"

#include "card_table/ImageControl.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QScopeGuard>

class tst_startup : public QObject
{
    Q_OBJECT

private slots:
    void noProfileGivesEmptySlotsAndFullDeck();
    void onlyOpenableDecodableFilesShow();
    void otherKeysAndSectionsAreIgnored();
    void startDirIsReadOnce();
    void slowFileHoldsNoOtherBack();
    void picturesAreReadAfterTheSplash();
};

void tst_startup::noProfileGivesEmptySlotsAndFullDeck()
{
    TestTable table;
    const QTemporaryDir &dir = table.dir;
    const CardForm &form = table.start();

    for (const ImageControl *slot : table.slotControls())
        QVERIFY(slot->picture().isNull());
    QCOMPARE(table.counter(), QStringLiteral("20"));
    // DeckLast is the index of the last card, not a count: the 20 cards on the counter put it at
    // 19.
    QCOMPARE(form.state().DeckLast, 19);
    for (int p = 0; p < 20; ++p)
        QCOMPARE(form.state().DeckOrder[p], p);
    QCOMPARE(form.state().StartDir, dir.path());
    QCOMPARE(form.state().ProfileName, QStringLiteral("ZELPA.ini"));
    // A start without a profile must only read, and not leave a new file in the start directory.
    QVERIFY(!QFile::exists(dir.filePath("ZELPA.ini")));
}

void tst_startup::onlyOpenableDecodableFilesShow()
{
    TestTable table;
    const QTemporaryDir &dir = table.dir;
    const QString good = dir.filePath("good.jpg");
    const QString last = dir.filePath("last one.JPG");
    QVERIFY(writeTestImage(good, Qt::red));
    QVERIFY(writeTestImage(last, Qt::blue));
    // The temporary QFile creates the file and closes it at the end of the statement, which leaves
    // zero bytes on disk.
    QFile(dir.filePath("empty.jpg")).open(QIODevice::WriteOnly);
    QFile text(dir.filePath("text.jpg"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("this is no picture");
    text.close();
    QDir(dir.path()).mkdir("folder.jpg");

    table.writeProfile("[FILES]\n"
                             "CARD1=" + good.toUtf8() + "\n"
                             "CARD2=" + dir.filePath("gone.jpg").toUtf8() + "\n"
                             "CARD3=" + dir.filePath("empty.jpg").toUtf8() + "\n"
                             "CARD4=" + dir.filePath("folder.jpg").toUtf8() + "\n"
                             "CARD5=" + dir.filePath("text.jpg").toUtf8() + "\n"
                             "CARD6=\n"
                             "CARD10=" + good.toUtf8() + "\n"
                             "CARD20=" + last.toUtf8() + "\n");

    table.start();

    for (int i = 0; i < 20; ++i) {
        // Keys count from 1 and slots from 0, so CARD1, CARD10 and CARD20 fill slots 0, 9 and 19.
        const bool shows = i == 0 || i == 9 || i == 19;
        QCOMPARE(!table.slot(i)->picture().isNull(), shows);
    }
    // JPEG is lossy, so the test asks for a strong blue instead of the exact colour.
    QCOMPARE(table.slot(19)->picture().image.pixelColor(5, 5).blue() > 200, true);
    // A missing file is never handed to the loader; an empty one is.
    QCOMPARE(table.services.decodes, 5);
    QCOMPARE(table.counter(), QStringLiteral("20"));
}

void tst_startup::otherKeysAndSectionsAreIgnored()
{
    TestTable table;
    const QString good = table.picture("good.jpg", Qt::green);
    QVERIFY(!good.isEmpty());
    // CARD0 and CARD21 lie just outside the range 1 to 20, CARD01 has a leading zero, and the
    // first CARD1 belongs to another section. That leaves card3, which is slot 2.
    table.writeProfile("[OTHER]\nCARD1=" + good.toUtf8() + "\n"
                             "[FILES]\nCARD0=" + good.toUtf8() + "\nCARD21=" + good.toUtf8() +
                             "\nCARD01=" + good.toUtf8() + "\ncard3=" + good.toUtf8() + "\n");

    table.start();
    for (int i = 0; i < 20; ++i)
        QCOMPARE(!table.slot(i)->picture().isNull(), i == 2);  // names match in any case
}

void tst_startup::startDirIsReadOnce()
{
    TestTable table;
    const QTemporaryDir &dir = table.dir;
    QTemporaryDir elsewhere;
    int reads = 0;
    table.adjustServices = [&](CardFormServices &s) {
        s.currentDirectory = [&] {
            ++reads;
            return dir.path();
        };
    };
    const CardForm &form = table.start();
    QCOMPARE(reads, 1);

    const QString before = QDir::currentPath();
    // The process moves away after the load: profilePath() must still be built from the directory
    // kept in the state, not from the one in force now.
    QDir::setCurrent(elsewhere.path());
    QCOMPARE(form.state().profilePath(), dir.path() + "/ZELPA.ini");
    QDir::setCurrent(before);
}

void tst_startup::slowFileHoldsNoOtherBack()
{
    // Hues run from 5 for slot 0 to 328 for slot 19 in steps of 17, so a tolerance of 4 for JPEG
    // losses can't mistake one slot's picture for another's.
    const auto hueOf = [](int slot) { return 5 + 17 * slot; };
    TestTable table;
    QByteArray profile("[FILES]\n");
    for (int i = 0; i < 20; ++i) {
        const QString path = table.picture(QStringLiteral("%1.jpg").arg(i), QColor::fromHsv(hueOf(i), 255, 255));
        QVERIFY(!path.isEmpty());
        profile += "CARD" + QByteArray::number(i + 1) + "=" + path.toUtf8() + "\n";
    }
    QVERIFY(table.writeProfile(profile));

    // The decodes wait rather than work, so a few threads are enough on any
    // machine: one slow file and nineteen quick ones. The pool is the
    // process's: it is given back as it was.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threadsBefore = pool->maxThreadCount();
    // The guard also runs when a failing QVERIFY returns from the middle of the test.
    const auto restore = qScopeGuard([pool, threadsBefore] { pool->setMaxThreadCount(threadsBefore); });
    pool->setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
    // With four threads, one sleeps 400 ms while the other three take the nineteen quick files in
    // seven rounds, 210 ms. One after another they would need 400 + 19 * 30 = 970 ms, well over
    // the limit of 400 + 300 = 700 ms checked at the end.
    constexpr int SlowMs = 400;
    constexpr int QuickMs = 30;
    table.adjustServices = [slow = table.dir.filePath("7.jpg")](CardFormServices &s) {
        // The init-capture copies the present loader before the assignment replaces it. Calling
        // s.loadPicture from inside the lambda would call the lambda itself.
        s.loadPicture = [load = s.loadPicture, slow](const QString &path) {
            QThread::msleep(path == slow ? SlowMs : QuickMs);
            return load(path);
        };
    };
    // The form is made here and loaded below, so that the timer covers Load() alone.
    CardForm &form = table.make();

    QElapsedTimer timer;
    timer.start();
    form.Load();
    const qint64 elapsed = timer.elapsed();

    for (int i = 0; i < 20; ++i) {  // each slot its own file's picture
        const QImage &image = table.slot(i)->picture().image;
        QVERIFY(!image.isNull());
        QVERIFY(qAbs(image.pixelColor(4, 4).hsvHue() - hueOf(i)) <= 4);
    }
    // Had the quick files waited behind the slow one, the sum would show.
    QVERIFY2(elapsed < SlowMs + 10 * QuickMs, qPrintable(QString::number(elapsed)));
}

void tst_startup::picturesAreReadAfterTheSplash()
{
    // The splash comes up before anything is read: the profile and the
    // pictures that it names are written only while it is up, and still
    // every slot shows its picture.
    TestTable table;
    // Starts at -1 so that a splash that was never shown fails the comparison with 0.
    int decodesBeforeSplash = -1;
    table.adjustServices = [&table, &decodesBeforeSplash](CardFormServices &s) {
        s.showSplash = [&table, &decodesBeforeSplash] {
            decodesBeforeSplash = table.services.decodes;
            QByteArray profile("[FILES]\n");
            for (int i = 0; i < CardForm::SlotCount; ++i) {
                const QString path = table.picture(QStringLiteral("%1.jpg").arg(i), slotHue(i));
                profile += "CARD" + QByteArray::number(i + 1) + "=" + path.toUtf8() + "\n";
            }
            table.writeProfile(profile);
        };
    };
    table.start();

    QCOMPARE(decodesBeforeSplash, 0);
    for (int i = 0; i < CardForm::SlotCount; ++i)
        QVERIFY2(shows(table.slot(i), slotHue(i), 24), qPrintable(QString::number(i)));
    // counted once every slot has its picture: the decodes finish behind the window
    QCOMPARE(table.services.decodes, CardForm::SlotCount);
}

QTEST_MAIN(tst_startup)
#include "tst_startup.moc"
