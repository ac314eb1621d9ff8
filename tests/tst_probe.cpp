/*
 * Checks CheckFileExists, which answers -1 for a regular file it can open for reading and 0 for
 * whatever else stands at the path, or for nothing at all. Beyond the answer, the tests look at
 * side effects: descriptors must not pile up, and a FIFO must not hold up the caller. Each test
 * builds its files in a temporary folder of its own.
 */
#include "testsupport/TestFiles.h"
#include "Unprivileged.h"

#include "card_table/FILEEXST.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Linux lists a process's open descriptors in this folder. Listing it may itself take a
// descriptor, so only the difference between two calls means anything.
qsizetype openDescriptors()
{
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
}

} // namespace

class tst_probe : public QObject
{
    Q_OBJECT

private slots:
    void probe_data();
    void probe();
    void twiceInARowClosesEachTime();
    void fifoAnswersAtOnce();
    void fileWithoutReadPermission();
};

void tst_probe::probe_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("expected");

    // names relative to a folder holding "picture.jpg", "empty.jpg" and the
    // links "link.jpg" (to picture.jpg) and "dangling.jpg" (to nothing)
    QTest::newRow("missing file") << QStringLiteral("none.jpg") << 0;
    QTest::newRow("missing folder") << QStringLiteral("no/such.jpg") << 0;
    // The path runs through a regular file as if it were a folder, so the system refuses it.
    QTest::newRow("file as folder") << QStringLiteral("picture.jpg/x.jpg") << 0;
    QTest::newRow("empty path") << QString() << 0;
    QTest::newRow("folder") << QStringLiteral(".") << 0;
    QTest::newRow("file") << QStringLiteral("picture.jpg") << -1;
    QTest::newRow("empty file") << QStringLiteral("empty.jpg") << -1;
    QTest::newRow("link to a file") << QStringLiteral("link.jpg") << -1;
    QTest::newRow("dangling link") << QStringLiteral("dangling.jpg") << 0;
    QTest::newRow("device") << QStringLiteral("/dev/null") << 0;
    // A path cut at the NUL would name the existing picture.jpg and wrongly give -1.
    QTest::newRow("NUL in path") << (QStringLiteral("picture.jpg") + QChar(u'\0') + QStringLiteral("x")) << 0;
}

void tst_probe::probe()
{
    QFETCH(QString, name);
    QFETCH(int, expected);

    QTemporaryDir dir;
    QVERIFY(writeFileBytes(dir.filePath(QStringLiteral("picture.jpg")), QByteArray("\xFF\xD8\xFF", 3)));
    QVERIFY(writeFileBytes(dir.filePath(QStringLiteral("empty.jpg")), QByteArray()));
    // The link's text is relative, so it is resolved from the folder that holds the link. The next
    // link names a file that is never created.
    QVERIFY(QFile::link(QStringLiteral("picture.jpg"), dir.filePath(QStringLiteral("link.jpg"))));
    QVERIFY(QFile::link(QStringLiteral("gone.jpg"), dir.filePath(QStringLiteral("dangling.jpg"))));

    // The empty name has to be passed on as it is: joined to the folder it would name the folder
    // and test the wrong thing.
    const QString path = name.isEmpty() || name.startsWith(QLatin1Char('/')) ? name : dir.filePath(name);
    QCOMPARE(int(CheckFileExists(path)), expected);
}

void tst_probe::twiceInARowClosesEachTime()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.jpg"));
    QVERIFY(writeFileBytes(path, "picture"));

    const qsizetype before = openDescriptors();
    QCOMPARE(CheckFileExists(path), qint16(-1));
    QCOMPARE(CheckFileExists(path), qint16(-1));
    // A descriptor left open by each call would make the count two higher.
    QCOMPARE(openDescriptors(), before);
}

// Opening a FIFO for reading waits for a writer; the probe must not.
void tst_probe::fifoAnswersAtOnce()
{
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("pipe.jpg")));
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);

    std::promise<qint16> answer;
    std::future<qint16> result = answer.get_future();
    // The probe gets its own thread, since a blocked open can't be given a time limit from the
    // thread it blocks.
    std::thread probing([&] { answer.set_value(CheckFileExists(QFile::decodeName(fifo))); });
    const bool answered = result.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
    if (!answered) {
        // a writer releases the blocked open, so the test can end
        const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        // The open fails with -1 when no reader is waiting any more, and then there is nothing to
        // close.
        if (writer >= 0)
            ::close(writer);
    }
    // Joined before the checks: a failing check returns from the function, and destroying a thread
    // that is still joinable ends the whole program.
    probing.join();
    QVERIFY2(answered, "the probe waited on a FIFO");
    QCOMPARE(result.get(), qint16(0));
}

void tst_probe::fileWithoutReadPermission()
{
    ZELPA_RUN_UNPRIVILEGED();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("secret.jpg"));
    QVERIFY(writeFileBytes(path, "picture"));
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    QFile attempt(path);
    // Root, for one, isn't held back by the permission bits, and then the row proves nothing.
    if (attempt.open(QIODevice::ReadOnly))
        QSKIP("this user reads files without read permission");
    QCOMPARE(CheckFileExists(path), qint16(0));
}

QTEST_GUILESS_MAIN(tst_probe)
#include "tst_probe.moc"
