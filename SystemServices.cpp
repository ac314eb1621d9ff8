/*
 * Bundles callables for the running program into one CardFormServices; the primary screen is
 * looked up during the call, not when a picture loads, so the application object must exist by
 * then.
 */
#include "SystemServices.h"

#include "about_window/frmAbout.h"
#include "platform/RandomSource.h"
#include "platform/SystemBell.h"

#include <QApplication>
#include <QDir>

#include <memory>

CardFormServices systemServices()
{
    CardFormServices services;
    services.currentDirectory = [] { return QDir::currentPath(); };
    services.showSplash = &frmAbout::showSplash;
    services.loadPicture = [loader = screenPictureLoader(QGuiApplication::primaryScreen())](
                               const QString &path) { return loader.load(path); };
    // Held by shared pointer, so copies of this callable ring the same bell.
    services.beep = [bell = std::make_shared<SystemBell>(SystemBell::forApplication())] {
        bell->ring(QGuiApplication::focusWindow());
    };
    services.randomFraction = [source = RandomSource()]() mutable { return source.nextFraction(); };
    services.endProgram = [] { QCoreApplication::exit(0); };
    services.openFileDialog = runOpenFileDialog;
    return services;
}
