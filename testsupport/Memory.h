#pragma once

// The process's own memory, for tests that bound it.

#include <sys/resource.h>

// Sanitizers shadow every allocation, so memory bounds don't hold under them.
#if defined(__SANITIZE_ADDRESS__)
#define ZELPA_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELPA_SANITIZED 1
#endif
#endif

// Peak resident set of this process so far, in KiB.
inline long peakMemoryKB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
