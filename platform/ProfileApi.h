#pragma once

#include <cstdint>

// Stand-ins for the Windows profile (INI file) functions, on narrow
// NUL-ended strings; the text rules are those of ProfileText.h.

// Copies the value of key in section of file into buffer (at most size - 1
// bytes, NUL-ended), or def when the file, section or key is missing or the
// file can't be read. Returns the number of bytes copied, the NUL not counted.
std::uint32_t GetPrivateProfileStringA(const char *section, const char *key, const char *def,
                                       char *buffer, std::uint32_t size, const char *file);

// Writes key=value into section of file, creating file and section when
// missing. Returns non-zero on success; zero on failure, with the file as it
// was: a value that can't be stored, a file that can't be read or replaced.
std::int32_t WritePrivateProfileStringA(const char *section, const char *key, const char *value,
                                        const char *file);
