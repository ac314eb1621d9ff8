#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>

class QSaveFile;

// The profile file as the profile functions of ProfileApi.h read and replace
// it. Only
// ProfileApi.cpp and tests use this header: tests hand a write other steps,
// to see what a refused lock or a failed replacement leaves behind.

// A profile larger than this is refused: no read takes it in and no write
// replaces it, so that no file can make the program take unbounded memory
// or time. Twenty values of 254 bytes take some five kilobytes; a megabyte
// leaves room for any profile an editor makes, and start-up reads it twenty
// times over in a few milliseconds.
inline constexpr qint64 MaxProfileBytes = 1024 * 1024;

// How a write shares the file with other running copies of the program.
struct ProfileWriteSteps
{
    // How long a write waits for another copy to finish its own write.
    std::chrono::milliseconds lockWait{2000};
    // A lock older than this is taken to be left over, even when a process
    // of the same name and number runs (the number may have been reused).
    std::chrono::milliseconds staleLockAge{10000};
    // Puts the new text in place of the old one.
    std::function<bool(QSaveFile &)> commit;
};

// The lock file beside the profile: while it exists, a copy of the program
// is reading, changing and replacing the profile.
QString profileLockPath(const QString &profilePath);

// WritePrivateProfileStringA with the given steps; the default steps are
// those of the program.
std::int32_t writeProfileFile(const QString &path, const QByteArray &section, const QByteArray &key,
                              const QByteArray &value, const ProfileWriteSteps &steps = {});
