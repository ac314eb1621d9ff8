/*
 * Lists DejaVu Sans after the asked family, so Qt tries it before the style hint.
 */
#include "platform/WindowFont.h"

QFont windowFont(const QString &family, qreal pointSize)
{
    QFont font;
    font.setFamilies(QStringList{family, QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setWeight(QFont::Bold);
    return font;
}
