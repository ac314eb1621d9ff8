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
#include <optional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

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

    // Everything up to the end, read to the end even should the file grow
    // meanwhile; nothing when it can't be read or holds too much.
    std::optional<QByteArray> readAll() const
    {
        struct stat info {};
        if (m_fd < 0 || ::fstat(m_fd, &info) != 0 || info.st_size > MaxProfileBytes)
            return std::nullopt;
        QByteArray text(qsizetype(info.st_size) + 1, Qt::Uninitialized);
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

// The section of the profile at path, or nothing when the file is missing
// or can't be read. Every read takes the file as it is at that moment: the
// bound on a profile's size keeps twenty reads at start-up cheap.
std::optional<ProfileSection> readProfileSection(const QString &path, const QByteArray &name)
{
    const auto bytes = OpenFile(path).readAll();
    if (!bytes)
        return std::nullopt;
    return ProfileSection(profileTextOfFile(*bytes).text, name);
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

    const auto bytes = readProfileFile(path);
    if (!bytes)
        return 0;
    // A file that its text would not give back byte for byte (UTF-16 that
    // isn't valid) is left as it is rather than changed where nobody wrote.
    const ProfileFileText old = profileTextOfFile(*bytes);
    if (profileFileBytes(old) != *bytes)
        return 0;
    const auto newText = setProfileValue(old.text, section, key, value);
    const auto newBytes = newText ? profileFileBytes({old.encoding, *newText}) : std::nullopt;
    if (!newBytes || newBytes->size() > MaxProfileBytes)
        return 0;
    // An unchanged text is written all the same: only the attempt tells
    // whether the file can be written.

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
    if (out.write(*newBytes) != newBytes->size()) {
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
    QByteArray value = profileDefaultValue(def ? def : "");
    if (section && key && file) {
        const auto found = readProfileSection(fromNarrow(QByteArray(file)), section);
        // a NUL ends the value, as it ends any narrow string
        if (const auto stored = found ? found->value(key) : std::nullopt) {
            const qsizetype nul = stored->indexOf('\0');
            value = nul < 0 ? *stored : stored->left(nul);
        }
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
