#pragma once

#include <cstdint>

// The Windows profile (INI file) functions on narrow NUL-ended strings, on
// POSIX files; the text rules are those of ProfileText.h, the file's
// encodings those of ProfileEncoding there.

// Copies the value of key in section of file into buffer (at most size - 1
// bytes, NUL-ended; a NUL in the value ends it), or def without its trailing
// blanks and one pair of quotes around it when the file, section or key is
// missing or the file can't be read (also when it is larger than a
// megabyte). Returns the number of bytes copied, the NUL not counted.
std::uint32_t GetPrivateProfileStringA(const char *section, const char *key, const char *def,
                                       char *buffer, std::uint32_t size, const char *file);

// Writes key=value into section of file, creating file and section when
// missing, while holding the lock file beside it (file + ".lock") that other
// running copies of the program take for their writes too. Returns non-zero
// on success; zero on failure, with the file as it was: a value that can't
// be stored, a file that can't be read or replaced (even when it holds the
// value already), a UTF-16 file that isn't valid UTF-16 or a value that
// isn't UTF-8 for one, a lock that another copy still holds after two
// seconds. A file keeps its encoding.
std::int32_t WritePrivateProfileStringA(const char *section, const char *key, const char *value,
                                        const char *file);
