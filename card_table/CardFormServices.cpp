#include "card_table/CardFormServices.h"

#include "platform/RandomSource.h"
#include "about_window/frmAbout.h"

#include <QApplication>
#include <QDir>

CardFormServices CardFormServices::system()
{
    CardFormServices services;
    services.currentDirectory = [] { return QDir::currentPath(); };
    services.showSplash = &frmAbout::showSplash;
    services.loadPicture = [loader = PictureLoader(PictureLoader::screenBound())](const QString &path) {
        return loader.load(path);
    };
    services.beep = [] { QApplication::beep(); };
    services.randomFraction = [source = RandomSource()]() mutable { return source.nextFraction(); };
    services.endProgram = [] { QCoreApplication::exit(0); };
    services.openFileDialog = runOpenFileDialog;
    return services;
}
