#include "card_table/CardFormServices.h"

#include "card_table/Layouts.h"
#include "platform/Units.h"

#include <QScreen>

PictureLoader screenPictureLoader(const QScreen *screen)
{
    if (!screen)
        return PictureLoader();
    const QSize inner = screen->availableGeometry().size();
    const Units units = Units::forScreen(screen);
    const qreal ratio = screen->devicePixelRatio();
    return PictureLoader(Layouts::largePictureSize(inner, units, ratio),
                         Layouts::gridPictureSize(inner, units, ratio), ratio);
}
