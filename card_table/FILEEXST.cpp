#include "card_table/FILEEXST.h"

#include <QFile>

qint16 CheckFileExists(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return 0;
    file.close();
    return -1;
}
