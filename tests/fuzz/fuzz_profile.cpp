// Arbitrary profile bytes and a sequence of reads and writes, for libFuzzer:
// first on the text alone (ProfileText.h), then on a file through the
// Windows profile functions (ProfileApi.h). Every promise of theirs that
// breaks aborts, and the fuzzer keeps the input.

#include "platform/ProfileApi.h"
#include "platform/ProfileText.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

namespace {

void check(bool kept, const char *promise)
{
    if (!kept) {
        std::fprintf(stderr, "broken promise: %s\n", promise);
        std::abort();
    }
}

// Mostly the names the program uses and their near misses, now and then
// any bytes at all.
QByteArray pickName(FuzzedDataProvider &data, const std::array<const char *, 6> &usual)
{
    const std::size_t choice = data.ConsumeIntegralInRange<std::size_t>(0, usual.size());
    if (choice < usual.size())
        return usual[choice];
    return QByteArray::fromStdString(data.ConsumeRandomLengthString(12));
}

QByteArray pickSection(FuzzedDataProvider &data)
{
    return pickName(data, {"FILES", "files", "OTHER", "F", " FILES", "FILES]"});
}

QByteArray pickKey(FuzzedDataProvider &data)
{
    return pickName(data, {"CARD1", "card1", "CARD2", "CARD20", "CARD1 ", ";x"});
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArray trimmed(QByteArray s)
{
    while (!s.isEmpty() && isBlank(s.front()))
        s.remove(0, 1);
    while (!s.isEmpty() && isBlank(s.back()))
        s.chop(1);
    return s;
}

// What ProfileText.h says a write refuses: what would not read back.
bool storable(const QByteArray &section, const QByteArray &key, const QByteArray &value)
{
    const auto oneLine = [](const QByteArray &s) {
        return !s.contains('\r') && !s.contains('\n') && !s.contains('\0');
    };
    const auto name = [&](const QByteArray &s) { return !s.isEmpty() && oneLine(s) && trimmed(s) == s; };
    return oneLine(value) && name(section) && !section.contains(']') && name(key) && !key.contains('=')
        && !QByteArray(";#[").contains(key.front());
}

// Section and key names that the text's lines seem to hold, found without
// the rules under test: enough to look at what a write must leave alone.
std::pair<QList<QByteArray>, QList<QByteArray>> namesIn(const QByteArray &text)
{
    QList<QByteArray> sections;
    QList<QByteArray> keys;
    QByteArray line;
    const auto take = [&] {
        const QByteArray t = trimmed(line);
        line.clear();
        if (t.startsWith('[') && t.contains(']')) {
            if (sections.size() < 6)
                sections.append(trimmed(t.mid(1, t.lastIndexOf(']') - 1)));
        } else if (t.contains('=') && keys.size() < 12) {
            keys.append(trimmed(t.left(t.indexOf('='))));
        }
    };
    for (char c : text) {
        if (c == '\r' || c == '\n')
            take();
        else
            line += c;
    }
    take();
    return {sections, keys};
}

// Blanks around a name don't count, in the text or as asked for.
bool sameName(const QByteArray &untrimmedA, const QByteArray &untrimmedB)
{
    const QByteArray a = trimmed(untrimmedA);
    const QByteArray b = trimmed(untrimmedB);
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// The text after a write differs from the one before in one place, and what
// went is part of one line: no other line was touched.
bool onlyOneLineChanged(const QByteArray &before, const QByteArray &after)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const QByteArray gone = before.mid(prefix, before.size() - prefix - suffix);
    return !gone.contains('\r') && !gone.contains('\n');
}

// What a read gives for a stored value: the bytes before a NUL.
QByteArray upToNul(const QByteArray &s)
{
    return s.left(s.indexOf('\0') < 0 ? s.size() : s.indexOf('\0'));
}

// What a read gives for the default: without its trailing blanks and one
// pair of quotes around it.
QByteArray asDefault(QByteArray s)
{
    while (!s.isEmpty() && isBlank(s.back()))
        s.chop(1);
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        s = s.mid(1, s.size() - 2);
    return s;
}

const QByteArray Utf8Mark("\xEF\xBB\xBF");
const QByteArray Utf16Mark("\xFF\xFE");

void fuzzEncodings(const QByteArray &bytes)
{
    const ProfileFileText file = profileTextOfFile(bytes);
    const ProfileEncoding expected = bytes.startsWith(Utf16Mark) ? ProfileEncoding::Utf16LE
        : bytes.startsWith(Utf8Mark)                             ? ProfileEncoding::Utf8WithMark
                                                                 : ProfileEncoding::Narrow;
    check(file.encoding == expected, "a file's mark tells its encoding");
    if (expected != ProfileEncoding::Utf16LE)
        check(profileFileBytes(file) == bytes, "narrow bytes come back as they were, mark and all");
    // the same text held in each encoding
    for (const ProfileEncoding encoding :
         {ProfileEncoding::Narrow, ProfileEncoding::Utf8WithMark, ProfileEncoding::Utf16LE}) {
        const auto held = profileFileBytes({encoding, file.text});
        if (!held)
            continue;
        const ProfileFileText back = profileTextOfFile(*held);
        check(back.encoding == encoding && back.text == file.text, "a file's bytes read back as the text they hold");
    }
}

void fuzzText(QByteArray text, FuzzedDataProvider &data)
{
    const int operations = data.ConsumeIntegralInRange(0, 8);
    for (int n = 0; n < operations; ++n) {
        const QByteArray section = pickSection(data);
        const QByteArray key = pickKey(data);
        if (data.ConsumeBool()) {
            findProfileValue(text, section, key);
            continue;
        }
        const QByteArray value = QByteArray::fromStdString(data.ConsumeRandomLengthString(300));
        const auto [sections, keys] = namesIn(text);
        QList<std::pair<std::pair<QByteArray, QByteArray>, std::optional<QByteArray>>> others;
        for (const QByteArray &s : sections + QList<QByteArray>{section}) {
            for (const QByteArray &k : keys + QList<QByteArray>{key}) {
                if (!(sameName(s, section) && sameName(k, key)))
                    others.append({{s, k}, findProfileValue(text, s, k)});
            }
        }

        const auto written = setProfileValue(text, section, key, value);
        check(written.has_value() == storable(section, key, value),
              "a write is refused exactly when its names or value would not read back");
        if (!written)
            continue;
        check(findProfileValue(*written, section, key) == value, "a written value reads back");
        for (const auto &[names, old] : others)
            check(findProfileValue(*written, names.first, names.second) == old, "other keys stay as they were");
        check(onlyOneLineChanged(text, *written), "other lines stay as they were");
        text = *written;
    }
}

// The C strings of the file calls end at the first NUL.
QByteArray cString(const QByteArray &s)
{
    return QByteArray(s.constData());
}

void fuzzFile(const QByteArray &text, FuzzedDataProvider &data, const QByteArray &path)
{
    {
        QFile file(QString::fromUtf8(path));
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size(),
              "the test writes its profile");
    }
    QByteArray bytes = text;  // what the file holds
    ProfileFileText model = profileTextOfFile(text);
    const int operations = data.ConsumeIntegralInRange(0, 6);
    for (int n = 0; n < operations; ++n) {
        const QByteArray section = cString(pickSection(data));
        const QByteArray key = cString(pickKey(data));
        if (data.ConsumeBool()) {
            const QByteArray def = cString(QByteArray::fromStdString(data.ConsumeRandomLengthString(300)));
            const auto size = data.ConsumeIntegralInRange<std::uint32_t>(0, 300);
            std::array<char, 512> buffer;
            buffer.fill('\x5a');
            const std::uint32_t count = GetPrivateProfileStringA(section.constData(), key.constData(),
                                                                 def.constData(), buffer.data(), size, path.constData());
            for (std::size_t i = size; i < buffer.size(); ++i)
                check(buffer[i] == '\x5a', "a read writes nothing past the buffer's size");
            if (size == 0) {
                check(count == 0, "a read into no buffer copies nothing");
                continue;
            }
            check(count <= size - 1, "a read returns at most size - 1 bytes");
            check(buffer[count] == '\0', "a read ends its copy with a NUL");
            const auto stored = findProfileValue(model.text, section, key);
            const QByteArray expected = (stored ? upToNul(*stored) : asDefault(def)).left(size - 1);
            check(QByteArray(buffer.data(), count) == expected, "a read gives the stored value or the default");
        } else {
            const QByteArray value = cString(QByteArray::fromStdString(data.ConsumeRandomLengthString(300)));
            const auto written = setProfileValue(model.text, section, key, value);
            // the file's encoding holds its text and the new one exactly
            const auto newBytes = written && profileFileBytes(model) == bytes
                ? profileFileBytes({model.encoding, *written})
                : std::nullopt;
            const std::int32_t result =
                WritePrivateProfileStringA(section.constData(), key.constData(), value.constData(), path.constData());
            check((result != 0) == newBytes.has_value(),
                  "a file write succeeds exactly when its text write does and the file's encoding holds both texts");
            if (newBytes) {
                check(profileTextOfFile(*newBytes).encoding == model.encoding, "a write keeps the file's encoding");
                bytes = *newBytes;
                model.text = *written;
            }
            QFile file(QString::fromUtf8(path));
            check(file.open(QIODevice::ReadOnly) && file.readAll() == bytes,
                  "the file holds what was written, and a refused write leaves it as it was");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    static const QTemporaryDir dir;
    static const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("ZELPA.ini")));
    check(dir.isValid(), "the test has a folder of its own");

    FuzzedDataProvider data(bytes, size);
    // the profile's bytes come first, so that a seed of plain text is a profile
    const auto textSize = data.ConsumeIntegralInRange<std::size_t>(0, size);
    const std::vector<std::uint8_t> front = data.ConsumeBytes<std::uint8_t>(textSize);
    const QByteArray text(reinterpret_cast<const char *>(front.data()), qsizetype(front.size()));
    const std::size_t split = data.remaining_bytes() / 2;
    const std::vector<std::uint8_t> first = data.ConsumeBytes<std::uint8_t>(split);
    const std::vector<std::uint8_t> second = data.ConsumeRemainingBytes<std::uint8_t>();

    fuzzEncodings(text);
    FuzzedDataProvider textOperations(first.data(), first.size());
    fuzzText(text, textOperations);
    FuzzedDataProvider fileOperations(second.data(), second.size());
    fuzzFile(text, fileOperations, path);
    return 0;
}
