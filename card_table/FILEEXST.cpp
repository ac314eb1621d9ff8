/*
 * Answers from one open attempt, whose descriptor is closed before returning -1.
 */
#include "card_table/FILEEXST.h"

#include "platform/RegularFile.h"

#include <unistd.h>

qint16 CheckFileExists(const QString &path)
{
    const int fd = openRegularFileForReading(path);
    if (fd < 0)
        return 0;
    ::close(fd);
    return -1;
}
