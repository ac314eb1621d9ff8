#pragma once

#include <QString>
#include <QVariant>

// Reads one value from a section of a profile file; the default when the
// file, section or key is missing. At most 254 narrow characters come back.
QString ReadProfileValue(const QString &section, const QString &key, const QString &def,
                         const QString &file);

// Writes one key into a section of a profile file. The result holds the
// platform call's 32-bit result: non-zero on success, zero on failure.
QVariant WriteProfileValue(const QString &section, const QString &key, const QString &value,
                           const QString &file);
