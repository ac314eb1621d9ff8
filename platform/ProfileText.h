#pragma once

#include <QByteArray>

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

// The text with key set to value in section: the value replaced in place, a
// new key put after the last key line of its section, a missing section
// appended at the end, every other byte kept, in the text's own line ends
// (LF when it has none). Nothing when the value, or a name, would not read
// back as given: a CR, LF or NUL in it, and for names also outer blanks,
// "]" in a section, "=" or a leading ";", "#" or "[" in a key.
std::optional<QByteArray> setProfileValue(const QByteArray &text, const QByteArray &section,
                                          const QByteArray &key, const QByteArray &value);
