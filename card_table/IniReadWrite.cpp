#include "card_table/IniReadWrite.h"

#include "platform/NarrowText.h"
#include "platform/ProfileApi.h"

#include <array>

namespace {

// A NUL would end the narrow string early: the write would name another
// file, section or key, or store a cut value and report success.
bool holdsNul(const QString &text)
{
    return text.contains(QChar(u'\0'));
}

} // namespace

QString ReadProfileValue(const QString &section, const QString &key, const QString &def,
                         const QString &file)
{
    std::array<char, 255> buffer;
    buffer.fill(' ');
    const auto n = GetPrivateProfileStringA(toNarrow(section).constData(), toNarrow(key).constData(),
                                            toNarrow(def).constData(), buffer.data(),
                                            std::uint32_t(buffer.size()), toNarrow(file).constData());
    return fromNarrow(buffer.data(), qsizetype(n));
}

QVariant WriteProfileValue(const QString &section, const QString &key, const QString &value,
                           const QString &file)
{
    if (holdsNul(section) || holdsNul(key) || holdsNul(value) || holdsNul(file))
        return QVariant::fromValue<qint32>(0);
    const std::int32_t result =
        WritePrivateProfileStringA(toNarrow(section).constData(), toNarrow(key).constData(),
                                   toNarrow(value).constData(), toNarrow(file).constData());
    return QVariant::fromValue<qint32>(result);
}
