#include "platform/ProfileApi.h"

#include "platform/NarrowText.h"
#include "platform/ProfileText.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <optional>

#include <unistd.h>

namespace {

// The whole text of the profile file: empty when there is no file, nothing
// when there is one that can't be read, since a write must keep its lines.
std::optional<QByteArray> readProfileFile(const QString &path)
{
    if (!QFileInfo::exists(path))
        return QByteArray();
    const int fd = openRegularFileForReading(path);
    if (fd < 0)
        return std::nullopt;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return text;
}

} // namespace

std::uint32_t GetPrivateProfileStringA(const char *section, const char *key, const char *def,
                                       char *buffer, std::uint32_t size, const char *file)
{
    if (!buffer || size == 0)
        return 0;
    QByteArray value(def ? def : "");
    if (section && key && file) {
        const auto text = readProfileFile(fromNarrow(QByteArray(file)));
        if (const auto found = text ? findProfileValue(*text, section, key) : std::nullopt)
            value = *found;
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
    const QString path = fromNarrow(QByteArray(file));
    const auto text = readProfileFile(path);
    if (!text)
        return 0;
    const auto newText = setProfileValue(*text, section, key, value);
    if (!newText)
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
    return out.commit() ? 1 : 0;
}
