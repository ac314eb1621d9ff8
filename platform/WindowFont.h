#pragma once

#include <QFont>
#include <QStringList>
#include <QString>

// The windows' bold fonts: the named face where it is installed, otherwise a
// sans-serif face that has the Greek letters.
QFont windowFont(const QString &family, qreal pointSize);
