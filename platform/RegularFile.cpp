#include "platform/RegularFile.h"

#include "platform/NarrowText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int openRegularFileForReading(const QString &path)
{
    const QByteArray name = toNarrow(path);
    struct stat info {};
    // a NUL would end the name early and open another file
    if (name.isEmpty() || name.contains('\0') || ::stat(name.constData(), &info) != 0
        || !S_ISREG(info.st_mode))
        return -1;
    // should a FIFO or device take the file's place after the check, the
    // non-blocking open still returns at once, and the second check sees it
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}
