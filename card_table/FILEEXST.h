#pragma once

#include <QString>

// The file probe: -1 (true) when the file at path is a regular file that can
// be opened for reading, 0 (false) otherwise. It reads nothing, never waits
// on a FIFO or device, and closes what it opened.
qint16 CheckFileExists(const QString &path);
