#include "platform/ProfileApi.h"

#include "platform/NarrowText.h"
#include "platform/ProfileFile.h"
#include "platform/ProfileText.h"
#include "platform/RegularFile.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// What tells one state of a file from another without reading it.
struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    explicit FileStamp(const struct stat &info)
        : device(info.st_dev), inode(info.st_ino), size(info.st_size), modified(info.st_mtim),
          changed(info.st_ctim)
    {
    }

    bool operator==(const FileStamp &other) const
    {
        const auto same = [](const timespec &a, const timespec &b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        return device == other.device && inode == other.inode && size == other.size
            && same(modified, other.modified) && same(changed, other.changed);
    }
};

// An open regular file, closed when this goes.
class OpenFile
{
public:
    explicit OpenFile(const QString &path) : m_fd(openRegularFileForReading(path)) {}
    ~OpenFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }

    std::optional<FileStamp> stamp() const
    {
        struct stat info {};
        if (::fstat(m_fd, &info) != 0)
            return std::nullopt;
        return FileStamp(info);
    }

    // Everything up to the end, read to the end even should the file grow
    // meanwhile; nothing when it can't be read or holds too much.
    std::optional<QByteArray> readAll() const
    {
        const auto first = stamp();
        if (!first || first->size > MaxProfileBytes)
            return std::nullopt;
        QByteArray text(qsizetype(first->size) + 1, Qt::Uninitialized);
        qsizetype got = 0;
        for (;;) {
            if (got == text.size()) {
                if (text.size() > MaxProfileBytes)
                    return std::nullopt;
                text.resize(std::min<qsizetype>(text.size() * 2, MaxProfileBytes + 1));
            }
            const ssize_t n = ::read(m_fd, text.data() + got, size_t(text.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return std::nullopt;
            if (n == 0)
                break;
            got += n;
        }
        text.truncate(got);
        return text;
    }

private:
    int m_fd;
};

// The whole text of the profile file: empty when there is no file, nothing
// when there is one that can't be read, since a write must keep its lines.
std::optional<QByteArray> readProfileFile(const QString &path)
{
    if (!QFileInfo::exists(path))
        return QByteArray();
    const OpenFile file(path);
    if (!file.isOpen())
        return std::nullopt;
    return file.readAll();
}

// Start-up reads twenty keys of one profile, and a profile of many megabytes
// would be read and searched twenty times. So the section last asked for is
// kept, with the stamp of the file it came from, and serves the reads that
// follow while the file keeps that stamp. Only a file left alone for longer
// than a tick of its file system's clock is kept: a change made after that
// gives it a new change time, even when it keeps its size and the
// modification time is set back. The one cache of the process, behind a
// mutex; writes never use it.
class ProfileCache
{
public:
    std::optional<ProfileSection> section(const FileStamp &stamp, const QByteArray &name) const
    {
        const std::lock_guard guard(m_mutex);
        if (m_kept && m_kept->stamp == stamp && m_kept->section.isNamed(name))
            return m_kept->section;
        return std::nullopt;
    }

    void keep(const FileStamp &stamp, const ProfileSection &section)
    {
        if (!settled(stamp))
            return;
        const std::lock_guard guard(m_mutex);
        m_kept.emplace(Kept{stamp, section});
    }

private:
    static bool settled(const FileStamp &stamp)
    {
        // Times without nanoseconds come from a file system that keeps whole
        // seconds, or two (FAT); the others tick every few milliseconds.
        const bool coarse = stamp.modified.tv_nsec == 0 && stamp.changed.tv_nsec == 0;
        const std::chrono::nanoseconds margin = coarse ? std::chrono::nanoseconds(3s) : 100ms;
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const auto age = [&now](const timespec &t) {
            return std::chrono::seconds(now.tv_sec - t.tv_sec) + std::chrono::nanoseconds(now.tv_nsec - t.tv_nsec);
        };
        return age(stamp.modified) > margin && age(stamp.changed) > margin;
    }

    struct Kept
    {
        FileStamp stamp;
        ProfileSection section;
    };

    mutable std::mutex m_mutex;
    std::optional<Kept> m_kept;
};

ProfileCache &profileCache()
{
    static ProfileCache cache;
    return cache;
}

// The section of the profile at path, or nothing when the file is missing
// or can't be read.
std::optional<ProfileSection> readProfileSection(const QString &path, const QByteArray &name)
{
    const OpenFile file(path);
    const auto before = file.isOpen() ? file.stamp() : std::nullopt;
    if (!before)
        return std::nullopt;
    if (auto kept = profileCache().section(*before, name))
        return kept;
    const auto text = file.readAll();
    if (!text)
        return std::nullopt;
    ProfileSection section(*text, name);
    // a file that changed while it was read may have given a torn text
    if (file.stamp() == before)
        profileCache().keep(*before, section);
    return section;
}

// Waits up to wait for the lock, trying often: a write holds it for a few
// milliseconds only.
bool takeLock(QLockFile &lock, std::chrono::milliseconds wait)
{
    const QDeadlineTimer deadline(wait);
    auto pause = 1ms;
    while (!lock.tryLock(0ms)) {
        if (lock.error() != QLockFile::LockFailedError || deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(pause, deadline.remainingTimeAsDuration()));
        pause = std::min(pause * 2, 20ms);
    }
    return true;
}

} // namespace

QString profileLockPath(const QString &profilePath)
{
    return profilePath + QStringLiteral(".lock");
}

std::int32_t writeProfileFile(const QString &path, const QByteArray &section, const QByteArray &key,
                              const QByteArray &value, const ProfileWriteSteps &steps)
{
    // Read, change and replace under the lock, so that a second copy of the
    // program writing another key at the same moment works on the text this
    // write leaves, and neither key is lost.
    QLockFile lock(profileLockPath(path));
    lock.setStaleLockTime(steps.staleLockAge);
    // A folder where no lock file can be made is one where no copy can make
    // one: there is no lock to share, and the write goes ahead without it.
    if (!takeLock(lock, steps.lockWait) && lock.error() != QLockFile::PermissionError)
        return 0;

    const auto text = readProfileFile(path);
    if (!text)
        return 0;
    const auto newText = setProfileValue(*text, section, key, value);
    if (!newText || newText->size() > MaxProfileBytes)
        return 0;
    if (*newText == *text)
        return 1;

    // QSaveFile writes the whole text to a temporary file beside the target
    // and renames it over the target, so no reader ever sees half a file. It
    // writes through a symbolic link to its target, leaving the link a link,
    // and gives the new file the old one's permissions.
    QSaveFile out(path);
    // a writable file in a folder where no temporary file can be made is
    // written in place: the one way left to store the value
    out.setDirectWriteFallback(true);
    if (!out.open(QIODevice::WriteOnly))
        return 0;
    if (out.write(*newText) != newText->size()) {
        out.cancelWriting();
        return 0;
    }
    const bool committed = steps.commit ? steps.commit(out) : out.commit();
    return committed ? 1 : 0;
}

std::uint32_t GetPrivateProfileStringA(const char *section, const char *key, const char *def,
                                       char *buffer, std::uint32_t size, const char *file)
{
    if (!buffer || size == 0)
        return 0;
    QByteArray value(def ? def : "");
    if (section && key && file) {
        const auto found = readProfileSection(fromNarrow(QByteArray(file)), section);
        if (const auto stored = found ? found->value(key) : std::nullopt)
            value = *stored;
    }
    const std::uint32_t count = std::min<std::uint32_t>(std::uint32_t(value.size()), size - 1);
    std::memcpy(buffer, value.constData(), count);
    buffer[count] = '\0';
    return count;
}

std::int32_t WritePrivateProfileStringA(const char *section, const char *key, const char *value,
                                        const char *file)
{
    if (!section || !key || !value || !file)
        return 0;
    return writeProfileFile(fromNarrow(QByteArray(file)), section, key, value);
}
