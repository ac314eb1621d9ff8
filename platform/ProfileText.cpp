#include "platform/ProfileText.h"

#include <QByteArrayView>

#include <algorithm>
#include <cstring>

namespace {

// Where one line lies in the text: its content and the line end behind it.
struct Line
{
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype endLength = 0;
};

// What one line says.
struct Meaning
{
    enum Kind { Other, Section, Key } kind = Other;
    QByteArrayView name;
    qsizetype valueStart = 0;  // within the line: past "=" and the blanks after it
};

// The first section of a name, its first key of a name and its last key line.
struct Place
{
    std::optional<Line> section;
    std::optional<Line> key;
    std::optional<Line> lastKey;
};

// The lines of a text that hold something, one after the other, without a
// list of them all: a file of millions of lines costs no more memory than its
// own bytes. Empty lines carry no meaning and are passed over. Each of the
// two line-end bytes is searched for once over the whole text, so a text
// that uses only one of them is still read in one pass.
class LineReader
{
public:
    explicit LineReader(QByteArrayView text) : m_text(text) {}

    std::optional<Line> next()
    {
        while (m_start < m_text.size() && isLineEnd(m_text[m_start]))
            ++m_start;
        if (m_start >= m_text.size())
            return std::nullopt;
        const qsizetype end = std::min(nextOf('\n', m_nextLf), nextOf('\r', m_nextCr));
        qsizetype endLength = 0;
        if (end < m_text.size())
            endLength = m_text[end] == '\r' && end + 1 < m_text.size() && m_text[end + 1] == '\n' ? 2 : 1;
        const Line line{m_start, end - m_start, endLength};
        m_start = end + endLength;
        return line;
    }

private:
    static bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

    // The next place of c at or after the line start, the text's size when
    // there is none; found remembers it until the start has passed it.
    qsizetype nextOf(char c, qsizetype &found)
    {
        if (found < m_start) {
            const void *at = std::memchr(m_text.data() + m_start, c, size_t(m_text.size() - m_start));
            found = at ? static_cast<const char *>(at) - m_text.data() : m_text.size();
        }
        return found;
    }

    QByteArrayView m_text;
    qsizetype m_start = 0;
    qsizetype m_nextLf = -1;
    qsizetype m_nextCr = -1;
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

QByteArrayView trimBlanks(QByteArrayView s)
{
    while (!s.isEmpty() && isBlank(s.front()))
        s = s.sliced(1);
    while (!s.isEmpty() && isBlank(s.back()))
        s.chop(1);
    return s;
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// ASCII case only: the bytes of other letters are compared as they are.
bool sameName(QByteArrayView a, QByteArrayView b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

bool wrappedInQuotes(QByteArrayView s)
{
    return s.size() >= 2 && isQuote(s.front()) && s.back() == s.front();
}

QByteArrayView lineText(QByteArrayView text, const Line &line)
{
    return text.sliced(line.start, line.length);
}

Meaning meaningOf(QByteArrayView line)
{
    const QByteArrayView trimmed = trimBlanks(line);
    if (trimmed.isEmpty() || trimmed.front() == ';' || trimmed.front() == '#')
        return {};
    if (trimmed.front() == '[') {
        // the name runs to the line's last "]", so "[FILES]]" names "FILES]"
        // while "[FILES] ; note" still names FILES
        const qsizetype close = trimmed.lastIndexOf(']');
        if (close < 0)
            return {};
        return {Meaning::Section, trimBlanks(trimmed.sliced(1, close - 1))};
    }
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return {};
    qsizetype valueStart = equals + 1;
    while (valueStart < line.size() && isBlank(line[valueStart]))
        ++valueStart;
    return {Meaning::Key, trimBlanks(line.first(equals)), valueStart};
}

// name in ASCII lower case, into lowered, whose storage is reused
void lowerInto(QByteArrayView name, QByteArray &lowered)
{
    lowered.resize(name.size());
    std::transform(name.begin(), name.end(), lowered.begin(), asciiLower);
}

// The value of a key line: without the blanks around it and without one
// pair of matching quotes.
QByteArrayView valueOf(QByteArrayView line, const Meaning &meaning)
{
    QByteArrayView value = trimBlanks(line.sliced(meaning.valueStart));
    if (wrappedInQuotes(value))
        value = value.sliced(1, value.size() - 2);
    return value;
}

Place locate(const QByteArray &text, const QByteArray &section, const QByteArray &key)
{
    Place place;
    LineReader reader(text);
    while (const std::optional<Line> line = reader.next()) {
        const Meaning meaning = meaningOf(lineText(text, *line));
        if (meaning.kind == Meaning::Section) {
            if (place.section)
                break;
            if (sameName(meaning.name, section))
                place.section = line;
        } else if (meaning.kind == Meaning::Key && place.section) {
            place.lastKey = line;
            if (!place.key && sameName(meaning.name, key))
                place.key = line;
        }
    }
    return place;
}

// The text's own line end: that of its first line, LF for a text without one.
QByteArray lineEnd(const QByteArray &text)
{
    const auto end = std::find_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; });
    if (end == text.end())
        return QByteArrayLiteral("\n");
    const bool crlf = *end == '\r' && end + 1 != text.end() && end[1] == '\n';
    return QByteArray(end, crlf ? 2 : 1);
}

// A line break would end the key line early and plant the rest as lines of
// their own; a NUL would cut the text for every reader of narrow strings.
bool fitsOnOneLine(QByteArrayView s)
{
    return !s.contains('\r') && !s.contains('\n') && !s.contains('\0');
}

bool storableName(QByteArrayView name)
{
    return !name.isEmpty() && fitsOnOneLine(name) && trimBlanks(name) == name;
}

bool storableSection(QByteArrayView section)
{
    return storableName(section) && !section.contains(']');
}

bool storableKey(QByteArrayView key)
{
    return storableName(key) && !key.contains('=') && !QByteArrayView(";#[").contains(key.front());
}

// Outer blanks would be dropped and outer matching quotes taken off on the
// way back, so such a value goes inside a further pair of quotes.
QByteArray storedValue(const QByteArray &value)
{
    const bool quoted = !value.isEmpty()
        && (isBlank(value.front()) || isBlank(value.back()) || wrappedInQuotes(value));
    return quoted ? '"' + value + '"' : value;
}

} // namespace

QByteArray profileDefaultValue(QByteArrayView def)
{
    while (!def.isEmpty() && isBlank(def.back()))
        def.chop(1);
    if (wrappedInQuotes(def))
        def = def.sliced(1, def.size() - 2);
    return def.toByteArray();
}

std::optional<QByteArray> findProfileValue(const QByteArray &text, const QByteArray &section,
                                           const QByteArray &key)
{
    return ProfileSection(text, section).value(key);
}

ProfileSection::ProfileSection(const QByteArray &text, const QByteArray &section)
    : m_name(trimBlanks(section).toByteArray())
{
    LineReader reader(text);
    std::optional<qsizetype> start;
    while (const std::optional<Line> line = reader.next()) {
        const Meaning meaning = meaningOf(lineText(text, *line));
        if (meaning.kind != Meaning::Section)
            continue;
        if (start) {
            m_lines = text.mid(*start, line->start - *start);
            break;
        }
        if (sameName(meaning.name, m_name))
            start = line->start + line->length + line->endLength;
    }
    if (!start)
        return;
    if (!m_lines)
        m_lines = text.mid(*start);

    // A real section holds a few keys; one of millions of names keeps the
    // first thousand at hand and searches the rest when asked.
    constexpr qsizetype IndexedNames = 1024;
    LineReader keys(*m_lines);
    QByteArray name;
    while (const std::optional<Line> line = keys.next()) {
        const QByteArrayView text = lineText(*m_lines, *line);
        const Meaning meaning = meaningOf(text);
        if (meaning.kind != Meaning::Key)
            continue;
        lowerInto(meaning.name, name);
        if (m_values.contains(name))
            continue;
        if (m_values.size() == IndexedNames) {
            m_unindexedFrom = line->start;
            break;
        }
        const QByteArrayView value = valueOf(text, meaning);
        m_values.insert(name, {line->start + (value.data() - text.data()), value.size()});
    }
}

bool ProfileSection::isNamed(const QByteArray &section) const
{
    return sameName(m_name, trimBlanks(section));
}

std::optional<QByteArray> ProfileSection::value(const QByteArray &asked) const
{
    if (!m_lines)
        return std::nullopt;
    const QByteArrayView key = trimBlanks(asked);
    QByteArray name;
    lowerInto(key, name);
    if (const auto found = m_values.constFind(name); found != m_values.cend())
        return m_lines->mid(found->start, found->length);
    if (m_unindexedFrom < 0)
        return std::nullopt;
    const QByteArrayView rest = QByteArrayView(*m_lines).sliced(m_unindexedFrom);
    LineReader reader(rest);
    while (const std::optional<Line> line = reader.next()) {
        const QByteArrayView text = rest.sliced(line->start, line->length);
        const Meaning meaning = meaningOf(text);
        if (meaning.kind == Meaning::Key && sameName(meaning.name, key))
            return valueOf(text, meaning).toByteArray();
    }
    return std::nullopt;
}

std::optional<QByteArray> setProfileValue(const QByteArray &text, const QByteArray &section,
                                          const QByteArray &key, const QByteArray &value)
{
    if (!fitsOnOneLine(value) || !storableSection(section) || !storableKey(key))
        return std::nullopt;

    const Place place = locate(text, section, key);
    const QByteArray stored = storedValue(value);
    QByteArray result = text;

    if (place.key) {
        const Line &line = *place.key;
        const qsizetype from = line.start + meaningOf(lineText(text, line)).valueStart;
        return result.replace(from, line.start + line.length - from, stored);
    }

    const QByteArray eol = lineEnd(text);
    const QByteArray keyLine = key + '=' + stored;
    if (place.section) {
        // the new line goes in front of the line end of the line it follows,
        // so a last line without one still ends the file without one
        const Line &after = place.lastKey ? *place.lastKey : *place.section;
        return result.insert(after.start + after.length, eol + keyLine);
    }
    if (!text.isEmpty() && !text.endsWith('\n') && !text.endsWith('\r'))
        result += eol;
    return result + '[' + section + ']' + eol + keyLine + eol;
}

namespace {

const QByteArray Utf8Mark("\xEF\xBB\xBF");
const QByteArray Utf16LEMark("\xFF\xFE");

QString fromUtf16LE(QByteArrayView bytes)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(uchar(bytes[2 * i]) | uchar(bytes[2 * i + 1]) << 8));
    return text;
}

QByteArray toUtf16LE(const QString &text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        bytes[2 * i] = char(text[i].unicode() & 0xff);
        bytes[2 * i + 1] = char(text[i].unicode() >> 8);
    }
    return bytes;
}

} // namespace

ProfileFileText profileTextOfFile(const QByteArray &bytes)
{
    if (bytes.startsWith(Utf16LEMark))
        return {ProfileEncoding::Utf16LE, fromUtf16LE(QByteArrayView(bytes).sliced(2)).toUtf8()};
    if (bytes.startsWith(Utf8Mark))
        return {ProfileEncoding::Utf8WithMark, bytes.mid(3)};
    return {ProfileEncoding::Narrow, bytes};
}

std::optional<QByteArray> profileFileBytes(const ProfileFileText &file)
{
    switch (file.encoding) {
    case ProfileEncoding::Narrow:
        // text that starts like a mark would read back as another encoding
        if (file.text.startsWith(Utf16LEMark) || file.text.startsWith(Utf8Mark))
            return std::nullopt;
        return file.text;
    case ProfileEncoding::Utf8WithMark:
        return Utf8Mark + file.text;
    case ProfileEncoding::Utf16LE:
        break;
    }
    // bytes that aren't UTF-8 have no UTF-16 form
    const QString text = QString::fromUtf8(file.text);
    if (text.toUtf8() != file.text)
        return std::nullopt;
    return Utf16LEMark + toUtf16LE(text);
}
