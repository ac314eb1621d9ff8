#pragma once

#include <QString>

// The file probe: -1 (true) when the file at path can be opened for reading,
// 0 (false) otherwise.
qint16 CheckFileExists(const QString &path);
