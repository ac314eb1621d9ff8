/*
 * Converts QString to UTF-8 bytes and back.
 */
#include "platform/NarrowText.h"

QByteArray toNarrow(const QString &text)
{
    return text.toUtf8();
}

QString fromNarrow(const char *text, qsizetype length)
{
    // Malformed bytes become U+FFFD, so converting back won't restore them.
    return QString::fromUtf8(text, length);
}

QString fromNarrow(const QByteArray &text)
{
    return QString::fromUtf8(text);
}
