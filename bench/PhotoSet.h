#pragma once

#include <QList>
#include <QSize>
#include <QString>

// Twenty camera-like photos for the benchmark: large baseline JPEGs of
// quality 92 with fine detail, so they weigh what camera files weigh.
struct PhotoKind
{
    QSize stored;              // pixels as stored in the file
    quint16 orientation = 1;   // EXIF orientation; 6 turns the photo upright
};

QList<PhotoKind> photoKinds();

// The photos in folder, made (on all cores) unless an earlier run left them
// there complete. Returns the twenty paths, or none when they can't be made.
QStringList ensurePhotoSet(const QString &folder);

// Progressive copies of the photos in folder (jpegtran -progressive), made
// unless an earlier run left them there. Returns their paths, or none.
QStringList ensureProgressiveCopies(const QStringList &paths, const QString &folder);
