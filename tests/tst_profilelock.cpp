/*
 * Checks that writes to an ini file stay whole when another process holds the lock, dies holding
 * it, or when the final replacement fails. Tests work on a ZELPA.ini in a temporary folder of
 * their own, so they share no state and can run in any order. Contention comes from a helper
 * process, a QLockFile held here or a hand-made lock file. The result is then judged by the
 * write's return value, where 0 means nothing was written, by the exact bytes of the file and
 * often by what remains in the folder.
 */
#include "testsupport/TestFiles.h"

#include "card_table/IniReadWrite.h"
#include "platform/ProfileFile.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

namespace {

const QString Files = QStringLiteral("FILES");

// The other running copy of the program: the helper built beside this test.
QString writerProgram()
{
    // PROFILE_WRITER has to be a string literal at compile time, as QStringLiteral can't take a
    // run-time string.
    return QStringLiteral(PROFILE_WRITER);
}

} // namespace

class tst_profilelock : public QObject
{
    Q_OBJECT

private slots:
    void twoCopiesWritingAtOnceLoseNothing();
    void lockHeldByRunningCopyRefusesWrite();
    void lockOfCrashedCopyIsTakenOver();
    // Qt Test pairs the two by the _data suffix and runs the test once per row, so renaming one
    // means renaming both.
    void lockFromAnotherMachine_data();
    void lockFromAnotherMachine();
    void failedReplacementLeavesOldFile_data();
    void failedReplacementLeavesOldFile();
};

void tst_profilelock::twoCopiesWritingAtOnceLoseNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZELPA.ini"));
    // CARD20 begins with CARD2, so a key search that matched by prefix would overwrite /keep.jpg
    // and fail the comparison below.
    QVERIFY(writeFileBytes(path, "; mine\n[OTHER]\nX=1\n[FILES]\nCARD20=/keep.jpg\n"));
    const int count = 300;

    QProcess first;
    QProcess second;
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // start() doesn't wait for the helper to end, so both run at the same time; waiting for the
    // first before starting the second would remove the contention.
    first.start(writerProgram(), {QStringLiteral("write"), path, QStringLiteral("CARD1"), QStringLiteral("/a/"),
                                  QString::number(count)});
    second.start(writerProgram(), {QStringLiteral("write"), path, QStringLiteral("CARD2"), QStringLiteral("/b/"),
                                   QString::number(count)});
    QVERIFY(first.waitForFinished(60000));
    QVERIFY(second.waitForFinished(60000));
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);
    QCOMPARE(second.exitCode(), 0);

    // With a count of 300 the last value ends in 299, counting from 0.
    QCOMPARE(ReadProfileValue(Files, QStringLiteral("CARD1"), QString(), path), QStringLiteral("/a/299"));
    QCOMPARE(ReadProfileValue(Files, QStringLiteral("CARD2"), QString(), path), QStringLiteral("/b/299"));
    const QByteArray head("; mine\n[OTHER]\nX=1\n[FILES]\nCARD20=/keep.jpg\n");
    const QByteArray text = readFileBytes(path);
    // Either helper may get the lock first, and the key added first stays first, so both orders
    // are right. Comparing the whole text also catches doubled keys and damage to the other
    // section.
    QVERIFY2(text == head + "CARD1=/a/299\nCARD2=/b/299\n" || text == head + "CARD2=/b/299\nCARD1=/a/299\n",
             text.constData());
    QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("ZELPA.ini")});
}

void tst_profilelock::lockHeldByRunningCopyRefusesWrite()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZELPA.ini"));
    const QByteArray before("[FILES]\nCARD1=/old.jpg\n");
    QVERIFY(writeFileBytes(path, before));
    QLockFile held(profileLockPath(path));
    QVERIFY(held.tryLock(0));

    ProfileWriteSteps steps;
    steps.lockWait = 300ms;
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(writeProfileFile(path, "FILES", "CARD1", "/new.jpg", steps), 0);
    // The 10 ms below lockWait leave room for timer rounding; a write that gave up at once would
    // fail here.
    QVERIFY(timer.elapsed() >= 290);
    QVERIFY(timer.elapsed() < 2000);
    QCOMPARE(readFileBytes(path), before);
    QVERIFY(held.isLocked());

    held.unlock();
    // The same call now succeeds, which shows that the held lock was the reason for the 0 above.
    QVERIFY(writeProfileFile(path, "FILES", "CARD1", "/new.jpg", steps) != 0);
    QCOMPARE(readFileBytes(path), QByteArray("[FILES]\nCARD1=/new.jpg\n"));
}

void tst_profilelock::lockOfCrashedCopyIsTakenOver()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZELPA.ini"));
    QProcess crashing;
    crashing.start(writerProgram(), {QStringLiteral("crash"), path});
    QVERIFY(crashing.waitForFinished(10000));
    QCOMPARE(crashing.exitStatus(), QProcess::CrashExit);
    // Without a lock file left behind, the write below would succeed without taking anything over.
    QVERIFY(QFile::exists(profileLockPath(path)));

    QElapsedTimer timer;
    timer.start();
    QVERIFY(WriteProfileValue(Files, QStringLiteral("CARD3"), QStringLiteral("/c.jpg"), path).toInt() != 0);
    QVERIFY(timer.elapsed() < 1000);
    QCOMPARE(readFileBytes(path), QByteArray("[FILES]\nCARD3=/c.jpg\n"));
    QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("ZELPA.ini")});
}

// A lock whose process can't be looked for is trusted for a while, then
// taken to be left over.
void tst_profilelock::lockFromAnotherMachine_data()
{
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<bool>("written");
    QTest::newRow("fresh lock is respected") << 0 << false;
    QTest::newRow("old lock is taken over") << 60 << true;
}

void tst_profilelock::lockFromAnotherMachine()
{
    QFETCH(int, ageSeconds);
    QFETCH(bool, written);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZELPA.ini"));
    const QByteArray before("[FILES]\nCARD1=/old.jpg\n");
    QVERIFY(writeFileBytes(path, before));
    const QString lockPath = profileLockPath(path);
    // The host name isn't this machine's, so QLockFile can't tell whether process 4242 still runs
    // and has to go by the file's age.
    QVERIFY(writeFileBytes(lockPath, "4242\nzelpa\nanother-machine\nanother-machine-id\nanother-boot-id\n"));
    QFile lockFile(lockPath);
    QVERIFY(lockFile.open(QIODevice::ReadWrite));
    // Age is counted from the modification time, so 60 makes the lock look a minute old while 0
    // leaves it fresh throughout the 200 ms wait.
    QVERIFY(lockFile.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                                 QFileDevice::FileModificationTime));
    lockFile.close();

    ProfileWriteSteps steps;
    steps.lockWait = 200ms;
    QCOMPARE(writeProfileFile(path, "FILES", "CARD1", "/new.jpg", steps) != 0, written);
    QCOMPARE(readFileBytes(path), written ? QByteArray("[FILES]\nCARD1=/new.jpg\n") : before);
    // A lock that was taken over is removed after the write; a respected one must stay, since it
    // belongs to someone else.
    QCOMPARE(QFile::exists(lockPath), !written);
}

// The new text goes to a temporary file first; should putting it in place
// fail, the old file is still there, whole, and nothing else is left.
void tst_profilelock::failedReplacementLeavesOldFile_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::newRow("old file") << true;
    QTest::newRow("no file yet") << false;
}

void tst_profilelock::failedReplacementLeavesOldFile()
{
    QFETCH(bool, fileExists);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZELPA.ini"));
    const QByteArray before("; mine\n[FILES]\nCARD1=/old.jpg\nCARD2=/two.jpg\n");
    if (fileExists)
        QVERIFY(writeFileBytes(path, before));

    bool reached = false;
    ProfileWriteSteps steps;
    steps.commit = [&](QSaveFile &out) {
        reached = true;
        // everything is written by now, and none of it into the old file
        [&] {
            // A failing QCOMPARE or QVERIFY does a plain return, which wouldn't compile in the
            // outer lambda because it returns bool. Hence the inner void lambda; after a failure
            // the outer one still carries on to cancel.
            QCOMPARE(QFile::exists(path), fileExists);
            if (fileExists)
                QCOMPARE(readFileBytes(path), before);
            QVERIFY(QFile::exists(profileLockPath(path)));
        }();
        // After cancelWriting(), commit() discards the temporary file and returns false, which
        // stands in for a replacement that failed.
        out.cancelWriting();
        return out.commit();
    };
    QCOMPARE(writeProfileFile(path, "FILES", "CARD1", "/new.jpg", steps), 0);
    // A write that gave up earlier, say on the lock, would also return 0, so this proves the
    // commit step was the one that failed.
    QVERIFY(reached);
    QCOMPARE(QFile::exists(path), fileExists);
    if (fileExists)
        QCOMPARE(readFileBytes(path), before);
    QCOMPARE(folderEntries(dir.path()), fileExists ? QStringList{QStringLiteral("ZELPA.ini")} : QStringList());
}

// No GUI is needed, so the tests also run without a display. The moc include must follow the
// class, because Q_OBJECT is used in a source file.
QTEST_GUILESS_MAIN(tst_profilelock)
#include "tst_profilelock.moc"
