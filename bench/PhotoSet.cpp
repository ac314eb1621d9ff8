/*
 * Paints random but repeatable scenes, adds grain, and stores them as JPEG files that later runs
 * can reuse. One position in the list of kinds decides a photo's size, orientation, seed and file
 * name, so the order of that list matters. A stamp file is removed before the photos are written
 * and put back after the last one succeeds, which makes it the sign of a whole set. Progressive
 * copies are made from the finished files by an outside tool, and each copy is judged on its own,
 * without a stamp.
 */
#include "bench/PhotoSet.h"

#include "testsupport/TestImages.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>

namespace {

// Part of the stamp: a change to the photos' recipe makes them anew.
const QString Recipe = QStringLiteral("photos v1: q92 baseline, shapes, gradients, grain");
// Holds the recipe's text and is written last; without it, or with other text in it, the photos
// count as not made.
const QString StampName = QStringLiteral("complete");

// Small and seeded, so every run of one build makes the same photos.
struct Random
{
    // Must not be zero: the shifts and exclusive-ors below turn zero into zero again, so each
    // later number would be zero too.
    quint64 state;

    quint64 next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    // Keeps the top 53 bits, as many as a double holds exactly, so the result is at least 0 and
    // stays below 1.
    double unit() { return double(next() >> 11) / double(1ull << 53); }
    double between(double low, double high) { return low + (high - low) * unit(); }
    int below(int n) { return int(next() % quint64(n)); }
    QColor colour(int alpha = 255)
    {
        // Saturation runs from 40 to 239 and value from 40 to 254, which leaves out pure greys and
        // near-black.
        return QColor::fromHsv(below(360), 40 + below(200), 40 + below(215), alpha);
    }
};

// One brush in three is a plain colour; the others are gradients of three partly transparent
// stops, so shapes below show through.
QBrush randomBrush(Random &random, const QRectF &box)
{
    if (random.below(3) == 0)
        return random.colour(120 + random.below(136));
    const QPointF end = random.unit() < 0.5 ? box.bottomRight() : box.topRight();
    QLinearGradient gradient(box.topLeft(), end);
    gradient.setColorAt(0, random.colour(80 + random.below(170)));
    gradient.setColorAt(random.between(0.2, 0.8), random.colour(80 + random.below(170)));
    gradient.setColorAt(1, random.colour(80 + random.below(170)));
    return gradient;
}

// Sizes follow the image's width, so a scene has the same make-up at 12 and at 24 megapixels.
// Adding, dropping or moving a draw from random changes everything painted after it.
void paintScene(QImage &image, Random &random)
{
    const qreal w = image.width();
    const qreal h = image.height();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, random.between(0, w), h);
    sky.setColorAt(0, random.colour());
    sky.setColorAt(random.between(0.3, 0.7), random.colour());
    sky.setColorAt(1, random.colour());
    painter.fillRect(image.rect(), sky);

    QRadialGradient glow(random.between(0, w), random.between(0, h), w * random.between(0.2, 0.6));
    glow.setColorAt(0, random.colour(160));
    glow.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(image.rect(), glow);

    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 160; ++i) {
        // The cube favours small shapes: at a width of 6000, a draw of 0.5 gives 6000 x 0.125 x
        // 0.35 + 24, about 286 pixels, while a draw of 1 would give 2124.
        const qreal size = w * std::pow(random.unit(), 3.0) * 0.35 + w * 0.004;
        const QRectF box(random.between(-size / 2, w), random.between(-size / 2, h), size,
                         size * random.between(0.3, 1.5));
        painter.setBrush(randomBrush(random, box));
        switch (random.below(3)) {
        case 0:
            painter.drawEllipse(box);
            break;
        case 1:
            painter.drawRoundedRect(box, size * 0.1, size * 0.1);
            break;
        default: {
            QPolygonF polygon;
            const int corners = 3 + random.below(5);
            for (int c = 0; c < corners; ++c)
                polygon << QPointF(box.left() + random.unit() * box.width(),
                                   box.top() + random.unit() * box.height());
            painter.drawPolygon(polygon);
        }
        }
    }

    // Thin strokes: the twigs, wires and edges that a lens resolves.
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < 900; ++i) {
        painter.setPen(QPen(random.colour(100 + random.below(155)), random.between(1, 5)));
        const QPointF from(random.between(0, w), random.between(0, h));
        const qreal length = w * random.between(0.01, 0.15);
        const qreal angle = random.between(0, 6.2832);
        QPainterPath path(from);
        const QPointF bend(random.between(-length, length), random.between(-length, length));
        const QPointF to(length * std::cos(angle), length * std::sin(angle));
        path.quadTo(from + bend, from + to);
        painter.drawPath(path);
    }
}

// Sensor grain, mostly in brightness, a little in colour.
void addGrain(QImage &image, Random &random, int amplitude)
{
    for (int y = 0; y < image.height(); ++y) {
        // The cast needs four bytes a pixel in QRgb order, which Format_RGB32 in makePhoto
        // provides.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // One draw serves the whole pixel: bits 0 to 15 make the brightness, and four bits
            // each from 16, 24 and 32 tint red, green and blue.
            const quint64 r = random.next();
            const int luma = int(r & 0xff) + int((r >> 8) & 0xff) - 255;  // triangular
            const auto channel = [&](int value, int shift) {
                const int chroma = int((r >> shift) & 0x0f) - 8;
                // With an amplitude of 18, brightness moves a channel by up to 18 either way and
                // the tint by -6 to 5; the clamp keeps the sum within a byte.
                return std::clamp(value + luma * amplitude / 255 + chroma * amplitude / 24, 0, 255);
            };
            const QRgb p = line[x];
            line[x] = qRgb(channel(qRed(p), 16), channel(qGreen(p), 24), channel(qBlue(p), 32));
        }
    }
}

// Returns an empty array when the JPEG can't be written, which ensurePhotoSet counts as a failed
// photo.
QByteArray makePhoto(const PhotoKind &kind, int index)
{
    // The added 1 keeps the seed of photo 0 from being zero.
    Random random{0x9e3779b97f4a7c15ull * quint64(index + 1)};
    QImage image(kind.stored, QImage::Format_RGB32);
    paintScene(image, random);
    addGrain(image, random, 18);

    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(92);
    if (!writer.write(image))
        return {};
    return kind.orientation == 1 ? jpeg : withExifOrientation(jpeg, kind.orientation);
}

QString photoName(int index)
{
    return QStringLiteral("photo-%1.jpg").arg(index + 1, 2, 10, QLatin1Char('0'));
}

QStringList photoPaths(const QString &folder)
{
    QStringList paths;
    for (int i = 0; i < photoKinds().size(); ++i)
        paths << QDir(folder).filePath(photoName(i));
    return paths;
}

// The stamp alone is not enough: a photo deleted since then also makes the whole set count as
// missing.
bool isComplete(const QString &folder)
{
    QFile stamp(QDir(folder).filePath(StampName));
    if (!stamp.open(QIODevice::ReadOnly) || QString::fromUtf8(stamp.readAll()) != Recipe)
        return false;
    const QStringList paths = photoPaths(folder);
    return std::all_of(paths.begin(), paths.end(),
                       [](const QString &path) { return QFile::exists(path); });
}

} // namespace

// The stamp compares only the recipe's text, so a change to this list needs a change to that text
// before existing photos are made again.
QList<PhotoKind> photoKinds()
{
    const QSize large(6000, 4000);  // 24 megapixels, 3:2
    const QSize phone(4032, 3024);  // 12 megapixels, 4:3
    return {
        {large, 1}, {phone, 1}, {large, 6}, {phone, 1}, {large, 1},
        {phone, 6}, {large, 1}, {phone, 1}, {QSize(5184, 3456), 1}, {large, 1},
        {phone, 1}, {large, 6}, {phone, 1}, {large, 1}, {phone, 1},
        {QSize(4000, 3000), 1}, {large, 1}, {phone, 6}, {large, 1}, {phone, 1},
    };
}

QStringList ensurePhotoSet(const QString &folder)
{
    if (isComplete(folder))
        return photoPaths(folder);

    QDir().mkpath(folder);
    // Removed before the first photo is replaced, so a run broken off halfway can't leave an old
    // stamp beside a mixed set.
    QFile::remove(QDir(folder).filePath(StampName));
    const QList<PhotoKind> kinds = photoKinds();
    QList<int> indexes;
    for (int i = 0; i < kinds.size(); ++i)
        indexes << i;
    // Tasks share nothing they write: each has its own random state and file. QSaveFile puts the
    // file under its name only at commit, so a failed write leaves no partial photo.
    const QList<bool> written = QtConcurrent::blockingMapped(indexes, [&](int i) {
        const QByteArray jpeg = makePhoto(kinds[i], i);
        QSaveFile file(QDir(folder).filePath(photoName(i)));
        return !jpeg.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size()
               && file.commit();
    });
    if (written.contains(false))
        return {};

    QSaveFile stamp(QDir(folder).filePath(StampName));
    if (!stamp.open(QIODevice::WriteOnly) || stamp.write(Recipe.toUtf8()) < 0 || !stamp.commit())
        return {};
    return photoPaths(folder);
}

QStringList ensureProgressiveCopies(const QStringList &paths, const QString &folder)
{
    QDir().mkpath(folder);
    QStringList copies;
    for (const QString &path : paths)
        copies << QDir(folder).filePath(QFileInfo(path).fileName());
    QList<int> indexes;
    for (int i = 0; i < paths.size(); ++i)
        indexes << i;
    const QList<bool> made = QtConcurrent::blockingMapped(indexes, [&](int i) {
        if (QFileInfo(copies[i]).size() > 0)
            return true;
        // lossless: the same pictures, only their scans reordered
        const QString part = copies[i] + QStringLiteral(".part");
        // Written under a temporary name and renamed only on success, so an interrupted run leaves
        // no half-made copy to be taken for a whole one. A jpegtran that can't be started gives a
        // negative status and fails here too.
        const int status = QProcess::execute(
            QStringLiteral("jpegtran"), {QStringLiteral("-progressive"), QStringLiteral("-copy"),
                                         QStringLiteral("all"), QStringLiteral("-outfile"), part,
                                         paths[i]});
        return status == 0 && QFile::rename(part, copies[i]);
    });
    return made.contains(false) ? QStringList() : copies;
}
