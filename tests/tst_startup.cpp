#include "TestSupport.h"

#include "card_table/ImageControl.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

class tst_startup : public QObject
{
    Q_OBJECT

private slots:
    void noProfileGivesEmptySlotsAndFullDeck();
    void onlyOpenableDecodableFilesShow();
    void otherKeysAndSectionsAreIgnored();
    void startDirIsReadOnce();
    void slowFileHoldsNoOtherBack();

private:
    static void writeProfile(const QString &dir, const QByteArray &text);
};

void tst_startup::writeProfile(const QString &dir, const QByteArray &text)
{
    QFile file(QDir(dir).filePath("ZELPA.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

void tst_startup::noProfileGivesEmptySlotsAndFullDeck()
{
    QTemporaryDir dir;
    TestServices services;
    services.currentDirectory = dir.path();
    CardForm form(services.make());
    form.Load();

    for (auto *slot : form.card)
        QVERIFY(slot->picture().isNull());
    QCOMPARE(form.card_val->text(), QStringLiteral("20"));
    QCOMPARE(form.state().DeckLast, 19);
    for (int p = 0; p < 20; ++p)
        QCOMPARE(form.state().DeckOrder[p], p);
    QCOMPARE(form.state().StartDir, dir.path());
    QCOMPARE(form.state().ProfileName, QStringLiteral("ZELPA.ini"));
    QVERIFY(!QFile::exists(dir.filePath("ZELPA.ini")));
}

void tst_startup::onlyOpenableDecodableFilesShow()
{
    QTemporaryDir dir;
    const QString good = dir.filePath("good.jpg");
    const QString last = dir.filePath("last one.JPG");
    QVERIFY(writeTestImage(good, Qt::red));
    QVERIFY(writeTestImage(last, Qt::blue));
    QFile(dir.filePath("empty.jpg")).open(QIODevice::WriteOnly);
    QFile text(dir.filePath("text.jpg"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("this is no picture");
    text.close();
    QDir(dir.path()).mkdir("folder.jpg");

    writeProfile(dir.path(), "[FILES]\n"
                             "CARD1=" + good.toUtf8() + "\n"
                             "CARD2=" + dir.filePath("gone.jpg").toUtf8() + "\n"
                             "CARD3=" + dir.filePath("empty.jpg").toUtf8() + "\n"
                             "CARD4=" + dir.filePath("folder.jpg").toUtf8() + "\n"
                             "CARD5=" + dir.filePath("text.jpg").toUtf8() + "\n"
                             "CARD6=\n"
                             "CARD10=" + good.toUtf8() + "\n"
                             "CARD20=" + last.toUtf8() + "\n");

    TestServices services;
    services.currentDirectory = dir.path();
    CardForm form(services.make());
    form.Load();

    for (int i = 0; i < 20; ++i) {
        const bool shows = i == 0 || i == 9 || i == 19;
        QCOMPARE(!form.card[i]->picture().isNull(), shows);
    }
    QCOMPARE(form.card[19]->picture().image.pixelColor(5, 5).blue() > 200, true);
    // A missing file is never handed to the loader; an empty one is.
    QCOMPARE(services.decodes, 5);
    QCOMPARE(form.card_val->text(), QStringLiteral("20"));
}

void tst_startup::otherKeysAndSectionsAreIgnored()
{
    QTemporaryDir dir;
    const QString good = dir.filePath("good.jpg");
    QVERIFY(writeTestImage(good, Qt::green));
    writeProfile(dir.path(), "[OTHER]\nCARD1=" + good.toUtf8() + "\n"
                             "[FILES]\nCARD0=" + good.toUtf8() + "\nCARD21=" + good.toUtf8() +
                             "\nCARD01=" + good.toUtf8() + "\ncard3=" + good.toUtf8() + "\n");

    TestServices services;
    services.currentDirectory = dir.path();
    CardForm form(services.make());
    form.Load();
    for (int i = 0; i < 20; ++i)
        QCOMPARE(!form.card[i]->picture().isNull(), i == 2);  // names match in any case
}

void tst_startup::startDirIsReadOnce()
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    int reads = 0;
    TestServices services;
    CardFormServices s = services.make();
    s.currentDirectory = [&] {
        ++reads;
        return dir.path();
    };
    CardForm form(std::move(s));
    form.Load();
    QCOMPARE(reads, 1);

    const QString before = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());
    QCOMPARE(form.state().profilePath(), dir.path() + "/ZELPA.ini");
    QDir::setCurrent(before);
}

void tst_startup::slowFileHoldsNoOtherBack()
{
    const auto hueOf = [](int slot) { return 5 + 17 * slot; };
    QTemporaryDir dir;
    QByteArray profile("[FILES]\n");
    for (int i = 0; i < 20; ++i) {
        const QString path = dir.filePath(QStringLiteral("%1.jpg").arg(i));
        QVERIFY(writeTestImage(path, QColor::fromHsv(hueOf(i), 255, 255)));
        profile += "CARD" + QByteArray::number(i + 1) + "=" + path.toUtf8() + "\n";
    }
    writeProfile(dir.path(), profile);

    // The decodes wait rather than work, so a few threads are enough on any
    // machine: one slow file and nineteen quick ones.
    QThreadPool::globalInstance()->setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
    constexpr int SlowMs = 400;
    constexpr int QuickMs = 30;
    TestServices services;
    services.currentDirectory = dir.path();
    CardFormServices s = services.make();
    s.loadPicture = [load = s.loadPicture, slow = dir.filePath("7.jpg")](const QString &path) {
        QThread::msleep(path == slow ? SlowMs : QuickMs);
        return load(path);
    };
    CardForm form(std::move(s));

    QElapsedTimer timer;
    timer.start();
    form.Load();
    const qint64 elapsed = timer.elapsed();

    for (int i = 0; i < 20; ++i) {  // each slot its own file's picture
        const QImage &image = form.card[i]->picture().image;
        QVERIFY(!image.isNull());
        QVERIFY(qAbs(image.pixelColor(4, 4).hsvHue() - hueOf(i)) <= 4);
    }
    // Had the quick files waited behind the slow one, the sum would show.
    QVERIFY2(elapsed < SlowMs + 10 * QuickMs, qPrintable(QString::number(elapsed)));
}

QTEST_MAIN(tst_startup)
#include "tst_startup.moc"
