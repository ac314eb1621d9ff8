#include "platform/ProfileText.h"

#include <QByteArrayView>
#include <QList>

#include <algorithm>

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

// Line indexes of the first section of a name, of its first key of a name
// and of its last key line; -1 where there is none.
struct Place
{
    qsizetype section = -1;
    qsizetype key = -1;
    qsizetype lastKey = -1;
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

QList<Line> splitLines(const QByteArray &text)
{
    QList<Line> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        qsizetype endLength = 0;
        if (end < text.size())
            endLength = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1;
        lines.append({start, end - start, endLength});
        start = end + endLength;
    }
    return lines;
}

QByteArrayView lineText(const QByteArray &text, const Line &line)
{
    return QByteArrayView(text).sliced(line.start, line.length);
}

Meaning meaningOf(QByteArrayView line)
{
    const QByteArrayView trimmed = trimBlanks(line);
    if (trimmed.isEmpty() || trimmed.front() == ';' || trimmed.front() == '#')
        return {};
    if (trimmed.front() == '[') {
        const qsizetype close = trimmed.indexOf(']');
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

Place locate(const QByteArray &text, const QList<Line> &lines, const QByteArray &section,
             const QByteArray &key)
{
    Place place;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Meaning meaning = meaningOf(lineText(text, lines[i]));
        if (meaning.kind == Meaning::Section) {
            if (place.section >= 0)
                break;
            if (sameName(meaning.name, section))
                place.section = i;
        } else if (meaning.kind == Meaning::Key && place.section >= 0) {
            place.lastKey = i;
            if (place.key < 0 && sameName(meaning.name, key))
                place.key = i;
        }
    }
    return place;
}

// The text's own line end: that of its first line, LF for a text without one.
QByteArray lineEnd(const QByteArray &text, const QList<Line> &lines)
{
    for (const Line &line : lines) {
        if (line.endLength > 0)
            return text.mid(line.start + line.length, line.endLength);
    }
    return QByteArrayLiteral("\n");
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

std::optional<QByteArray> findProfileValue(const QByteArray &text, const QByteArray &section,
                                           const QByteArray &key)
{
    const QList<Line> lines = splitLines(text);
    const Place place = locate(text, lines, section, key);
    if (place.key < 0)
        return std::nullopt;
    const QByteArrayView line = lineText(text, lines[place.key]);
    QByteArrayView value = trimBlanks(line.sliced(meaningOf(line).valueStart));
    if (wrappedInQuotes(value))
        value = value.sliced(1, value.size() - 2);
    return value.toByteArray();
}

std::optional<QByteArray> setProfileValue(const QByteArray &text, const QByteArray &section,
                                          const QByteArray &key, const QByteArray &value)
{
    if (!fitsOnOneLine(value) || !storableSection(section) || !storableKey(key))
        return std::nullopt;

    const QList<Line> lines = splitLines(text);
    const Place place = locate(text, lines, section, key);
    const QByteArray stored = storedValue(value);
    QByteArray result = text;

    if (place.key >= 0) {
        const Line &line = lines[place.key];
        const qsizetype from = line.start + meaningOf(lineText(text, line)).valueStart;
        return result.replace(from, line.start + line.length - from, stored);
    }

    const QByteArray eol = lineEnd(text, lines);
    const QByteArray keyLine = key + '=' + stored;
    if (place.section >= 0) {
        // the new line goes in front of the line end of the line it follows,
        // so a last line without one still ends the file without one
        const Line &after = lines[place.lastKey >= 0 ? place.lastKey : place.section];
        return result.insert(after.start + after.length, eol + keyLine);
    }
    if (!lines.isEmpty() && lines.back().endLength == 0)
        result += eol;
    return result + '[' + section + ']' + eol + keyLine + eol;
}
