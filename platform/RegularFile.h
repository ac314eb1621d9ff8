#pragma once

#include <QString>

// Opens the file at path for reading, but only a regular file: opening a
// FIFO for reading blocks until a writer comes, and a device can be read
// forever. Returns the open descriptor, which the caller closes, or -1.
int openRegularFileForReading(const QString &path);
