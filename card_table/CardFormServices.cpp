#include "card_table/CardFormServices.h"

#include "card_table/CardForm.h"
#include "platform/RandomSource.h"

#include <QApplication>
#include <QDir>
#include <QScreen>

namespace {

// The main window opens maximized on the primary screen, so its slots will
// paint their pictures at the grid's size for that screen's work area.
PictureLoader screenLoader()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return PictureLoader(PictureLoader::screenBound());
    const qreal ratio = screen->devicePixelRatio();
    const QSize preview = CardForm::gridPictureSize(screen->availableGeometry().size(),
                                                    Units::forScreen(screen), ratio);
    return PictureLoader(PictureLoader::screenBound(), preview, ratio);
}

} // namespace

CardFormServices CardFormServices::system()
{
    CardFormServices services;
    services.currentDirectory = [] { return QDir::currentPath(); };
    services.showSplash = [] {};
    services.loadPicture = [loader = screenLoader()](const QString &path) {
        return loader.load(path);
    };
    services.beep = [] { QApplication::beep(); };
    services.randomFraction = [source = RandomSource()]() mutable { return source.nextFraction(); };
    services.endProgram = [] { QCoreApplication::exit(0); };
    return services;
}
