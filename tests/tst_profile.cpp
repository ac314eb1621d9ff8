#include "TestSupport.h"

#include "card_table/IniReadWrite.h"
#include "card_table/Module2.h"
#include "platform/ProfileApi.h"
#include "platform/ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <array>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Root writes into folders without write permission: only an actual attempt
// tells whether the folder keeps this process out.
bool folderRefusesNewFiles(const QString &dir)
{
    QFile probe(QDir(dir).filePath(QStringLiteral("attempt")));
    if (!probe.open(QIODevice::WriteOnly))
        return true;
    probe.remove();
    return false;
}

} // namespace

class tst_profile : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void readBackCutsAtTwoHundredFiftyFour();
    void missingFileGivesDefault();
    void changedFileIsReadAfresh_data();
    void changedFileIsReadAfresh();

    void write_data();
    void write();
    void exampleFileAfterTwoWrites();
    void roundTrip_data();
    void roundTrip();
    void refusedWriteLeavesFileUntouched_data();
    void refusedWriteLeavesFileUntouched();
    void unusableProfileFile_data();
    void unusableProfileFile();
    void readOnlyFolder_data();
    void readOnlyFolder();
    void writableFileInReadOnlyFolder();
    void symbolicLinkStaysLink();
    void permissionsKept();

    void profilePath();
};

void tst_profile::read_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("def");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray x254(254, 'x');
    QTest::newRow("found") << QByteArray("[FILES]\nCARD1=/a/b.jpg\n") << QByteArray("FILES")
                           << QByteArray("CARD1") << QByteArray("dflt") << 255 << QByteArray("/a/b.jpg");
    QTest::newRow("missing section") << QByteArray("[OTHER]\nCARD1=a\n") << QByteArray("FILES")
                                     << QByteArray("CARD1") << QByteArray("dflt") << 255 << QByteArray("dflt");
    QTest::newRow("missing key") << QByteArray("[FILES]\nCARD10=a\n") << QByteArray("FILES")
                                 << QByteArray("CARD1") << QByteArray("dflt") << 255 << QByteArray("dflt");
    QTest::newRow("empty value beats default") << QByteArray("[FILES]\nCARD1=\n") << QByteArray("FILES")
                                               << QByteArray("CARD1") << QByteArray("dflt") << 255 << QByteArray();
    QTest::newRow("blank value beats default") << QByteArray("[FILES]\nCARD1= \t \n") << QByteArray("FILES")
                                               << QByteArray("CARD1") << QByteArray("dflt") << 255 << QByteArray();
    QTest::newRow("names in other case") << QByteArray("[files]\ncard1=a\n") << QByteArray("Files")
                                         << QByteArray("CaRd1") << QByteArray("dflt") << 255 << QByteArray("a");
    QTest::newRow("case of other letters counts") << QByteArray("[ΑΡΧΕΙΑ]\nCARD1=a\n") << QByteArray("αρχεια")
                                                  << QByteArray("CARD1") << QByteArray("dflt") << 255 << QByteArray("dflt");
    QTest::newRow("blanks and tabs around names and value")
        << QByteArray(" \t[ FILES ]\t\n \tCARD1 \t= \t a  b \t\n") << QByteArray("FILES") << QByteArray("CARD1")
        << QByteArray("dflt") << 255 << QByteArray("a  b");
    QTest::newRow("double quotes") << QByteArray("[FILES]\nCARD1 = \" a b \" \n") << QByteArray("FILES")
                                   << QByteArray("CARD1") << QByteArray("dflt") << 255 << QByteArray(" a b ");
    QTest::newRow("single quotes") << QByteArray("[FILES]\nCARD1='a'\n") << QByteArray("FILES")
                                   << QByteArray("CARD1") << QByteArray("dflt") << 255 << QByteArray("a");
    QTest::newRow("only one pair of quotes") << QByteArray("[FILES]\nCARD1=\"\"a\"\"\n") << QByteArray("FILES")
                                             << QByteArray("CARD1") << QByteArray("dflt") << 255 << QByteArray("\"a\"");
    QTest::newRow("unmatched quotes kept") << QByteArray("[FILES]\nCARD1=\"a'\n") << QByteArray("FILES")
                                           << QByteArray("CARD1") << QByteArray("dflt") << 255 << QByteArray("\"a'");
    QTest::newRow("lone quote kept") << QByteArray("[FILES]\nCARD1=\"\n") << QByteArray("FILES")
                                     << QByteArray("CARD1") << QByteArray("dflt") << 255 << QByteArray("\"");
    QTest::newRow("comments") << QByteArray("; [FILES]\n[FILES]\n;CARD1=x\n  # CARD1=y\nCARD1=a\n")
                              << QByteArray("FILES") << QByteArray("CARD1") << QByteArray("dflt") << 255
                              << QByteArray("a");
    QTest::newRow("commented-out section") << QByteArray(";[FILES]\nCARD1=x\n") << QByteArray("FILES")
                                           << QByteArray("CARD1") << QByteArray("dflt") << 255 << QByteArray("dflt");
    QTest::newRow("; # = inside a value") << QByteArray("[FILES]\nCARD1=a;b #c=d\n") << QByteArray("FILES")
                                          << QByteArray("CARD1") << QByteArray("dflt") << 255
                                          << QByteArray("a;b #c=d");
    QTest::newRow("line without = is no key") << QByteArray("[FILES]\nCARD1\nCARD1 a\n") << QByteArray("FILES")
                                              << QByteArray("CARD1") << QByteArray("dflt") << 255 << QByteArray("dflt");
    QTest::newRow("key before any section") << QByteArray("CARD1=x\n[FILES]\n") << QByteArray("FILES")
                                            << QByteArray("CARD1") << QByteArray("dflt") << 255 << QByteArray("dflt");
    QTest::newRow("key of the next section") << QByteArray("[FILES]\n[OTHER]\nCARD1=x\n") << QByteArray("FILES")
                                             << QByteArray("CARD1") << QByteArray("dflt") << 255 << QByteArray("dflt");
    QTest::newRow("CRLF") << QByteArray("[FILES]\r\nCARD1=a\r\nCARD2=b\r\n") << QByteArray("FILES")
                          << QByteArray("CARD1") << QByteArray("dflt") << 255 << QByteArray("a");
    QTest::newRow("lone CR") << QByteArray("[FILES]\rCARD1=a\rCARD2=b\r") << QByteArray("FILES")
                             << QByteArray("CARD2") << QByteArray("dflt") << 255 << QByteArray("b");
    QTest::newRow("last line without newline") << QByteArray("[FILES]\nCARD1=a") << QByteArray("FILES")
                                               << QByteArray("CARD1") << QByteArray("dflt") << 255 << QByteArray("a");
    QTest::newRow("first of duplicate keys") << QByteArray("[FILES]\nCARD1=a\nCARD1=b\n") << QByteArray("FILES")
                                             << QByteArray("CARD1") << QByteArray("dflt") << 255 << QByteArray("a");
    QTest::newRow("first of duplicate sections") << QByteArray("[FILES]\nCARD2=a\n[FILES]\nCARD1=b\n")
                                                 << QByteArray("FILES") << QByteArray("CARD1") << QByteArray("dflt")
                                                 << 255 << QByteArray("dflt");
    QByteArray manyNames;
    for (int i = 0; i < 1500; ++i)
        manyNames += "NAME" + QByteArray::number(i) + "=x\n";
    QTest::newRow("key after fifteen hundred other names")
        << QByteArray("[FILES]\n" + manyNames + "card1=found\n") << QByteArray("FILES") << QByteArray("CARD1")
        << QByteArray("dflt") << 255 << QByteArray("found");
    QTest::newRow("first of duplicates after fifteen hundred names")
        << QByteArray("[FILES]\n" + manyNames + "CARD1=a\nCARD1=b\n") << QByteArray("FILES")
        << QByteArray("CARD1") << QByteArray("dflt") << 255 << QByteArray("a");
    QTest::newRow("first of duplicates around fifteen hundred names")
        << QByteArray("[FILES]\nCARD1=a\n" + manyNames + "CARD1=b\n") << QByteArray("FILES")
        << QByteArray("CARD1") << QByteArray("dflt") << 255 << QByteArray("a");
    QTest::newRow("missing among fifteen hundred names")
        << QByteArray("[FILES]\n" + manyNames + "[NEXT]\nCARD1=b\n") << QByteArray("FILES") << QByteArray("CARD1")
        << QByteArray("dflt") << 255 << QByteArray("dflt");
    QTest::newRow("runs of empty lines of every kind")
        << QByteArray(QByteArray(100000, '\n') + "[FILES]\r\n\r\n\r\r\n\n\rCARD1=a\r\r") << QByteArray("FILES")
        << QByteArray("CARD1") << QByteArray("dflt") << 255 << QByteArray("a");
    QTest::newRow("254-byte value whole") << QByteArray("[FILES]\nCARD1=" + x254 + "\n") << QByteArray("FILES")
                                          << QByteArray("CARD1") << QByteArray("dflt") << 255 << x254;
    QTest::newRow("255-byte value cut") << QByteArray("[FILES]\nCARD1=" + x254 + "y\n") << QByteArray("FILES")
                                        << QByteArray("CARD1") << QByteArray("dflt") << 255 << x254;
    QTest::newRow("long default cut") << QByteArray() << QByteArray("FILES") << QByteArray("CARD1")
                                      << QByteArray(300, 'd') << 255 << QByteArray(254, 'd');
    QTest::newRow("cut counts bytes") << QByteArray("[FILES]\nCARD1=αβ\n") << QByteArray("FILES")
                                      << QByteArray("CARD1") << QByteArray("dflt") << 4 << QByteArray("α\xCE");
    QTest::newRow("size 1 buffer") << QByteArray("[FILES]\nCARD1=a\n") << QByteArray("FILES")
                                   << QByteArray("CARD1") << QByteArray("dflt") << 1 << QByteArray();
    QTest::newRow("size 0 buffer") << QByteArray("[FILES]\nCARD1=a\n") << QByteArray("FILES")
                                   << QByteArray("CARD1") << QByteArray("dflt") << 0 << QByteArray();
}

void tst_profile::read()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, def);
    QFETCH(int, size);
    QFETCH(QByteArray, expected);

    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("ZELPA.ini")));
    QVERIFY(writeFileBytes(QString::fromUtf8(path), text));

    std::array<char, 300> buffer;
    buffer.fill('#');
    const auto count = GetPrivateProfileStringA(section.constData(), key.constData(), def.constData(),
                                                buffer.data(), std::uint32_t(size), path.constData());
    QCOMPARE(QByteArray(buffer.data(), qsizetype(count)), expected);
    if (size > 0)
        QCOMPARE(buffer[count], '\0');
    for (std::size_t i = std::size_t(size); i < buffer.size(); ++i)
        QCOMPARE(buffer[i], '#');
    QCOMPARE(readFileBytes(QString::fromUtf8(path)), text);
}

void tst_profile::readBackCutsAtTwoHundredFiftyFour()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZELPA.ini"));
    const QString longPath = QStringLiteral("/") + QString(300, QLatin1Char('p'));
    QVERIFY(WriteProfileValue(QStringLiteral("FILES"), QStringLiteral("CARD1"), longPath, path).toInt() != 0);
    QCOMPARE(ReadProfileValue(QStringLiteral("FILES"), QStringLiteral("CARD1"), QString(), path),
             longPath.left(254));
}

void tst_profile::missingFileGivesDefault()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZELPA.ini"));
    QCOMPARE(ReadProfileValue(QStringLiteral("FILES"), QStringLiteral("CARD1"), QString(), path), QString());
    QCOMPARE(ReadProfileValue(QStringLiteral("FILES"), QStringLiteral("CARD1"), QStringLiteral("κενό"), path),
             QStringLiteral("κενό"));
    QVERIFY(!QFileInfo::exists(path));
}

// Reads of a file left alone may be served from what an earlier read found;
// a change must show at once, even when the file keeps its size and its
// modification time is put back.
void tst_profile::changedFileIsReadAfresh_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("rewritten in place") << QStringLiteral("in place");
    QTest::newRow("replaced by another file") << QStringLiteral("replaced");
    QTest::newRow("written by the program") << QStringLiteral("written");
}

void tst_profile::changedFileIsReadAfresh()
{
    QFETCH(QString, change);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZELPA.ini"));
    const QString files = QStringLiteral("FILES");
    const QString card = QStringLiteral("CARD1");
    QVERIFY(writeFileBytes(path, "[FILES]\nCARD1=/aaaa.jpg\n"));
    QTest::qSleep(150);  // as a profile stands at start-up: written some time before
    QCOMPARE(ReadProfileValue(files, card, QString(), path), QStringLiteral("/aaaa.jpg"));
    QCOMPARE(ReadProfileValue(files, card, QString(), path), QStringLiteral("/aaaa.jpg"));

    const QByteArray narrowPath = QFile::encodeName(path);
    struct stat before {};
    QCOMPARE(::stat(narrowPath.constData(), &before), 0);
    const QByteArray changed("[FILES]\nCARD1=/bbbb.jpg\n");
    if (change == QLatin1String("in place")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(file.write(changed), changed.size());
    } else if (change == QLatin1String("replaced")) {
        const QString other = dir.filePath(QStringLiteral("other.ini"));
        QVERIFY(writeFileBytes(other, changed));
        QCOMPARE(::rename(QFile::encodeName(other).constData(), narrowPath.constData()), 0);
    } else {
        QVERIFY(WriteProfileValue(files, card, QStringLiteral("/bbbb.jpg"), path).toInt() != 0);
    }
    const timespec times[2] = {before.st_atim, before.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, narrowPath.constData(), times, 0), 0);
    QCOMPARE(readFileBytes(path), changed);

    QCOMPARE(ReadProfileValue(files, card, QString(), path), QStringLiteral("/bbbb.jpg"));
}

void tst_profile::write_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("replace keeps every other line")
        << QByteArray("; my deck\n[OTHER]\nX = 1\n\n[FILES]\nCARD1 = old\n;note\nCARD2=b\n[LAST]\nCARD1=z")
        << QByteArray("CARD1") << QByteArray("new")
        << QByteArray("; my deck\n[OTHER]\nX = 1\n\n[FILES]\nCARD1 = new\n;note\nCARD2=b\n[LAST]\nCARD1=z");
    QTest::newRow("replace only the first of duplicates")
        << QByteArray("[FILES]\nCARD1=a\nCARD1=b\n") << QByteArray("CARD1") << QByteArray("c")
        << QByteArray("[FILES]\nCARD1=c\nCARD1=b\n");
    QTest::newRow("replace keeps the key's spelling")
        << QByteArray("[ files ]\ncard1\t=\t'a'\n") << QByteArray("CARD1") << QByteArray("b")
        << QByteArray("[ files ]\ncard1\t=\tb\n");
    QTest::newRow("add after the last key line")
        << QByteArray("[FILES]\nCARD1=a\nCARD2=b\n; end of files\n\n[OTHER]\nX=1\n") << QByteArray("CARD3")
        << QByteArray("c") << QByteArray("[FILES]\nCARD1=a\nCARD2=b\nCARD3=c\n; end of files\n\n[OTHER]\nX=1\n");
    QTest::newRow("add into a section without keys")
        << QByteArray("[FILES]\n; none yet\n[OTHER]\n") << QByteArray("CARD1") << QByteArray("a")
        << QByteArray("[FILES]\nCARD1=a\n; none yet\n[OTHER]\n");
    QTest::newRow("add into the first of duplicate sections")
        << QByteArray("[FILES]\nCARD1=a\n[FILES]\nCARD2=b\n") << QByteArray("CARD2") << QByteArray("c")
        << QByteArray("[FILES]\nCARD1=a\nCARD2=c\n[FILES]\nCARD2=b\n");
    QTest::newRow("add after a last line without newline")
        << QByteArray("[FILES]\nCARD1=a") << QByteArray("CARD2") << QByteArray("b")
        << QByteArray("[FILES]\nCARD1=a\nCARD2=b");
    QTest::newRow("missing section appended")
        << QByteArray("; mine\n[OTHER]\nX=1\n") << QByteArray("CARD1") << QByteArray("a")
        << QByteArray("; mine\n[OTHER]\nX=1\n[FILES]\nCARD1=a\n");
    QTest::newRow("missing section after a last line without newline")
        << QByteArray("[OTHER]\nX=1") << QByteArray("CARD1") << QByteArray("a")
        << QByteArray("[OTHER]\nX=1\n[FILES]\nCARD1=a\n");
    QTest::newRow("empty file") << QByteArray("") << QByteArray("CARD1") << QByteArray("a")
                                << QByteArray("[FILES]\nCARD1=a\n");
    QTest::newRow("CRLF stays CRLF on add")
        << QByteArray("[FILES]\r\nCARD1=a\r\n") << QByteArray("CARD2") << QByteArray("b")
        << QByteArray("[FILES]\r\nCARD1=a\r\nCARD2=b\r\n");
    QTest::newRow("CRLF stays CRLF on replace")
        << QByteArray("[FILES]\r\nCARD1=a\r\n") << QByteArray("CARD1") << QByteArray("b")
        << QByteArray("[FILES]\r\nCARD1=b\r\n");
    QTest::newRow("CRLF stays CRLF on new section")
        << QByteArray("[OTHER]\r\nX=1\r\n") << QByteArray("CARD1") << QByteArray("a")
        << QByteArray("[OTHER]\r\nX=1\r\n[FILES]\r\nCARD1=a\r\n");
    QTest::newRow("lone CR stays lone CR")
        << QByteArray("[FILES]\rCARD1=a\r") << QByteArray("CARD2") << QByteArray("b")
        << QByteArray("[FILES]\rCARD1=a\rCARD2=b\r");
    QTest::newRow("add among empty lines")
        << QByteArray("[FILES]\n\n\nCARD1=a\n\n\n[OTHER]\n") << QByteArray("CARD2") << QByteArray("b")
        << QByteArray("[FILES]\n\n\nCARD1=a\nCARD2=b\n\n\n[OTHER]\n");
    QTest::newRow("line end of a first empty line")
        << QByteArray("\r\n\n[OTHER]\n") << QByteArray("CARD1") << QByteArray("a")
        << QByteArray("\r\n\n[OTHER]\n[FILES]\r\nCARD1=a\r\n");
    QTest::newRow("outer blanks quoted") << QByteArray("[FILES]\n") << QByteArray("CARD1") << QByteArray(" a\t")
                                         << QByteArray("[FILES]\nCARD1=\" a\t\"\n");
    QTest::newRow("outer quotes quoted") << QByteArray("[FILES]\n") << QByteArray("CARD1") << QByteArray("'a'")
                                         << QByteArray("[FILES]\nCARD1=\"'a'\"\n");
    QTest::newRow("inner quotes as they are") << QByteArray("[FILES]\n") << QByteArray("CARD1")
                                              << QByteArray("a \"b\" c") << QByteArray("[FILES]\nCARD1=a \"b\" c\n");
    QTest::newRow("empty value") << QByteArray("[FILES]\nCARD1=a\n") << QByteArray("CARD1") << QByteArray()
                                 << QByteArray("[FILES]\nCARD1=\n");
}

void tst_profile::write()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, after);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZELPA.ini"));
    QVERIFY(writeFileBytes(path, before));
    QVERIFY(WritePrivateProfileStringA("FILES", key.constData(), value.constData(),
                                       QFile::encodeName(path).constData())
            != 0);
    QCOMPARE(readFileBytes(path), after);
    QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("ZELPA.ini")});
}

void tst_profile::exampleFileAfterTwoWrites()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZELPA.ini"));
    const QString files = QStringLiteral("FILES");
    QVERIFY(WriteProfileValue(files, QStringLiteral("CARD1"), QStringLiteral("C:\\Pictures\\deck\\ace.jpg"), path)
                .toInt()
            != 0);
    QVERIFY(WriteProfileValue(files, QStringLiteral("CARD7"), QStringLiteral("D:\\Photos\\sea.jpg"), path).toInt()
            != 0);
    QCOMPARE(readFileBytes(path), QByteArray("[FILES]\nCARD1=C:\\Pictures\\deck\\ace.jpg\nCARD7=D:\\Photos\\sea.jpg\n"));
    QCOMPARE(ReadProfileValue(files, QStringLiteral("CARD7"), QString(), path), QStringLiteral("D:\\Photos\\sea.jpg"));
    QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("ZELPA.ini")});
}

void tst_profile::roundTrip_data()
{
    QTest::addColumn<QString>("value");

    QTest::newRow("leading blank") << QStringLiteral(" /a.jpg");
    QTest::newRow("trailing blank") << QStringLiteral("/a.jpg ");
    QTest::newRow("outer tabs") << QStringLiteral("\t/a.jpg\t");
    QTest::newRow("double quotes around") << QStringLiteral("\"/a.jpg\"");
    QTest::newRow("single quotes around") << QStringLiteral("'/a.jpg'");
    QTest::newRow("two quotes only") << QStringLiteral("\"\"");
    QTest::newRow("quote then blank") << QStringLiteral("\"/a.jpg\" ");
    QTest::newRow("lone quote") << QStringLiteral("'");
    QTest::newRow("; # = [ ]") << QStringLiteral("/x;y#z=w/[FILES]/a.jpg");
    QTest::newRow("Greek") << QStringLiteral("/home/ελένη/Εικόνες/άσσος κούπα.jpg");
    QTest::newRow("empty") << QString();
}

void tst_profile::roundTrip()
{
    QFETCH(QString, value);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZELPA.ini"));
    const QString files = QStringLiteral("FILES");
    // once into a new key, once over an old value
    for (const QString &key : {QStringLiteral("CARD2"), QStringLiteral("CARD1")}) {
        QVERIFY(WriteProfileValue(files, QStringLiteral("CARD1"), QStringLiteral("old"), path).toInt() != 0);
        QVERIFY(WriteProfileValue(files, key, value, path).toInt() != 0);
        QCOMPARE(ReadProfileValue(files, key, QStringLiteral("dflt"), path), value);
    }
}

void tst_profile::refusedWriteLeavesFileUntouched_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    const QString files = QStringLiteral("FILES");
    const QString card = QStringLiteral("CARD1");
    QTest::newRow("LF in value") << files << card << QStringLiteral("/a\nCARD2=/b.jpg");
    QTest::newRow("CR in value") << files << card << QStringLiteral("/a\r[X]");
    QTest::newRow("CRLF in value") << files << card << QStringLiteral("/a\r\n");
    QTest::newRow("NUL in value") << files << card << (QStringLiteral("/a.jpg") + QChar(u'\0') + QStringLiteral("x"));
    QTest::newRow("LF in key") << files << QStringLiteral("CARD1\n[X]") << QStringLiteral("/a.jpg");
    QTest::newRow("= in key") << files << QStringLiteral("CARD1=x") << QStringLiteral("/a.jpg");
    QTest::newRow("key starting ;") << files << QStringLiteral(";CARD1") << QStringLiteral("/a.jpg");
    QTest::newRow("key with outer blank") << files << QStringLiteral(" CARD1") << QStringLiteral("/a.jpg");
    QTest::newRow("empty key") << files << QString() << QStringLiteral("/a.jpg");
    QTest::newRow("] in section") << QStringLiteral("FILES]x") << card << QStringLiteral("/a.jpg");
    QTest::newRow("NUL in section") << (files + QChar(u'\0')) << card << QStringLiteral("/a.jpg");
}

void tst_profile::refusedWriteLeavesFileUntouched()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZELPA.ini"));
    const QByteArray before("[FILES]\nCARD1=/old.jpg\n");
    QVERIFY(writeFileBytes(path, before));
    QCOMPARE(WriteProfileValue(section, key, value, path).toInt(), 0);
    QCOMPARE(readFileBytes(path), before);

    QTemporaryDir empty;
    const QString newPath = empty.filePath(QStringLiteral("ZELPA.ini"));
    QCOMPARE(WriteProfileValue(section, key, value, newPath).toInt(), 0);
    QCOMPARE(folderEntries(empty.path()), QStringList());
}

// Whatever else stands at the profile path is neither read nor replaced, and
// nothing waits on it.
void tst_profile::unusableProfileFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder") << QStringLiteral("folder");
    QTest::newRow("FIFO") << QStringLiteral("fifo");
    QTest::newRow("file without read permission") << QStringLiteral("unreadable");
    QTest::newRow("larger than any profile") << QStringLiteral("huge");
}

void tst_profile::unusableProfileFile()
{
    QFETCH(QString, kind);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZELPA.ini"));
    const QByteArray narrowPath = QFile::encodeName(path);
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ZELPA.ini")));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(narrowPath.constData(), 0600), 0);
    } else if (kind == QLatin1String("huge")) {
        // sparse: it takes no room on the disk
        QVERIFY(writeFileBytes(path, "[FILES]\nCARD1=/old.jpg\n"));
        QVERIFY(QFile::resize(path, MaxProfileBytes + 1));
    } else {
        QVERIFY(writeFileBytes(path, "[FILES]\nCARD1=/old.jpg\n"));
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        QFile attempt(path);
        if (attempt.open(QIODevice::ReadOnly))
            QSKIP("this user reads files without read permission");
    }
    const QFileInfo before(path);

    QCOMPARE(ReadProfileValue(QStringLiteral("FILES"), QStringLiteral("CARD1"), QStringLiteral("dflt"), path),
             QStringLiteral("dflt"));
    QCOMPARE(WriteProfileValue(QStringLiteral("FILES"), QStringLiteral("CARD1"), QStringLiteral("/a.jpg"), path)
                 .toInt(),
             0);

    const QFileInfo after(path);
    QCOMPARE(after.isDir(), before.isDir());
    QCOMPARE(after.isFile(), before.isFile());
    QCOMPARE(after.size(), before.size());
    QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("ZELPA.ini")});
    if (kind == QLatin1String("unreadable")) {
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(readFileBytes(path), QByteArray("[FILES]\nCARD1=/old.jpg\n"));
    }
}

void tst_profile::readOnlyFolder_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::newRow("no file yet") << false;
    QTest::newRow("read-only file") << true;
}

void tst_profile::readOnlyFolder()
{
    QFETCH(bool, fileExists);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZELPA.ini"));
    const QByteArray before("[FILES]\nCARD1=/old.jpg\n");
    if (fileExists) {
        QVERIFY(writeFileBytes(path, before));
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
    }
    const auto writable = QFile::permissions(dir.path());
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const bool refused = folderRefusesNewFiles(dir.path());

    const int result = refused ? WriteProfileValue(QStringLiteral("FILES"), QStringLiteral("CARD1"),
                                                   QStringLiteral("/new.jpg"), path)
                                     .toInt()
                               : -1;
    QVERIFY(QFile::setPermissions(dir.path(), writable));
    if (!refused)
        QSKIP("this user writes into folders without write permission");

    QCOMPARE(result, 0);
    QCOMPARE(folderEntries(dir.path()), fileExists ? QStringList{QStringLiteral("ZELPA.ini")} : QStringList());
    if (fileExists)
        QCOMPARE(readFileBytes(path), before);
}

void tst_profile::writableFileInReadOnlyFolder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZELPA.ini"));
    QVERIFY(writeFileBytes(path, "; mine\n[FILES]\nCARD1=/old.jpg\n"));
    const auto writable = QFile::permissions(dir.path());
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const bool refused = folderRefusesNewFiles(dir.path());

    const int result = refused ? WriteProfileValue(QStringLiteral("FILES"), QStringLiteral("CARD1"),
                                                   QStringLiteral("/new.jpg"), path)
                                     .toInt()
                               : -1;
    QVERIFY(QFile::setPermissions(dir.path(), writable));
    if (!refused)
        QSKIP("this user writes into folders without write permission");

    QVERIFY(result != 0);
    QCOMPARE(readFileBytes(path), QByteArray("; mine\n[FILES]\nCARD1=/new.jpg\n"));
    QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("ZELPA.ini")});
}

void tst_profile::symbolicLinkStaysLink()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("kept")));
    const QString target = dir.filePath(QStringLiteral("kept/deck.ini"));
    const QString link = dir.filePath(QStringLiteral("ZELPA.ini"));
    QVERIFY(writeFileBytes(target, "[FILES]\nCARD1=/old.jpg\n"));
    QCOMPARE(::symlink("kept/deck.ini", QFile::encodeName(link).constData()), 0);

    QVERIFY(WriteProfileValue(QStringLiteral("FILES"), QStringLiteral("CARD2"), QStringLiteral("/b.jpg"), link)
                .toInt()
            != 0);
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFile::symLinkTarget(link), target);
    QCOMPARE(readFileBytes(target), QByteArray("[FILES]\nCARD1=/old.jpg\nCARD2=/b.jpg\n"));
    QCOMPARE(folderEntries(dir.filePath(QStringLiteral("kept"))), QStringList{QStringLiteral("deck.ini")});
}

void tst_profile::permissionsKept()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZELPA.ini"));
    QVERIFY(writeFileBytes(path, "[FILES]\n"));
    const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    QVERIFY(QFile::setPermissions(path, permissions));

    QVERIFY(WriteProfileValue(QStringLiteral("FILES"), QStringLiteral("CARD1"), QStringLiteral("/a.jpg"), path)
                .toInt()
            != 0);
    QCOMPARE(readFileBytes(path), QByteArray("[FILES]\nCARD1=/a.jpg\n"));
    QCOMPARE(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), permissions);
}

// The separator is '/': a backslash is an ordinary character in a Linux file
// name and would put the file beside the start-up folder instead of in it.
void tst_profile::profilePath()
{
    Module2 root;
    root.StartDir = QStringLiteral("/");
    root.ProfileName = QStringLiteral("ZELPA.ini");
    QCOMPARE(root.profilePath(), QStringLiteral("//ZELPA.ini"));

    QTemporaryDir dir;
    Module2 module;
    module.StartDir = dir.path();
    module.ProfileName = QStringLiteral("ZELPA.ini");
    QVERIFY(WriteProfileValue(QStringLiteral("FILES"), QStringLiteral("CARD1"), QStringLiteral("/a.jpg"),
                              module.profilePath())
                .toInt()
            != 0);
    QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("ZELPA.ini")});
}

QTEST_MAIN(tst_profile)
#include "tst_profile.moc"
