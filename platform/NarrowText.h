#pragma once

#include <QByteArray>
#include <QString>

// The platform's narrow (8-bit) text is UTF-8, which is what Qt uses on Linux
// for 8-bit text and file names. Lengths of narrow strings count bytes.
QByteArray toNarrow(const QString &text);
QString fromNarrow(const char *text, qsizetype length);
QString fromNarrow(const QByteArray &text);
