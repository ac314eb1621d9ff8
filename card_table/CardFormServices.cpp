#include "card_table/CardFormServices.h"

#include "about_window/frmAbout.h"
#include "card_table/CardForm.h"
#include "platform/RandomSource.h"
#include "platform/SystemBell.h"

#include <QApplication>
#include <QDir>
#include <QScreen>

namespace {

// The main window opens maximized on the primary screen, so its views will
// show pictures at the sizes they have on that screen's work area: no
// picture is decoded larger than the large views, and each carries a preview
// made for the grid's slots.
PictureLoader screenLoader()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return PictureLoader();
    const QSize inner = screen->availableGeometry().size();
    const Units units = Units::forScreen(screen);
    const qreal ratio = screen->devicePixelRatio();
    return PictureLoader(CardForm::largePictureSize(inner, units, ratio),
                         CardForm::gridPictureSize(inner, units, ratio), ratio);
}

} // namespace

CardFormServices CardFormServices::system()
{
    CardFormServices services;
    services.currentDirectory = [] { return QDir::currentPath(); };
    services.showSplash = &frmAbout::showSplash;
    services.loadPicture = [loader = screenLoader()](const QString &path) {
        return loader.load(path);
    };
    services.beep = [bell = std::make_shared<SystemBell>(SystemBell::forApplication())] {
        bell->ring(QGuiApplication::focusWindow());
    };
    services.randomFraction = [source = RandomSource()]() mutable { return source.nextFraction(); };
    services.endProgram = [] { QCoreApplication::exit(0); };
    services.openFileDialog = runOpenFileDialog;
    return services;
}
