#include "card_table/IniReadWrite.h"

#include "platform/NarrowText.h"
#include "platform/ProfileApi.h"

#include <array>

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
    const std::int32_t result =
        WritePrivateProfileStringA(toNarrow(section).constData(), toNarrow(key).constData(),
                                   toNarrow(value).constData(), toNarrow(file).constData());
    return QVariant::fromValue<qint32>(result);
}
