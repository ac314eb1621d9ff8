#include "TestTable.h"
#include "testsupport/Memory.h"
#include "Unprivileged.h"

#include "card_table/ImageControl.h"
#include "card_table/IniReadWrite.h"
#include "platform/ImageDecoding.h"
#include "platform/ProfileFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <array>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

bool writeFile(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

bool makeSocket(const QByteArray &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::copy(path.begin(), path.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QList<quint32> words(size / 4 + 1);
    QRandomGenerator(seed).fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char *>(words.constData()), size);
}

// Lines of keys, as an editor gone wrong might leave them, up to size bytes:
// five thousand names over and over.
QByteArray junkKeyLines(qsizetype size, const QByteArray &name)
{
    QByteArray block;
    for (int i = 0; i < 5000; ++i)
        block += name + QByteArray::number(i) + "=/nowhere/picture" + QByteArray::number(i) + ".jpg\n";
    QByteArray lines = block.repeated(size / block.size() + 1);
    lines.truncate(lines.lastIndexOf('\n', size - 1) + 1);
    return lines;
}

bool sameColour(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

} // namespace

// What the profile holds around its section of pictures.
enum class ProfileVariant { Plain, GarbageAround, GarbageOnly, NulBytes, HugeLine, JunkBefore, JunkInside, EmptyLines, Oversized };
Q_DECLARE_METATYPE(ProfileVariant)

// Pictures and profiles that come from anywhere: whatever they hold, the
// start-up ends soon with each bad slot empty and the good ones loaded.
class tst_hostile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startUp_data();
    void startUp();
    void twentyReadsOfALargeProfile();
    void chosenInTheDialog_data();
    void chosenInTheDialog();
    void cleanupTestCase();

private:
    static constexpr int UnreadableSlot = 10;

    struct Fixture
    {
        QByteArray path;  // as stored in the profile
        QColor shows;     // the colour its slot shows, invalid for none
    };

    QByteArray profileText(ProfileVariant variant) const;

    QTemporaryDir m_dir;
    std::array<Fixture, 20> m_fixtures;  // slot by slot
    QByteArray m_section;                // [FILES] naming every fixture
};

void tst_hostile::initTestCase()
{
    configureImageDecoding();  // the program's decoder limits, before the first decode
    QVERIFY(m_dir.isValid());
    const QByteArray dir = QFile::encodeName(m_dir.path()) + '/';
    const QByteArray jpeg = testImageBytes(Qt::red, QSize(400, 300), "JPG");

    std::array<Fixture, 20> &fixtures = m_fixtures;
    const auto file = [&](int slot, const QByteArray &name, const QByteArray &bytes, QColor shows = QColor()) {
        fixtures[slot] = {dir + name, shows};
        QVERIFY(writeFile(dir + name, bytes));
    };

    file(0, "good.jpg", jpeg, Qt::red);
    file(1, "cut in its header.jpg", jpeg.left(100));
    // the loader shows what decodes of a picture cut in its data
    file(2, "cut in its data.jpg", jpeg.left(jpeg.size() / 2), Qt::red);
    file(3, "zero bytes.jpg", QByteArray());
    file(4, "jpeg bomb.jpg", jpegClaimingGiganticSize());
    file(5, "png bomb.jpg", pngClaimingGiganticSize());
    fixtures[6] = {dir + "fifo.jpg", {}};
    QCOMPARE(::mkfifo(fixtures[6].path.constData(), 0600), 0);
    fixtures[7] = {dir + "socket.jpg", {}};
    QVERIFY(makeSocket(fixtures[7].path));
    fixtures[8] = {"/dev/zero", {}};
    fixtures[9] = {dir + "folder.jpg", {}};
    QCOMPARE(::mkdir(fixtures[9].path.constData(), 0700), 0);
    file(UnreadableSlot, "unreadable.jpg", jpeg);
    QCOMPARE(::chmod(fixtures[UnreadableSlot].path.constData(), 0200), 0);
    // root reads it anyway: only an actual attempt tells
    if (const int fd = ::open(fixtures[UnreadableSlot].path.constData(), O_RDONLY); fd >= 0) {
        ::close(fd);
        fixtures[UnreadableSlot].shows = Qt::red;
    }
    fixtures[11] = {dir + "dangling.jpg", {}};
    QCOMPARE(::symlink("nowhere.jpg", fixtures[11].path.constData()), 0);
    // a name that no text of the program can hold: the stored bytes come
    // back as other characters and name no file
    file(12, "\xff\xfe\x80.jpg", jpeg);
    file(13, "καλή κάρτα.jpg", testImageBytes(Qt::blue, QSize(120, 90), "JPG"), Qt::blue);
    fixtures[14] = {dir + "zero.jpg", {}};
    QCOMPARE(::symlink("/dev/zero", fixtures[14].path.constData()), 0);
    fixtures[15] = {dir + "missing.jpg", {}};
    file(16, "png named jpg.jpg", testImageBytes(Qt::green, QSize(60, 40), "PNG"), Qt::green);
    fixtures[17] = {dir + "good.jpg/below a file.jpg", {}};
    fixtures[18] = {QByteArray(), {}};
    fixtures[19] = {dir + "good.jpg", Qt::red};

    m_section = "[FILES]\n";
    for (int i = 0; i < 20; ++i) {
        if (!fixtures[i].path.isEmpty())
            m_section += "CARD" + QByteArray::number(i + 1) + '=' + fixtures[i].path + '\n';
    }
}

QByteArray tst_hostile::profileText(ProfileVariant variant) const
{
    // what the largest profile read holds beside the section
    const qsizetype room = MaxProfileBytes - m_section.size() - 16;
    if (variant == ProfileVariant::Plain)
        return m_section;
    if (variant == ProfileVariant::GarbageAround)
        return randomBytes(room / 2, 1) + '\n' + m_section + randomBytes(room / 2, 2);
    if (variant == ProfileVariant::GarbageOnly)
        return randomBytes(MaxProfileBytes, 3);
    if (variant == ProfileVariant::NulBytes) {
        QByteArray text = QByteArray(1000, '\0') + QByteArray("\n[OTH\0ER]\nX=\0\0\n", 15) + m_section;
        // a NUL ends a stored path: that slot reads as empty
        return text.replace("CARD20=", QByteArray("CARD20=\0", 8));
    }
    if (variant == ProfileVariant::HugeLine)
        return "[FILES]\nCARD19=" + QByteArray(room / 2, 'x') + '\n' + QByteArray(room / 2 - 32, '[') + '\n'
            + m_section.mid(8) + "CARD19=second\n";
    if (variant == ProfileVariant::JunkBefore)
        return "[JUNK]\n" + junkKeyLines(room, "KEY") + m_section;
    if (variant == ProfileVariant::JunkInside)
        return m_section + junkKeyLines(room, "CARD");
    if (variant == ProfileVariant::EmptyLines)
        return QByteArray(room - 1000, '\n') + m_section + QByteArray(1000, '\r');
    if (variant == ProfileVariant::Oversized)
        return m_section + junkKeyLines(MaxProfileBytes, "KEY");
    return {};
}

void tst_hostile::startUp_data()
{
    QTest::addColumn<ProfileVariant>("variant");
    QTest::addColumn<bool>("sectionReadable");
    QTest::addColumn<int>("alsoEmpty");  // a good slot the variant spoils, -1 for none
    const auto row = [](const char *name, ProfileVariant variant, bool sectionReadable = true,
                        int alsoEmpty = -1) {
        QTest::newRow(name) << variant << sectionReadable << alsoEmpty;
    };
    row("plain", ProfileVariant::Plain);
    row("binary garbage around", ProfileVariant::GarbageAround);
    row("binary garbage only", ProfileVariant::GarbageOnly, false);
    row("NUL bytes", ProfileVariant::NulBytes, true, 19);
    row("lines of hundreds of kilobytes", ProfileVariant::HugeLine);
    row("a megabyte before the section", ProfileVariant::JunkBefore);
    row("a megabyte inside the section", ProfileVariant::JunkInside);
    row("a megabyte of empty lines", ProfileVariant::EmptyLines);
    row("larger than any profile", ProfileVariant::Oversized, false);
}

void tst_hostile::startUp()
{
    QFETCH(ProfileVariant, variant);
    QFETCH(bool, sectionReadable);
    QFETCH(int, alsoEmpty);

    const QString profile = m_dir.filePath(QStringLiteral("ZELPA.ini"));
    const QByteArray text = profileText(variant);
    QVERIFY(!text.isEmpty());
    QCOMPARE(text.size() <= MaxProfileBytes, variant != ProfileVariant::Oversized);
    QVERIFY(writeFile(QFile::encodeName(profile), text));

    TestTable table;
    table.services.currentDirectory = m_dir.path();
    CardForm &form = table.make();
    const long memoryBefore = peakMemoryKB();
    QElapsedTimer timer;
    timer.start();
    form.Load();
    const qint64 elapsed = timer.elapsed();
    qInfo("start-up took %lld ms", elapsed);
    QVERIFY2(elapsed < 5000, qPrintable(QString::number(elapsed)));
#ifndef ZELPA_SANITIZED
    // the profile's own size, not many times it
    QVERIFY(peakMemoryKB() - memoryBefore < 200 * 1024);
#else
    Q_UNUSED(memoryBefore);
#endif

    for (int i = 0; i < 20; ++i) {
        const Picture &picture = table.slot(i)->picture();
        const QColor expected = sectionReadable && i != alsoEmpty ? m_fixtures[i].shows : QColor();
        QVERIFY2(picture.isNull() == !expected.isValid(), qPrintable(QStringLiteral("CARD%1").arg(i + 1)));
        if (!picture.isNull()) {
            const QColor shown = picture.image.pixelColor(picture.image.width() / 4, picture.image.height() / 4);
            QVERIFY2(sameColour(shown, expected), qPrintable(QStringLiteral("CARD%1").arg(i + 1)));
        }
    }
    QCOMPARE(table.counter(), QStringLiteral("20"));
    QVERIFY(readFileBytes(profile) == text);  // start-up writes nothing
}

// Start-up reads the profile afresh for each of the twenty slots.
void tst_hostile::twentyReadsOfALargeProfile()
{
    const QString profile = m_dir.filePath(QStringLiteral("ZELPA.ini"));
    const QByteArray text = "[JUNK]\n" + junkKeyLines(MaxProfileBytes - m_section.size() - 7, "KEY") + m_section;
    QVERIFY(text.size() <= MaxProfileBytes);
    QVERIFY(writeFile(QFile::encodeName(profile), text));

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 20; ++i)
        ReadProfileValue(QStringLiteral("FILES"), QStringLiteral("CARD%1").arg(i + 1), QString(), profile);
    const qint64 elapsed = timer.elapsed();
    qInfo("twenty reads of a profile of %lld bytes took %lld ms", qlonglong(text.size()), elapsed);
#ifndef ZELPA_SANITIZED
    QVERIFY2(elapsed < 300, qPrintable(QString::number(elapsed)));
#endif
    QCOMPARE(ReadProfileValue(QStringLiteral("FILES"), QStringLiteral("CARD1"), QString(), profile),
             m_dir.filePath(QStringLiteral("good.jpg")));
}

// The same files chosen in the Open-file dialog: the slot keeps its picture,
// the profile is not written, and the beep says no.
void tst_hostile::chosenInTheDialog_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("unreadable");
    // the dialog hands over text: a name that isn't UTF-8 comes as other
    // characters, as any file dialog of the toolkit would give it
    for (int i = 0; i < 20; ++i) {
        const Fixture &fixture = m_fixtures[i];
        if (!fixture.path.isEmpty() && (!fixture.shows.isValid() || i == UnreadableSlot)) {
            const QString path = QFile::decodeName(fixture.path);
            QTest::newRow(qPrintable(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1)))
                << path << (i == UnreadableSlot);
        }
    }
}

void tst_hostile::chosenInTheDialog()
{
    QFETCH(QString, path);
    QFETCH(bool, unreadable);
    if (unreadable)
        ZELPA_RUN_UNPRIVILEGED();
    if (unreadable && m_fixtures[UnreadableSlot].shows.isValid())
        QSKIP("this user reads files without read permission");

    TestTable table;
    table.start();
    table.showGrid(QSize(1920, 1017));
    table.setPictureMode(true);
    table.answer(QFile::decodeName(m_fixtures[0].path));
    table.clickSlot(4);
    QVERIFY(!table.slot(4)->picture().isNull());
    const qint64 before = pictureKey(table.slot(4));
    const QByteArray profile = readFileBytes(table.profilePath());
    QVERIFY(profile.contains("CARD5="));

    table.answer(path);
    QElapsedTimer timer;
    timer.start();
    table.clickSlot(4);
    QVERIFY(timer.elapsed() < 2000);

    QCOMPARE(pictureKey(table.slot(4)), before);
    QCOMPARE(readFileBytes(table.profilePath()), profile);
    QCOMPARE(table.services.beeps, 1);
    QVERIFY(table.state().PickedPath.isEmpty());
}

void tst_hostile::cleanupTestCase()
{
    // QTemporaryDir can't name this one to remove it
    ::unlink((QFile::encodeName(m_dir.path()) + "/\xff\xfe\x80.jpg").constData());
}

QTEST_MAIN(tst_hostile)
#include "tst_hostile.moc"
