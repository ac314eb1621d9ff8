/*
 * Pins down, byte for byte, how INI profiles are read and written, both through the Windows-style
 * narrow calls and through ReadProfileValue and WriteProfileValue, which work on QString. The read
 * tests give a file's text and the value expected from it; the write tests compare the whole file
 * before and after, so untouched lines, line ends and encoding count too. A write returns 0 when
 * it is refused and something else when it succeeds. The remaining tests put odd things at the
 * path, such as links, FIFOs and files without permissions. Each test function makes its own
 * temporary folder, so no state passes from one to the next.
 */
#include "testsupport/TestFiles.h"
#include "Unprivileged.h"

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
    // The name must differ from the profile's, as opening for writing would empty an existing
    // file.
    QFile probe(QDir(dir).filePath(QStringLiteral("attempt")));
    if (!probe.open(QIODevice::WriteOnly))
        return true;
    // The attempt has to go again: later checks list the folder and expect nothing beside the
    // profile.
    probe.remove();
    return false;
}

// Text as a Windows editor saves it as "Unicode": UTF-16 little-endian
// behind the mark FF FE.
QByteArray utf16(const QString &text)
{
    QByteArray bytes("\xFF\xFE");
    for (const QChar c : text) {
        // Low byte first: the Greek capital alpha, U+0391, becomes 91 03. A character outside the
        // basic plane is two QChars and so becomes two such pairs.
        bytes += char(c.unicode() & 0xff);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

// One case of a read: what it is about; the rest as most cases have it.
struct ReadCase
{
    // Text and expected value come first so that a plain case can be written as {text, expected}.
    // Moving these fields would silently change the meaning of those rows, as all three neighbours
    // are byte arrays.
    QByteArray text;
    QByteArray expected;
    QByteArray key = "CARD1";
    QByteArray section = "FILES";
    QByteArray def = "dflt";
    // Room for 254 bytes of value and the closing NUL.
    int size = 255;
};

// The values are streamed in the order of the columns in read_data, which isn't the order of the
// fields in ReadCase.
void addRead(const char *name, const ReadCase &c)
{
    QTest::newRow(name) << c.text << c.section << c.key << c.def << c.size << c.expected;
}

// The ways changedFileIsReadAfresh gives the file its new content: overwriting the same file,
// renaming another over it, or calling WriteProfileValue.
enum class Change { InPlace, Replaced, Written };
// What unusableProfileFile puts at the profile's path.
enum class Unusable { Folder, Fifo, Unreadable, Huge };

} // namespace

// Qt needs these declarations at global scope, ahead of the first use of the enums as column
// types.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Unusable)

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
    void refusedWriteKeepsFileEncoding_data();
    void refusedWriteKeepsFileEncoding();
    void unusableProfileFile_data();
    void unusableProfileFile();
    void unwritableProfile_data();
    void unwritableProfile();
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
    addRead("found", {"[FILES]\nCARD1=/a/b.jpg\n", "/a/b.jpg"});
    addRead("missing section", {"[OTHER]\nCARD1=a\n", "dflt"});
    // CARD10 begins with CARD1; only a match of the whole name counts.
    addRead("missing key", {"[FILES]\nCARD10=a\n", "dflt"});
    // A key that is present answers even with nothing behind the =, so the default is for missing
    // keys only.
    addRead("empty value beats default", {"[FILES]\nCARD1=\n", ""});
    addRead("blank value beats default", {"[FILES]\nCARD1= \t \n", ""});
    addRead("names in other case", {.text = "[files]\ncard1=a\n", .expected = "a", .key = "CaRd1", .section = "Files"});
    // Only the letters A to Z are matched regardless of case. Greek capitals and small letters are
    // different names.
    addRead("case of other letters counts", {.text = "[ΑΡΧΕΙΑ]\nCARD1=a\n", .expected = "dflt", .section = "αρχεια"});
    addRead("blanks and tabs around names and value", {" \t[ FILES ]\t\n \tCARD1 \t= \t a  b \t\n", "a  b"});
    addRead("blanks around the names asked for",
            {.text = "[FILES]\nCARD1=a\n", .expected = "a", .key = "\t CARD1 ", .section = "  FILES\t"});
    // Blanks outside the quotes go first, then the quotes, and the blanks that stood inside them
    // stay.
    addRead("double quotes", {"[FILES]\nCARD1 = \" a b \" \n", " a b "});
    addRead("single quotes", {"[FILES]\nCARD1='a'\n", "a"});
    // One pair comes off and the inner pair stays, so a value that needs its own quotes can be
    // stored inside another pair.
    addRead("only one pair of quotes", {"[FILES]\nCARD1=\"\"a\"\"\n", "\"a\""});
    addRead("unmatched quotes kept", {"[FILES]\nCARD1=\"a'\n", "\"a'"});
    // A single character can't be both the opening and the closing quote.
    addRead("lone quote kept", {"[FILES]\nCARD1=\"\n", "\""});
    addRead("comments", {"; [FILES]\n[FILES]\n;CARD1=x\n  # CARD1=y\nCARD1=a\n", "a"});
    addRead("commented-out section", {";[FILES]\nCARD1=x\n", "dflt"});
    // The comment marks count only at the start of a line, after any blanks.
    addRead("; # = inside a value", {"[FILES]\nCARD1=a;b #c=d\n", "a;b #c=d"});
    addRead("line without = is no key", {"[FILES]\nCARD1\nCARD1 a\n", "dflt"});
    addRead("key before any section", {"CARD1=x\n[FILES]\n", "dflt"});
    addRead("key of the next section", {"[FILES]\n[OTHER]\nCARD1=x\n", "dflt"});
    // The name here is "FILES]", because the last ] on the line closes it, so a search for FILES
    // finds nothing.
    addRead("section name runs to the last ]", {"[FILES]]\nCARD1=x\n", "dflt"});
    addRead("] inside a section name", {.text = "[FI]LES]\nCARD1=x\n", .expected = "x", .section = "FI]LES"});
    // What follows the last ] is ignored, which leaves room for a note as long as the note has no
    // ] of its own.
    addRead("note after the section line", {"[FILES] ; my deck\nCARD1=a\n", "a"});
    addRead("CRLF", {"[FILES]\r\nCARD1=a\r\nCARD2=b\r\n", "a"});
    addRead("lone CR", {.text = "[FILES]\rCARD1=a\rCARD2=b\r", .expected = "b", .key = "CARD2"});
    addRead("last line without newline", {"[FILES]\nCARD1=a", "a"});
    addRead("first of duplicate keys", {"[FILES]\nCARD1=a\nCARD1=b\n", "a"});
    // The search ends with the first [FILES] section. CARD1 stands only in the second, so the
    // default comes back.
    addRead("first of duplicate sections", {"[FILES]\nCARD2=a\n[FILES]\nCARD1=b\n", "dflt"});
    // A section large enough that any shortcut for long sections has to keep the rules of the
    // short ones: names match in any case, and the first duplicate wins.
    QByteArray manyNames;
    for (int i = 0; i < 1500; ++i)
        manyNames += "NAME" + QByteArray::number(i) + "=x\n";
    addRead("key after fifteen hundred other names", {"[FILES]\n" + manyNames + "card1=found\n", "found"});
    addRead("first of duplicates after fifteen hundred names", {"[FILES]\n" + manyNames + "CARD1=a\nCARD1=b\n", "a"});
    addRead("first of duplicates around fifteen hundred names",
            {"[FILES]\nCARD1=a\n" + manyNames + "CARD1=b\n", "a"});
    addRead("missing among fifteen hundred names", {"[FILES]\n" + manyNames + "[NEXT]\nCARD1=b\n", "dflt"});
    // CR LF counts as one line end, while a lone CR or a lone LF is also one. The hundred thousand
    // empty lines show that long runs are handled too.
    addRead("runs of empty lines of every kind",
            {QByteArray(100000, '\n') + "[FILES]\r\n\r\n\r\r\n\n\rCARD1=a\r\r", "a"});

    // a NUL ends the value, as it ends any narrow string
    addRead("NUL ends the value", {"[FILES]\nCARD1=/a.jpg" + QByteArray(1, '\0') + "/b.jpg\n", "/a.jpg"});
    // The key exists and its value is empty, so the default isn't used.
    addRead("NUL first in the value", {"[FILES]\nCARD1=" + QByteArray(1, '\0') + "/b.jpg\n", ""});
    // The quotes come off before the NUL cuts. The other way round the cut would leave "a with an
    // unmatched quote, which would be kept.
    addRead("NUL before a closing quote", {"[FILES]\nCARD1=\"a" + QByteArray(1, '\0') + "b\"\n", "a"});
    addRead("NUL in another line", {"[FILES]\nX=" + QByteArray(1, '\0') + "\nCARD1=/a.jpg\n", "/a.jpg"});

    // the default, when it is what comes back, as Windows gives it
    addRead("default without trailing blanks", {.text = "[FILES]\n", .expected = "d f", .def = "d f \t "});
    // Values from the file lose blanks on both sides; the default loses only those at its end.
    addRead("default keeps leading blanks", {.text = "[FILES]\n", .expected = " d", .def = " d"});
    addRead("default without double quotes", {.text = "", .expected = " d ", .def = "\" d \""});
    addRead("default without single quotes", {.text = "", .expected = "d", .def = "'d'"});
    // With the blanks gone first, the closing quote is the last character and the pair can be
    // seen. In the other order both quotes would stay.
    addRead("default's trailing blanks go before its quotes",
            {.text = "[OTHER]\n", .expected = "d", .def = "\"d\"  "});
    addRead("default loses only one pair of quotes", {.text = "", .expected = "\"d\"", .def = "\"\"d\"\""});
    addRead("default keeps unmatched quotes", {.text = "", .expected = "\"d'", .def = "\"d'"});
    addRead("default of blanks only", {.text = "", .expected = "", .def = "   "});

    // files saved by Windows editors
    addRead("UTF-8 mark", {"\xEF\xBB\xBF[FILES]\r\nCARD1=/a.jpg\r\n", "/a.jpg"});
    // The literal is in two parts because the C and A of CARD1 are hexadecimal digits and would be
    // read as part of the \xBF escape.
    addRead("UTF-8 mark, key on the first line",
            {.text = "\xEF\xBB\xBF" "CARD1=x\n[FILES]\nCARD2=b", .expected = "b", .key = "CARD2"});
    addRead("UTF-16LE with its mark",
            {utf16(QStringLiteral("[FILES]\r\nCARD1=/home/ελένη/άσσος.jpg\r\n")), "/home/ελένη/άσσος.jpg"});
    addRead("UTF-16LE names in other case",
            {.text = utf16(QStringLiteral("[Files]\r\ncard2 = a\r\n")), .expected = "a", .key = "CARD2"});
    addRead("UTF-16LE missing key", {utf16(QStringLiteral("[FILES]\r\nCARD2=a\r\n")), "dflt"});
    // Size 4 leaves three bytes. In UTF-8 the value is CE B1 CE B2, so the cut falls inside the
    // second letter and CE is left over. The UTF-16 text is therefore turned into UTF-8 before it
    // is cut.
    addRead("UTF-16LE cut counts narrow bytes",
            {.text = utf16(QStringLiteral("[FILES]\nCARD1=αβ\n")), .expected = "α\xCE", .size = 4});
    // The single byte left at the end is ignored when reading; refusedWriteKeepsFileEncoding shows
    // that writing to such a file is refused.
    addRead("UTF-16LE of odd length", {utf16(QStringLiteral("[FILES]\nCARD1=a\n")) + 'x', "a"});
    addRead("UTF-16LE NUL ends the value", {utf16(QStringLiteral("[FILES]\nCARD1=a") + QChar(u'\0') + QStringLiteral("b\n")), "a"});

    addRead("254-byte value whole", {"[FILES]\nCARD1=" + x254 + "\n", x254});
    addRead("255-byte value cut", {"[FILES]\nCARD1=" + x254 + "y\n", x254});
    // The limit applies to the default as well as to values found in the file.
    addRead("long default cut", {.text = "", .expected = QByteArray(254, 'd'), .def = QByteArray(300, 'd')});
    addRead("cut counts bytes", {.text = "[FILES]\nCARD1=αβ\n", .expected = "α\xCE", .size = 4});
    // The closing NUL takes the only byte, so the value is empty.
    addRead("size 1 buffer", {.text = "[FILES]\nCARD1=a\n", .expected = "", .size = 1});
    // Nothing may be written here, not even the NUL, and the count is 0.
    addRead("size 0 buffer", {.text = "[FILES]\nCARD1=a\n", .expected = "", .size = 0});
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
    // The marks show afterwards which bytes were written. The buffer is larger than any size a row
    // passes, so a write past the stated size lands in memory the test owns and can be seen.
    buffer.fill('#');
    const auto count = GetPrivateProfileStringA(section.constData(), key.constData(), def.constData(),
                                                buffer.data(), std::uint32_t(size), path.constData());
    // The count leaves out the closing NUL: for size 4 and a longer value it is 3.
    QCOMPARE(QByteArray(buffer.data(), qsizetype(count)), expected);
    if (size > 0)
        QCOMPARE(buffer[count], '\0');
    // From the stated size onwards each byte must still be a mark; for size 0 that is the whole
    // buffer.
    for (std::size_t i = std::size_t(size); i < buffer.size(); ++i)
        QCOMPARE(buffer[i], '#');
    // Reading must not tidy or rewrite the file.
    QCOMPARE(readFileBytes(QString::fromUtf8(path)), text);

    // the program's own read builds its text from the count
    if (size == 255) {
        // ReadProfileValue takes no size, so only the rows with the usual 255 can be compared with
        // it.
        QCOMPARE(ReadProfileValue(QString::fromUtf8(section), QString::fromUtf8(key), QString::fromUtf8(def),
                                  QString::fromUtf8(path)),
                 QString::fromUtf8(expected));
    }
}

void tst_profile::readBackCutsAtTwoHundredFiftyFour()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZELPA.ini"));
    const QString longPath = QStringLiteral("/") + QString(300, QLatin1Char('p'));
    // The path is 301 characters long, and the write takes it without complaint; the cut shows
    // only in the reading.
    QVERIFY(WriteProfileValue(QStringLiteral("FILES"), QStringLiteral("CARD1"), longPath, path).toInt() != 0);
    QCOMPARE(ReadProfileValue(QStringLiteral("FILES"), QStringLiteral("CARD1"), QString(), path),
             longPath.left(254));
}

void tst_profile::missingFileGivesDefault()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZELPA.ini"));
    // The default here is empty, so a missing file looks the same as an empty value to a caller
    // who passes no default.
    QCOMPARE(ReadProfileValue(QStringLiteral("FILES"), QStringLiteral("CARD1"), QString(), path), QString());
    QCOMPARE(ReadProfileValue(QStringLiteral("FILES"), QStringLiteral("CARD1"), QStringLiteral("κενό"), path),
             QStringLiteral("κενό"));
    // The default is trimmed and unquoted even when there is no file to look in.
    QCOMPARE(ReadProfileValue(QStringLiteral("FILES"), QStringLiteral("CARD1"), QStringLiteral("\"κενό\"  "), path),
             QStringLiteral("κενό"));
    // Asking for a value must not create the file.
    QVERIFY(!QFileInfo::exists(path));
}

// Every read sees the file as it is now: a change shows at once, even when
// the file keeps its size and its modification time is put back.
void tst_profile::changedFileIsReadAfresh_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("rewritten in place") << Change::InPlace;
    QTest::newRow("replaced by another file") << Change::Replaced;
    QTest::newRow("written by the program") << Change::Written;
}

void tst_profile::changedFileIsReadAfresh()
{
    QFETCH(Change, change);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZELPA.ini"));
    const QString files = QStringLiteral("FILES");
    const QString card = QStringLiteral("CARD1");
    QVERIFY(writeFileBytes(path, "[FILES]\nCARD1=/aaaa.jpg\n"));
    QCOMPARE(ReadProfileValue(files, card, QString(), path), QStringLiteral("/aaaa.jpg"));
    // Read twice before the change, so that any copy kept from an earlier read would be in use by
    // now.
    QCOMPARE(ReadProfileValue(files, card, QString(), path), QStringLiteral("/aaaa.jpg"));

    const QByteArray narrowPath = QFile::encodeName(path);
    struct stat before {};
    QCOMPARE(::stat(narrowPath.constData(), &before), 0);
    // Exactly as long as the old text, 24 bytes, so the size gives nothing away.
    const QByteArray changed("[FILES]\nCARD1=/bbbb.jpg\n");
    if (change == Change::InPlace) {
        QFile file(path);
        // Opening for reading and writing doesn't empty the file, so it stays the same file and
        // only its bytes change. The QFile closes at the end of this block, before the times are
        // put back.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(file.write(changed), changed.size());
    } else if (change == Change::Replaced) {
        const QString other = dir.filePath(QStringLiteral("other.ini"));
        QVERIFY(writeFileBytes(other, changed));
        // The path now leads to a different file, so anything remembered about the old one no
        // longer applies.
        QCOMPARE(::rename(QFile::encodeName(other).constData(), narrowPath.constData()), 0);
    } else {
        QVERIFY(WriteProfileValue(files, card, QStringLiteral("/bbbb.jpg"), path).toInt() != 0);
    }
    // Access and modification time go back to their old values. This has to follow the change,
    // which would set them anew.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, narrowPath.constData(), times, 0), 0);
    // Makes sure that the new text really is in the file, so a failure below can only come from
    // the reading.
    QCOMPARE(readFileBytes(path), changed);

    QCOMPARE(ReadProfileValue(files, card, QString(), path), QStringLiteral("/bbbb.jpg"));
}

void tst_profile::write_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("after");

    // Only the first CARD1 inside [FILES] changes. The blanks round its = stay, the CARD1 of
    // [LAST] is left alone, and the last line still has no line end.
    QTest::newRow("replace keeps every other line")
        << QByteArray("; my deck\n[OTHER]\nX = 1\n\n[FILES]\nCARD1 = old\n;note\nCARD2=b\n[LAST]\nCARD1=z")
        << QByteArray("CARD1") << QByteArray("new")
        << QByteArray("; my deck\n[OTHER]\nX = 1\n\n[FILES]\nCARD1 = new\n;note\nCARD2=b\n[LAST]\nCARD1=z");
    // The one that changes is the one a read finds; changing the second would leave the old value
    // in effect.
    QTest::newRow("replace only the first of duplicates")
        << QByteArray("[FILES]\nCARD1=a\nCARD1=b\n") << QByteArray("CARD1") << QByteArray("c")
        << QByteArray("[FILES]\nCARD1=c\nCARD1=b\n");
    // The value is replaced together with its old quotes, while the key, its tabs and the section
    // line keep their look.
    QTest::newRow("replace keeps the key's spelling")
        << QByteArray("[ files ]\ncard1\t=\t'a'\n") << QByteArray("CARD1") << QByteArray("b")
        << QByteArray("[ files ]\ncard1\t=\tb\n");
    // The new line goes behind the last key, ahead of the comment and the empty line that close
    // the section.
    QTest::newRow("add after the last key line")
        << QByteArray("[FILES]\nCARD1=a\nCARD2=b\n; end of files\n\n[OTHER]\nX=1\n") << QByteArray("CARD3")
        << QByteArray("c") << QByteArray("[FILES]\nCARD1=a\nCARD2=b\nCARD3=c\n; end of files\n\n[OTHER]\nX=1\n");
    // With no key to follow, the line goes directly below the section line.
    QTest::newRow("add into a section without keys")
        << QByteArray("[FILES]\n; none yet\n[OTHER]\n") << QByteArray("CARD1") << QByteArray("a")
        << QByteArray("[FILES]\nCARD1=a\n; none yet\n[OTHER]\n");
    // CARD2 exists only in the second [FILES], which reading never reaches, so it counts as
    // missing and is added to the first.
    QTest::newRow("add into the first of duplicate sections")
        << QByteArray("[FILES]\nCARD1=a\n[FILES]\nCARD2=b\n") << QByteArray("CARD2") << QByteArray("c")
        << QByteArray("[FILES]\nCARD1=a\nCARD2=c\n[FILES]\nCARD2=b\n");
    // The old last line gets a line end so that the new one can follow, and the file still ends
    // without one.
    QTest::newRow("add after a last line without newline")
        << QByteArray("[FILES]\nCARD1=a") << QByteArray("CARD2") << QByteArray("b")
        << QByteArray("[FILES]\nCARD1=a\nCARD2=b");
    QTest::newRow("missing section appended")
        << QByteArray("; mine\n[OTHER]\nX=1\n") << QByteArray("CARD1") << QByteArray("a")
        << QByteArray("; mine\n[OTHER]\nX=1\n[FILES]\nCARD1=a\n");
    // A new section does end with a line end, even in a file that had none; only the key added in
    // the row above keeps that trait.
    QTest::newRow("missing section after a last line without newline")
        << QByteArray("[OTHER]\nX=1") << QByteArray("CARD1") << QByteArray("a")
        << QByteArray("[OTHER]\nX=1\n[FILES]\nCARD1=a\n");
    // With no line to copy from, LF is used.
    QTest::newRow("empty file") << QByteArray("") << QByteArray("CARD1") << QByteArray("a")
                                << QByteArray("[FILES]\nCARD1=a\n");
    QTest::newRow("CRLF stays CRLF on add")
        << QByteArray("[FILES]\r\nCARD1=a\r\n") << QByteArray("CARD2") << QByteArray("b")
        << QByteArray("[FILES]\r\nCARD1=a\r\nCARD2=b\r\n");
    // The CR belongs to the line end and not to the value, so it must survive the change.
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
    // The first line end in the file decides for new lines: it is CR LF, even though the lines
    // after it end in LF.
    QTest::newRow("line end of a first empty line")
        << QByteArray("\r\n\n[OTHER]\n") << QByteArray("CARD1") << QByteArray("a")
        << QByteArray("\r\n\n[OTHER]\n[FILES]\r\nCARD1=a\r\n");
    // Reading would strip the outer blanks, so the writer puts quotes round the value to keep
    // them.
    QTest::newRow("outer blanks quoted") << QByteArray("[FILES]\n") << QByteArray("CARD1") << QByteArray(" a\t")
                                         << QByteArray("[FILES]\nCARD1=\" a\t\"\n");
    // Reading would take the outer quotes for wrapping and remove them, so a second pair goes
    // round the first.
    QTest::newRow("outer quotes quoted") << QByteArray("[FILES]\n") << QByteArray("CARD1") << QByteArray("'a'")
                                         << QByteArray("[FILES]\nCARD1=\"'a'\"\n");
    // Quotes that aren't at both ends are never stripped, so no pair has to be added.
    QTest::newRow("inner quotes as they are") << QByteArray("[FILES]\n") << QByteArray("CARD1")
                                              << QByteArray("a \"b\" c") << QByteArray("[FILES]\nCARD1=a \"b\" c\n");
    QTest::newRow("empty value") << QByteArray("[FILES]\nCARD1=a\n") << QByteArray("CARD1") << QByteArray()
                                 << QByteArray("[FILES]\nCARD1=\n");
    QTest::newRow("same value again") << QByteArray("[FILES]\nCARD1=a\n") << QByteArray("CARD1") << QByteArray("a")
                                      << QByteArray("[FILES]\nCARD1=a\n");
    // The existing line names "FILES]", not FILES. The writer follows the same rule as the reader,
    // so it adds a section of its own.
    QTest::newRow("section name runs to the last ]")
        << QByteArray("[FILES]]\nCARD1=a\n") << QByteArray("CARD1") << QByteArray("b")
        << QByteArray("[FILES]]\nCARD1=a\n[FILES]\nCARD1=b\n");
    QTest::newRow("note after the section line")
        << QByteArray("[FILES] ; my deck\nCARD1=a\n") << QByteArray("CARD2") << QByteArray("b")
        << QByteArray("[FILES] ; my deck\nCARD1=a\nCARD2=b\n");

    // files saved by Windows editors keep what they are
    QTest::newRow("UTF-8 mark kept, key replaced")
        << QByteArray("\xEF\xBB\xBF[FILES]\r\nCARD1=a\r\n") << QByteArray("CARD1") << QByteArray("/ελένη.jpg")
        << QByteArray("\xEF\xBB\xBF[FILES]\r\nCARD1=/ελένη.jpg\r\n");
    QTest::newRow("UTF-8 mark kept, key added to the section")
        << QByteArray("\xEF\xBB\xBF[FILES]\r\nCARD1=a\r\n") << QByteArray("CARD2") << QByteArray("b")
        << QByteArray("\xEF\xBB\xBF[FILES]\r\nCARD1=a\r\nCARD2=b\r\n");
    // Nothing but the mark counts as an empty file: the section goes right behind the three bytes.
    QTest::newRow("UTF-8 mark alone") << QByteArray("\xEF\xBB\xBF") << QByteArray("CARD1") << QByteArray("a")
                                      << QByteArray("\xEF\xBB\xBF[FILES]\nCARD1=a\n");
    // The value is passed in as UTF-8 bytes and converted to the encoding of the file.
    QTest::newRow("UTF-16LE stays UTF-16LE on replace")
        << utf16(QStringLiteral("; Σημείωση\r\n[FILES]\r\nCARD1=a\r\nCARD2=b\r\n")) << QByteArray("CARD1")
        << QByteArray("/ελένη/άσσος.jpg")
        << utf16(QStringLiteral("; Σημείωση\r\n[FILES]\r\nCARD1=/ελένη/άσσος.jpg\r\nCARD2=b\r\n"));
    QTest::newRow("UTF-16LE stays UTF-16LE on add")
        << utf16(QStringLiteral("[FILES]\r\nCARD1=a\r\n[OTHER]\r\n")) << QByteArray("CARD2") << QByteArray("b")
        << utf16(QStringLiteral("[FILES]\r\nCARD1=a\r\nCARD2=b\r\n[OTHER]\r\n"));
    QTest::newRow("UTF-16LE stays UTF-16LE on new section")
        << utf16(QStringLiteral("[OTHER]\r\nX=1\r\n")) << QByteArray("CARD1") << QByteArray("a")
        << utf16(QStringLiteral("[OTHER]\r\nX=1\r\n[FILES]\r\nCARD1=a\r\n"));
    // An empty string gives just the two bytes of the mark; the new text behind it must be UTF-16
    // as well.
    QTest::newRow("UTF-16LE mark alone") << utf16(QString()) << QByteArray("CARD1") << QByteArray("a")
                                         << utf16(QStringLiteral("[FILES]\nCARD1=a\n"));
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
    // No temporary or backup file may stay behind.
    QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("ZELPA.ini")});
}

void tst_profile::exampleFileAfterTwoWrites()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZELPA.ini"));
    const QString files = QStringLiteral("FILES");
    // There is no file yet: this first write creates it along with the section, and the second
    // only adds a line.
    QVERIFY(WriteProfileValue(files, QStringLiteral("CARD1"), QStringLiteral("C:\\Pictures\\deck\\ace.jpg"), path)
                .toInt()
            != 0);
    QVERIFY(WriteProfileValue(files, QStringLiteral("CARD7"), QStringLiteral("D:\\Photos\\sea.jpg"), path).toInt()
            != 0);
    // Backslashes are stored as they are; nothing in the format treats them as an escape.
    QCOMPARE(readFileBytes(path), QByteArray("[FILES]\nCARD1=C:\\Pictures\\deck\\ace.jpg\nCARD7=D:\\Photos\\sea.jpg\n"));
    QCOMPARE(ReadProfileValue(files, QStringLiteral("CARD7"), QString(), path), QStringLiteral("D:\\Photos\\sea.jpg"));
    QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("ZELPA.ini")});
}

void tst_profile::roundTrip_data()
{
    QTest::addColumn<QString>("value");

    // Each value here is one that reading might trim, unquote or split, so it comes back whole
    // only if the writer protects it the way the reader expects.
    QTest::newRow("leading blank") << QStringLiteral(" /a.jpg");
    QTest::newRow("trailing blank") << QStringLiteral("/a.jpg ");
    QTest::newRow("outer tabs") << QStringLiteral("\t/a.jpg\t");
    QTest::newRow("double quotes around") << QStringLiteral("\"/a.jpg\"");
    QTest::newRow("single quotes around") << QStringLiteral("'/a.jpg'");
    // Stored without more quotes, this value would read back as empty.
    QTest::newRow("two quotes only") << QStringLiteral("\"\"");
    // Starts with a quote and ends with a blank: it needs the wrapping for the blank, and the
    // inner quotes must then survive the unwrapping.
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
        // On the first pass this creates the file and leaves CARD2 new; on the second it puts an
        // old value back into CARD1 to be overwritten.
        QVERIFY(WriteProfileValue(files, QStringLiteral("CARD1"), QStringLiteral("old"), path).toInt() != 0);
        QVERIFY(WriteProfileValue(files, key, value, path).toInt() != 0);
        // With "dflt" as the default, an empty value that was lost instead of stored would show.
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
    // Stored as it is, this value would add a line of its own and so set CARD2 as well.
    QTest::newRow("LF in value") << files << card << QStringLiteral("/a\nCARD2=/b.jpg");
    QTest::newRow("CR in value") << files << card << QStringLiteral("/a\r[X]");
    QTest::newRow("CRLF in value") << files << card << QStringLiteral("/a\r\n");
    // Reading would end at the NUL and give back less than was written.
    QTest::newRow("NUL in value") << files << card << (QStringLiteral("/a.jpg") + QChar(u'\0') + QStringLiteral("x"));
    QTest::newRow("LF in key") << files << QStringLiteral("CARD1\n[X]") << QStringLiteral("/a.jpg");
    // Reading takes the first = as the separator, so this would come back as the key CARD1 with
    // the value x=/a.jpg.
    QTest::newRow("= in key") << files << QStringLiteral("CARD1=x") << QStringLiteral("/a.jpg");
    // The stored line would be a comment, which reading skips.
    QTest::newRow("key starting ;") << files << QStringLiteral(";CARD1") << QStringLiteral("/a.jpg");
    // Reading drops blanks round names, so the line would count as plain CARD1.
    QTest::newRow("key with outer blank") << files << QStringLiteral(" CARD1") << QStringLiteral("/a.jpg");
    QTest::newRow("empty key") << files << QString() << QStringLiteral("/a.jpg");
    // Stricter than reading, which accepts a ] inside a section name.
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

    // The same write once more where no file exists: being refused, it must not leave an empty
    // profile either.
    QTemporaryDir empty;
    const QString newPath = empty.filePath(QStringLiteral("ZELPA.ini"));
    QCOMPARE(WriteProfileValue(section, key, value, newPath).toInt(), 0);
    QCOMPARE(folderEntries(empty.path()), QStringList());
}

// A file is never left of mixed encodings: a write that its encoding can't
// hold, or into a UTF-16 file that would not come back byte for byte, is
// refused, and the file keeps every byte.
void tst_profile::refusedWriteKeepsFileEncoding_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("value");

    const QByteArray text = utf16(QStringLiteral("[FILES]\r\nCARD1=/old.jpg\r\n"));
    // These bytes aren't UTF-8, so they have no counterpart in UTF-16. Replacing them with
    // something else would store a different path.
    QTest::newRow("value that isn't UTF-8 into UTF-16LE") << text << QByteArray("/\xFF\xFE.jpg");
    // CE starts a two-byte letter whose second byte is missing, the kind of rest that a read cut
    // by its size can leave.
    QTest::newRow("cut UTF-8 into UTF-16LE") << text << QByteArray("/\xCE");
    // The last byte belongs to no character and would be lost if the file were converted and
    // written again.
    QTest::newRow("UTF-16LE of odd length") << QByteArray(text + 'x') << QByteArray("/new.jpg");
    // Dropping the first two bytes removes a second mark from the middle of the file. The pair 00
    // D8 is U+D800, half of a character; its length is given because it starts with a NUL.
    QTest::newRow("UTF-16LE with a lone surrogate")
        << QByteArray(text + utf16(QStringLiteral("X=")).mid(2) + QByteArray("\x00\xD8", 2)) << QByteArray("/new.jpg");
}

void tst_profile::refusedWriteKeepsFileEncoding()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, value);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZELPA.ini"));
    QVERIFY(writeFileBytes(path, before));
    // Called directly with bytes, as a QString could not carry the broken UTF-8 of the first two
    // rows.
    QCOMPARE(WritePrivateProfileStringA("FILES", "CARD1", value.constData(), QFile::encodeName(path).constData()), 0);
    QCOMPARE(readFileBytes(path), before);
    QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("ZELPA.ini")});
    // what the file holds still reads
    QCOMPARE(ReadProfileValue(QStringLiteral("FILES"), QStringLiteral("CARD1"), QString(), path),
             QStringLiteral("/old.jpg"));
}

// Whatever else stands at the profile path is neither read nor replaced, and
// nothing waits on it.
void tst_profile::unusableProfileFile_data()
{
    QTest::addColumn<Unusable>("kind");
    QTest::newRow("folder") << Unusable::Folder;
    QTest::newRow("FIFO") << Unusable::Fifo;
    QTest::newRow("file without read permission") << Unusable::Unreadable;
    QTest::newRow("larger than any profile") << Unusable::Huge;
}

void tst_profile::unusableProfileFile()
{
    QFETCH(Unusable, kind);
    if (kind == Unusable::Unreadable)
        ZELPA_RUN_UNPRIVILEGED();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZELPA.ini"));
    const QByteArray narrowPath = QFile::encodeName(path);
    if (kind == Unusable::Folder) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ZELPA.ini")));
    } else if (kind == Unusable::Fifo) {
        QCOMPARE(::mkfifo(narrowPath.constData(), 0600), 0);
    } else if (kind == Unusable::Huge) {
        // sparse: it takes no room on the disk
        QVERIFY(writeFileBytes(path, "[FILES]\nCARD1=/old.jpg\n"));
        // One byte over the limit. The entry asked for is still at the start, so getting the
        // default shows that the file is refused as a whole and not read in part.
        QVERIFY(QFile::resize(path, MaxProfileBytes + 1));
    } else {
        QVERIFY(writeFileBytes(path, "[FILES]\nCARD1=/old.jpg\n"));
        // Writable but not readable: a write has to read the old lines first to keep them, so it
        // can't go ahead.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        QFile attempt(path);
        if (attempt.open(QIODevice::ReadOnly))
            QSKIP("this user reads files without read permission");
    }
    const QFileInfo before(path);

    // A FIFO opened in the ordinary way would wait for a writer at this call.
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
    if (kind == Unusable::Unreadable) {
        // The test needs the read permission itself to look at the content.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(readFileBytes(path), QByteArray("[FILES]\nCARD1=/old.jpg\n"));
    }
}

// A write that can't reach the file returns 0 and leaves it as it was, even
// when the file holds the value already.
void tst_profile::unwritableProfile_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<bool>("folderWritable");
    QTest::addColumn<QString>("value");

    const QString newValue = QStringLiteral("/new.jpg");
    const QString stored = QStringLiteral("/old.jpg");
    QTest::newRow("read-only folder, no file yet") << false << false << newValue;
    QTest::newRow("read-only file in read-only folder") << true << false << newValue;
    // Nothing would have to change in the file, yet the answer must still be 0: success may not be
    // reported just because the value is there.
    QTest::newRow("read-only file in read-only folder, value stored already") << true << false << stored;
    // The folder would allow a new file to be renamed over this one, so the file's own permission
    // has to be respected.
    QTest::newRow("read-only file") << true << true << newValue;
    QTest::newRow("read-only file, value stored already") << true << true << stored;
}

void tst_profile::unwritableProfile()
{
    ZELPA_RUN_UNPRIVILEGED();
    QFETCH(bool, fileExists);
    QFETCH(bool, folderWritable);
    QFETCH(QString, value);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZELPA.ini"));
    const QByteArray before("[FILES]\nCARD1=/old.jpg\n");
    if (fileExists) {
        QVERIFY(writeFileBytes(path, before));
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
        QFile attempt(path);
        // Opened for appending, so that the attempt leaves the content alone if it succeeds.
        if (attempt.open(QIODevice::WriteOnly | QIODevice::Append))
            QSKIP("this user writes files without write permission");
    }
    // Kept so that the permissions can be put back; without them the temporary folder could not be
    // emptied at the end.
    const auto writable = QFile::permissions(dir.path());
    // The right to enter the folder stays, so that a file in it can still be reached by its path.
    if (!folderWritable)
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // When the folder is writable, the file itself is the obstacle and was tried above, so the
    // folder isn't tried at all.
    const bool refused = folderWritable || folderRefusesNewFiles(dir.path());

    // -1 only fills the place when the write isn't attempted; that case is skipped below before
    // the result is looked at.
    const int result =
        refused ? WriteProfileValue(QStringLiteral("FILES"), QStringLiteral("CARD1"), value, path).toInt() : -1;
    // Restored before the checks on the result, because a failed check or a skip leaves the
    // function at once.
    QVERIFY(QFile::setPermissions(dir.path(), writable));
    if (!refused)
        QSKIP("this user writes into folders without write permission");

    QCOMPARE(result, 0);
    // Where there was no file there must be none now, and where there was one it must still stand
    // alone.
    QCOMPARE(folderEntries(dir.path()), fileExists ? QStringList{QStringLiteral("ZELPA.ini")} : QStringList());
    if (fileExists)
        QCOMPARE(readFileBytes(path), before);
}

// The reverse of the rows above: the folder takes no new files, but the profile in it is writable.
// A write that depended on a new file beside the old one would fail here, although the profile can
// be changed.
void tst_profile::writableFileInReadOnlyFolder()
{
    ZELPA_RUN_UNPRIVILEGED();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZELPA.ini"));
    QVERIFY(writeFileBytes(path, "; mine\n[FILES]\nCARD1=/old.jpg\n"));
    const auto writable = QFile::permissions(dir.path());
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // The folder has to be tried before the write, while its permissions are still reduced.
    const bool refused = folderRefusesNewFiles(dir.path());

    const int result = refused ? WriteProfileValue(QStringLiteral("FILES"), QStringLiteral("CARD1"),
                                                   QStringLiteral("/new.jpg"), path)
                                     .toInt()
                               : -1;
    QVERIFY(QFile::setPermissions(dir.path(), writable));
    if (!refused)
        QSKIP("this user writes into folders without write permission");

    QVERIFY(result != 0);
    // The other lines survive this way of writing too.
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
    // The target is relative to the link's folder, and stands in a different folder from the link.
    QCOMPARE(::symlink("kept/deck.ini", QFile::encodeName(link).constData()), 0);

    QVERIFY(WriteProfileValue(QStringLiteral("FILES"), QStringLiteral("CARD2"), QStringLiteral("/b.jpg"), link)
                .toInt()
            != 0);
    // Renaming a new file over the path would have replaced the link by a regular file and left
    // deck.ini as it was.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFile::symLinkTarget(link), target);
    QCOMPARE(readFileBytes(target), QByteArray("[FILES]\nCARD1=/old.jpg\nCARD2=/b.jpg\n"));
    // The folder of the target must not keep any helper file either.
    QCOMPARE(folderEntries(dir.filePath(QStringLiteral("kept"))), QStringList{QStringLiteral("deck.ini")});
}

void tst_profile::permissionsKept()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZELPA.ini"));
    QVERIFY(writeFileBytes(path, "[FILES]\n"));
    // Unlike the usual permissions of a new file, which in most set-ups let others read it, so a
    // replacement that didn't copy them would show.
    const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    QVERIFY(QFile::setPermissions(path, permissions));

    QVERIFY(WriteProfileValue(QStringLiteral("FILES"), QStringLiteral("CARD1"), QStringLiteral("/a.jpg"), path)
                .toInt()
            != 0);
    QCOMPARE(readFileBytes(path), QByteArray("[FILES]\nCARD1=/a.jpg\n"));
    // Qt also reports what the current user may do, in separate flags that setPermissions wasn't
    // given, so they are taken out before comparing.
    QCOMPARE(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), permissions);
}

// The separator is '/': a backslash is an ordinary character in a Linux file
// name and would put the file beside the start-up folder instead of in it.
void tst_profile::profilePath()
{
    Module2 root;
    root.StartDir = QStringLiteral("/");
    root.ProfileName = QStringLiteral("ZELPA.ini");
    // The separator is added even when the folder already ends in one. Linux treats the doubled
    // slash as a single one.
    QCOMPARE(root.profilePath(), QStringLiteral("//ZELPA.ini"));

    QTemporaryDir dir;
    Module2 module;
    module.StartDir = dir.path();
    module.ProfileName = QStringLiteral("ZELPA.ini");
    QVERIFY(WriteProfileValue(QStringLiteral("FILES"), QStringLiteral("CARD1"), QStringLiteral("/a.jpg"),
                              module.profilePath())
                .toInt()
            != 0);
    // With a backslash as separator the entry would have a different name and stand beside this
    // folder, leaving it empty.
    QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("ZELPA.ini")});
}

// Profiles need no window system, so a core application is enough.
QTEST_GUILESS_MAIN(tst_profile)
#include "tst_profile.moc"
