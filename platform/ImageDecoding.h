#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The image decoders' limits hold for the whole process. Called once at the
// start of main (and of each test program), before QApplication and before
// any thread exists, since it sets the environment that libjpeg reads.
void configureImageDecoding();

// The most working memory that one JPEG decode may take, beyond the picture
// it makes: a progressive 4:2:0 photo of about 100 megapixels fits (a 4:4:4
// one of about 50). A decode that needs more is refused before it allocates.
constexpr qint64 JpegDecoderMemoryCap = 320'000'000;

// The working memory a JPEG decode needs, estimated from its frame header:
// a progressive frame holds the coefficients of the whole picture, two bytes
// a sample; a baseline one next to nothing. 0 for what is no JPEG, or has
// no frame header among its first segments.
qint64 jpegWorkingMemory(const QByteArray &header);
// The same for the file at path, reading no more than its headers; a file
// that is not a regular file costs nothing, since it is never decoded.
qint64 jpegWorkingMemoryOfFile(const QString &path);
