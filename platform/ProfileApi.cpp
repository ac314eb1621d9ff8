#include "platform/ProfileApi.h"

#include <cstring>

// Placeholder: always gives the default and never writes.
std::uint32_t GetPrivateProfileStringA(const char *, const char *, const char *def,
                                       char *buffer, std::uint32_t size, const char *)
{
    if (size == 0)
        return 0;
    std::uint32_t n = 0;
    for (; def && def[n] && n + 1 < size; ++n)
        buffer[n] = def[n];
    buffer[n] = '\0';
    return n;
}

std::int32_t WritePrivateProfileStringA(const char *, const char *, const char *, const char *)
{
    return 0;
}
