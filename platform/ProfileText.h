#pragma once

#include <QByteArray>
#include <QHash>

#include <optional>

// Profile (INI) text on narrow bytes, with no file involved.
//
// A section line holds its name from "[" to the line's last "]"; a key line
// is the key, "=" and the value. Names match without regard to ASCII case;
// blanks and tabs around names (in the text and as asked for), around "="
// and around the value don't count; one pair
// of matching double or single quotes around a value is not part of it.
// Lines starting with ";" or "#" are comments. CRLF, LF and a lone CR each
// end a line, and the last line needs none. Only the first section of a
// name counts, and in it the first key of a name.

// What a read gives for a missing key's default: Windows drops its trailing
// blanks and one pair of matching quotes around it.
QByteArray profileDefaultValue(QByteArrayView def);

// The value of key in section, or nothing when the section or key is missing.
std::optional<QByteArray> findProfileValue(const QByteArray &text, const QByteArray &section,
                                           const QByteArray &key);

// The first section of a name in a profile text, taken out once for many
// lookups: value(key) gives what findProfileValue gives for that section,
// without another pass over the text. It keeps a copy of the section's lines
// only, not of the whole text, and finds the first of its keys without a
// pass over the section either.
class ProfileSection
{
public:
    ProfileSection(const QByteArray &text, const QByteArray &section);

    // Whether section names the same section as the one taken out.
    bool isNamed(const QByteArray &section) const;

    std::optional<QByteArray> value(const QByteArray &asked) const;

private:
    struct Range
    {
        qsizetype start = 0;
        qsizetype length = 0;
    };

    QByteArray m_name;
    std::optional<QByteArray> m_lines;  // nothing when the text has no such section
    QHash<QByteArray, Range> m_values;   // by name in ASCII lower case, within m_lines
    // where key lines of names beyond those in m_values begin, -1 when none
    qsizetype m_unindexedFrom = -1;
};

// The text with key set to value in section: the value replaced in place, a
// new key put after the last key line of its section, a missing section
// appended at the end, every other byte kept, in the text's own line ends
// (LF when it has none). Nothing when the value, or a name, would not read
// back as given: a CR, LF or NUL in it, and for names also an empty name,
// outer blanks, "]" in a section, "=" or a leading ";", "#" or "[" in a key.
std::optional<QByteArray> setProfileValue(const QByteArray &text, const QByteArray &section,
                                          const QByteArray &key, const QByteArray &value);

// How a profile file holds its text. Editors save it as plain narrow bytes,
// as UTF-8 behind the mark EF BB BF, or as UTF-16 little-endian behind the
// mark FF FE ("Unicode"); the text rules above work on the narrow text.
enum class ProfileEncoding { Narrow, Utf8WithMark, Utf16LE };

struct ProfileFileText
{
    ProfileEncoding encoding = ProfileEncoding::Narrow;
    QByteArray text;  // narrow (UTF-8 for a UTF-16 file), without the mark
};

// The text of a profile file's bytes. UTF-16 that isn't valid reads as it
// decodes, with replacement characters.
ProfileFileText profileTextOfFile(const QByteArray &bytes);

// The bytes of a profile file holding text in its encoding, mark included;
// nothing when that encoding can't hold the text so that it reads back as
// it is (bytes that aren't UTF-8 in a UTF-16 file, or a narrow text that
// starts with a mark).
std::optional<QByteArray> profileFileBytes(const ProfileFileText &file);
