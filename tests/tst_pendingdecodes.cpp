#include "TestSupport.h"

#include "card_table/ImageControl.h"
#include "card_table/IniReadWrite.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>

namespace {

constexpr int Slots = CardForm::SlotCount;

QColor colourOf(int slot)
{
    return QColor::fromHsv(11 * slot, 255, 255);
}

bool showsColour(const Picture &picture, const QColor &colour)
{
    if (picture.isNull())
        return false;
    const QColor c = picture.image.pixelColor(picture.image.width() / 2, picture.image.height() / 2);
    return qAbs(c.hsvHue() - colour.hsvHue()) <= 4 && c.saturation() > 200;
}

// A loader held back until the test opens it: every decode of a slot's
// stored file starts, says so, and waits. Shared with the tasks, which may outlive the
// table.
struct Gate
{
    QSemaphore started;
    QSemaphore open;
    std::atomic<int> finished = 0;
    std::atomic<int> calls = 0;

    // Opens the gate for good, from a thread of its own after delayMs (or
    // when the thread is stopped), so a handler that waits on the window's
    // thread can be released.
    std::jthread openLater(int delayMs)
    {
        return std::jthread([this, delayMs](std::stop_token stop) {
            const QDeadlineTimer until(delayMs);
            while (!stop.stop_requested() && !until.hasExpired())
                QThread::msleep(2);
            open.release(1 << 20);
        });
    }
};

// A table whose twenty slots each name a picture of their own colour, with
// every decode held at the gate.
struct HeldTable
{
    QTemporaryDir dir;
    TestServices services;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    std::unique_ptr<CardForm> form;

    explicit HeldTable(std::function<void()> endProgram = {})
    {
        QByteArray profile("[FILES]\n");
        QDir(dir.path()).mkdir(QStringLiteral("held"));
        for (int i = 0; i < Slots; ++i) {
            const QString path = dir.filePath(QStringLiteral("held/%1.jpg").arg(i));
            writeTestImage(path, colourOf(i));
            profile += "CARD" + QByteArray::number(i + 1) + '=' + path.toUtf8() + '\n';
        }
        writeFileBytes(dir.filePath(QStringLiteral("ZELPA.ini")), profile);
        services.currentDirectory = dir.path();
        CardFormServices s = services.make();
        // the program's own loader: the test's counting one dies with the table
        s.loadPicture = [load = systemServices().loadPicture, gate = gate](const QString &path) {
            if (!path.contains(QLatin1String("/held/")))  // chosen in the dialog
                return load(path);
            ++gate->calls;
            gate->started.release();
            gate->open.acquire();
            gate->open.release();
            Picture picture = load(path);
            ++gate->finished;
            return picture;
        };
        s.randomFraction = [] { return 0.0f; };  // deals deck position 0: slot 0
        if (endProgram)
            s.endProgram = std::move(endProgram);
        form = std::make_unique<CardForm>(std::move(s));
        form->Load();
        form->resize(1280, 800);
        form->Activate();
    }
};

} // namespace

// The window comes before the pictures: every handler that shows or hands
// on a slot's picture waits for the decode it needs, an assignment overtakes
// the decode of its slot, and "ΕΞΟΔΟΣ" waits for none.
class tst_pendingdecodes : public QObject
{
    Q_OBJECT

private slots:
    void loadDoesNotWaitForTheDecodes();
    void pressWhileDecoding_data();
    void pressWhileDecoding();
    void assignmentOvertakesTheDecode();
    void refusedAssignmentKeepsTheDecode();
    void exitWhileDecoding();
    void tableGoneBeforeItsDecodes();
};

void tst_pendingdecodes::loadDoesNotWaitForTheDecodes()
{
    HeldTable table;
    // Load has returned with every decode still held at the gate.
    QCOMPARE(table.gate->finished.load(), 0);
    QCOMPARE(table.form->card_val->text(), QStringLiteral("20"));
    for (const ImageControl *slot : table.form->card)
        QVERIFY(slot->isPending());

    table.gate->open.release(1 << 20);
    // Each slot takes its picture on the window's thread, unasked.
    QTRY_VERIFY_WITH_TIMEOUT(std::none_of(table.form->card.begin(), table.form->card.end(),
                                          [](const ImageControl *c) { return c->isPending(); }),
                             10000);
    for (int i = 0; i < Slots; ++i)
        QVERIFY2(showsColour(table.form->card[i]->picture(), colourOf(i)), qPrintable(QString::number(i)));
}

void tst_pendingdecodes::pressWhileDecoding_data()
{
    QTest::addColumn<QString>("press");
    QTest::newRow("ΟΛΕΣ ΟΙ ΚΑΡΤΕΣ") << QStringLiteral("Command1");
    QTest::newRow("MIA - MIA") << QStringLiteral("Command2");
    QTest::newRow("zoom double-click") << QStringLiteral("card_DblClick");
}

void tst_pendingdecodes::pressWhileDecoding()
{
    QFETCH(QString, press);
    HeldTable table;
    CardForm &form = *table.form;
    QVERIFY(table.gate->started.tryAcquire(1, 10000));  // a decode is running
    constexpr int Slot = 0;
    QVERIFY(form.card[Slot]->isPending());

    std::jthread opener = table.gate->openLater(100);
    if (press == QLatin1String("Command1")) {
        form.Command1->click();
        // every slot shown has its picture, none still on its way
        for (int i = 0; i < Slots; ++i) {
            QVERIFY(!form.card[i]->isHidden());
            QVERIFY(!form.card[i]->isPending());
            QVERIFY(showsColour(form.card[i]->picture(), colourOf(i)));
        }
    } else if (press == QLatin1String("Command2")) {
        form.Command2->click();
        QVERIFY(!form.BIGcard->isHidden());
        QVERIFY(showsColour(form.BIGcard->picture(), colourOf(Slot)));
        QCOMPARE(form.BIGcard->picture().image.cacheKey(), form.card[Slot]->picture().image.cacheKey());
        QCOMPARE(form.card_val->text(), QStringLiteral("19"));
    } else {
        form.card_DblClick(Slot);
        QVERIFY(!form.Frame->isHidden());
        QVERIFY(showsColour(form.V_Image->picture(), colourOf(Slot)));
        QCOMPARE(form.V_Image->picture().image.cacheKey(), form.card[Slot]->picture().image.cacheKey());
    }
    opener.request_stop();
    opener.join();
}

void tst_pendingdecodes::assignmentOvertakesTheDecode()
{
    HeldTable table;
    CardForm &form = *table.form;
    constexpr int Slot = 4;
    const QColor chosenColour = QColor::fromHsv(300, 255, 255);
    const QString chosen = table.dir.filePath(QStringLiteral("chosen.jpg"));
    QVERIFY(writeTestImage(chosen, chosenColour));
    form.PIC_ADD->setChecked(true);
    QVERIFY(table.gate->started.tryAcquire(1, 10000));
    QVERIFY(form.card[Slot]->isPending());
    table.services.answerDialog = [&chosen](const OpenFileRequest &) -> std::optional<QString> {
        return chosen;
    };

    // a click that waited would wait this long, not for ever
    std::jthread opener = table.gate->openLater(3000);
    form.card_Click(Slot);
    const int finishedAtClick = table.gate->finished.load();
    table.gate->open.release(1 << 20);
    opener.request_stop();
    opener.join();
    QCOMPARE(finishedAtClick, 0);  // the assignment waited for no decode

    QVERIFY(!form.card[Slot]->isPending());
    QVERIFY(showsColour(form.card[Slot]->picture(), chosenColour));
    const qint64 key = form.card[Slot]->picture().image.cacheKey();
    QCOMPARE(ReadProfileValue(QStringLiteral("FILES"), QStringLiteral("CARD5"), QString(),
                              form.state().profilePath()),
             chosen);

    // The late decode of the old file lands nowhere.
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(table.gate->finished.load(), table.gate->calls.load());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(form.card[Slot]->picture().image.cacheKey(), key);
    for (int i = 0; i < Slots; ++i) {
        if (i != Slot)
            QVERIFY(showsColour(form.card[i]->picture(), colourOf(i)));
    }
}

void tst_pendingdecodes::refusedAssignmentKeepsTheDecode()
{
    HeldTable table;
    CardForm &form = *table.form;
    constexpr int Slot = 7;
    const QString text = table.dir.filePath(QStringLiteral("no picture.jpg"));
    QVERIFY(writeFileBytes(text, "this is no picture"));
    const QByteArray profile = readFileBytes(form.state().profilePath());
    form.PIC_ADD->setChecked(true);
    table.services.answerDialog = [&text](const OpenFileRequest &) -> std::optional<QString> {
        return text;
    };
    std::jthread opener = table.gate->openLater(3000);
    form.card_Click(Slot);
    QCOMPARE(table.services.beeps, 1);
    QCOMPARE(readFileBytes(form.state().profilePath()), profile);
    table.gate->open.release(1 << 20);
    opener.request_stop();
    opener.join();
    // the slot keeps what it was getting: its stored picture
    QVERIFY(showsColour(form.card[Slot]->picture(), colourOf(Slot)));
}

// "ΕΞΟΔΟΣ" ends the event loop at once, with the decodes still held; the
// table then goes while they run, as main() lets it go.
void tst_pendingdecodes::exitWhileDecoding()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(2);

    int exits = 0;
    auto table = std::make_unique<HeldTable>([&exits] {
        ++exits;
        QCoreApplication::exit(0);
    });
    CardForm &form = *table->form;
    form.showMaximized();
    QVERIFY(table->gate->started.tryAcquire(1, 10000));

    QTimer::singleShot(0, form.eXITCOM, [&form] { form.eXITCOM->click(); });
    QDeadlineTimer safety(10000);
    QTimer::singleShot(10000, [] { QCoreApplication::exit(1); });  // never hang the suite
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!safety.hasExpired());
    QCOMPARE(exits, 1);
    QCOMPARE(table->gate->finished.load(), 0);  // nothing waited for a decode

    const std::shared_ptr<Gate> gate = table->gate;
    table->form.reset();  // the window goes with decodes running
    gate->open.release(1 << 20);
    pool->waitForDone();
    // Only the decodes that had started ran; the others were dropped with
    // the table, so the end waits for no more than those.
    QVERIFY2(gate->calls.load() <= 2, qPrintable(QString::number(gate->calls.load())));
    QCOMPARE(gate->finished.load(), gate->calls.load());
    pool->setMaxThreadCount(threads);
}

// A table that goes before its decodes finish leaves them nothing to touch.
void tst_pendingdecodes::tableGoneBeforeItsDecodes()
{
    std::shared_ptr<Gate> gate;
    {
        HeldTable table;
        gate = table.gate;
        QVERIFY(gate->started.tryAcquire(1, 10000));
    }
    gate->open.release(1 << 20);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(gate->finished.load(), gate->calls.load());
}

QTEST_MAIN(tst_pendingdecodes)
#include "tst_pendingdecodes.moc"
