#include "TestTable.h"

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
struct HeldTable : TestTable
{
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();

    explicit HeldTable(std::function<void()> endProgram = {})
    {
        QByteArray profile("[FILES]\n");
        QDir(dir.path()).mkdir(QStringLiteral("held"));
        for (int i = 0; i < Slots; ++i) {
            const QString path = picture(QStringLiteral("held/%1.jpg").arg(i), colourOf(i));
            profile += "CARD" + QByteArray::number(i + 1) + '=' + path.toUtf8() + '\n';
        }
        writeProfile(profile);
        adjustServices = [gate = gate, endProgram = std::move(endProgram)](CardFormServices &s) {
            // the program's own loader: the test's counting one dies with the table
            s.loadPicture = [load = systemServices().loadPicture, gate](const QString &path) {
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
                s.endProgram = endProgram;
        };
        start();
        measure(QSize(1280, 800));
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
    QCOMPARE(table.counter(), QStringLiteral("20"));
    for (const ImageControl *slot : table.slotControls())
        QVERIFY(slot->isPending());

    table.gate->open.release(1 << 20);
    // Each slot takes its picture on the window's thread, unasked.
    const auto nonePending = [&table] {
        const QList<ImageControl *> all = table.slotControls();
        return std::none_of(all.cbegin(), all.cend(), [](const ImageControl *c) { return c->isPending(); });
    };
    QTRY_VERIFY_WITH_TIMEOUT(nonePending(), 10000);
    for (int i = 0; i < Slots; ++i)
        QVERIFY2(showsColour(table.slot(i)->picture(), colourOf(i)), qPrintable(QString::number(i)));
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
    QVERIFY(table.gate->started.tryAcquire(1, 10000));  // a decode is running
    constexpr int Slot = 0;
    QVERIFY(table.slot(Slot)->isPending());

    std::jthread opener = table.gate->openLater(100);
    if (press == QLatin1String("Command1")) {
        table.click(QStringLiteral("Command1"));
        // every slot shown has its picture, none still on its way
        for (int i = 0; i < Slots; ++i) {
            QVERIFY(!table.slot(i)->isHidden());
            QVERIFY(!table.slot(i)->isPending());
            QVERIFY(showsColour(table.slot(i)->picture(), colourOf(i)));
        }
    } else if (press == QLatin1String("Command2")) {
        table.click(QStringLiteral("Command2"));
        QVERIFY(!table.bigCard()->isHidden());
        QVERIFY(showsColour(table.bigCard()->picture(), colourOf(Slot)));
        QCOMPARE(table.bigCard()->picture().image.cacheKey(), table.slot(Slot)->picture().image.cacheKey());
        QCOMPARE(table.counter(), QStringLiteral("19"));
    } else {
        table.doubleClickSlot(Slot);
        QVERIFY(!table.zoomFrame()->isHidden());
        QVERIFY(showsColour(table.zoomImage()->picture(), colourOf(Slot)));
        QCOMPARE(table.zoomImage()->picture().image.cacheKey(), table.slot(Slot)->picture().image.cacheKey());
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
    table.setPictureMode(true);
    QVERIFY(table.gate->started.tryAcquire(1, 10000));
    QVERIFY(table.slot(Slot)->isPending());
    table.services.answerDialog = [&chosen](const OpenFileRequest &) -> std::optional<QString> {
        return chosen;
    };

    // a click that waited would wait this long, not for ever
    std::jthread opener = table.gate->openLater(3000);
    table.clickSlot(Slot);
    const int finishedAtClick = table.gate->finished.load();
    table.gate->open.release(1 << 20);
    opener.request_stop();
    opener.join();
    QCOMPARE(finishedAtClick, 0);  // the assignment waited for no decode

    QVERIFY(!table.slot(Slot)->isPending());
    QVERIFY(showsColour(table.slot(Slot)->picture(), chosenColour));
    const qint64 key = table.slot(Slot)->picture().image.cacheKey();
    QCOMPARE(ReadProfileValue(QStringLiteral("FILES"), QStringLiteral("CARD5"), QString(),
                              form.state().profilePath()),
             chosen);

    // The late decode of the old file lands nowhere.
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(table.gate->finished.load(), table.gate->calls.load());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(table.slot(Slot)->picture().image.cacheKey(), key);
    for (int i = 0; i < Slots; ++i) {
        if (i != Slot)
            QVERIFY(showsColour(table.slot(i)->picture(), colourOf(i)));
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
    table.setPictureMode(true);
    table.services.answerDialog = [&text](const OpenFileRequest &) -> std::optional<QString> {
        return text;
    };
    std::jthread opener = table.gate->openLater(3000);
    table.clickSlot(Slot);
    QCOMPARE(table.services.beeps, 1);
    QCOMPARE(readFileBytes(form.state().profilePath()), profile);
    table.gate->open.release(1 << 20);
    opener.request_stop();
    opener.join();
    // the slot keeps what it was getting: its stored picture
    QVERIFY(showsColour(table.slot(Slot)->picture(), colourOf(Slot)));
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

    QPushButton *exit = table->button(QStringLiteral("eXITCOM"));
    QTimer::singleShot(0, exit, [exit] { exit->click(); });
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
