#pragma once

#include <QByteArray>
#include <QHash>

#include <optional>

// Profile (INI) text on narrow bytes, with no file involved.
//
// A section line holds its name in square brackets; a key line is the key,
// "=" and the value. Names match without regard to ASCII case; blanks and
// tabs around names, around "=" and around the value don't count; one pair
// of matching double or single quotes around a value is not part of it.
// Lines starting with ";" or "#" are comments. CRLF, LF and a lone CR each
// end a line, and the last line needs none. Only the first section of a
// name counts, and in it the first key of a name.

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

    std::optional<QByteArray> value(const QByteArray &key) const;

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
