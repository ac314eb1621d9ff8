#include "platform/ImageDecoding.h"

#include "platform/RegularFile.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cstdlib>

#include <unistd.h>

namespace {
// Big enough for a 48-megapixel photo read in full, small enough to refuse a
// header that claims an absurd size.
constexpr int AllocationLimitMB = 512;

// Frame headers come before the scans; a file with this much of other
// segments first is decoded without an estimate.
constexpr int MaxSegments = 256;
constexpr qint64 MaxHeaderBytes = 4 << 20;

int byteAt(const QByteArray &bytes, qint64 at)
{
    return at < bytes.size() ? quint8(bytes[at]) : -1;
}

int word(const QByteArray &bytes, qint64 at)
{
    const int hi = byteAt(bytes, at), lo = byteAt(bytes, at + 1);
    return hi < 0 || lo < 0 ? -1 : hi << 8 | lo;
}

// How the frame of the segment at `at` (its marker's second byte) costs.
qint64 frameCost(const QByteArray &bytes, qint64 at, int marker)
{
    const bool progressive = marker == 0xc2 || marker == 0xc6 || marker == 0xca;
    if (!progressive)
        return 0;
    // after the marker, its length and the sample precision
    const int height = word(bytes, at + 5), width = word(bytes, at + 7);
    const int components = byteAt(bytes, at + 9);
    if (height <= 0 || width <= 0 || components <= 0)
        return 0;
    int samples = 0, hMax = 1, vMax = 1;
    for (int c = 0; c < components; ++c) {
        const int hv = byteAt(bytes, at + 10 + 3 * c + 1);  // id, sampling, table
        if (hv < 0)
            return 0;
        const int h = std::max(1, hv >> 4), v = std::max(1, hv & 0xf);
        samples += h * v;
        hMax = std::max(hMax, h);
        vMax = std::max(vMax, v);
    }
    return qint64(width) * height * samples / (hMax * vMax) * 2;
}
} // namespace

void configureImageDecoding()
{
    // libjpeg takes its memory bound from here at each decoder's creation;
    // Qt's reader offers no other way to hand it on.
    const QByteArray cap = QByteArray::number(JpegDecoderMemoryCap / 1'000'000) + 'M';
    ::setenv("JPEGMEM", cap.constData(), 1);
    QImageReader::setAllocationLimit(AllocationLimitMB);
}

namespace {
// The cost, or -1 where the header ends before the frame header does.
qint64 scanHeader(const QByteArray &header)
{
    if (word(header, 0) != 0xffd8)
        return header.size() < 2 ? -1 : 0;
    qint64 at = 2;
    for (int segment = 0; segment < MaxSegments; ++segment) {
        if (at + 1 >= header.size())
            return -1;
        if (byteAt(header, at) != 0xff)
            return 0;
        while (byteAt(header, at + 1) == 0xff)  // fill bytes
            ++at;
        const int marker = byteAt(header, at + 1);
        if (marker < 0 || marker == 0xda || marker == 0xd9)  // scans begin, or the end
            return 0;
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {  // no length
            at += 2;
            continue;
        }
        const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8
                           && marker != 0xcc;
        const int length = word(header, at + 2);
        if (length < 0 || (frame && at + 2 + length > header.size()))
            return -1;
        if (frame)
            return frameCost(header, at, marker);
        if (length < 2)
            return 0;
        at += 2 + length;
    }
    return 0;
}

} // namespace

qint64 jpegWorkingMemory(const QByteArray &header)
{
    return std::max<qint64>(0, scanHeader(header));
}

qint64 jpegWorkingMemoryOfFile(const QString &path)
{
    const int fd = openRegularFileForReading(path);
    if (fd < 0)
        return 0;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return 0;
    }
    // Most files have their frame header within the first few kilobytes;
    // those with large metadata first are read further, up to a bound.
    QByteArray header;
    for (qint64 chunk = 64 << 10; header.size() < MaxHeaderBytes; chunk *= 4) {
        const QByteArray more = file.read(chunk);
        header += more;
        const qint64 cost = scanHeader(header);
        if (cost >= 0 || more.isEmpty() || file.atEnd())
            return std::max<qint64>(0, cost);
    }
    return jpegWorkingMemory(header);
}
