/*
 * Gathers the files directly under :/icons into one icon; none leaves it null.
 */
#include "resources/AppIcon.h"

#include <QDir>

QIcon applicationIcon()
{
    QIcon icon;
    const QDir images(QStringLiteral(":/icons"));
    for (const QFileInfo &image : images.entryInfoList(QDir::Files))
        icon.addFile(image.filePath());
    return icon;
}
