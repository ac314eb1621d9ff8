#include "SystemServices.h"
#include "card_table/CardForm.h"
#include "platform/ImageDecoding.h"
#include "resources/AppIcon.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    configureImageDecoding();  // before any thread
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zelpa"));
    QGuiApplication::setDesktopFileName(QStringLiteral(ZELPA_APP_ID));
    QApplication::setWindowIcon(applicationIcon());

    CardForm form(systemServices());
    form.start();
    const int status = QApplication::exec();
    // "ΕΞΟΔΟΣ" ends the program at once: decodes still running would hold
    // the end back until they finish, and every assignment is written
    // already, so nothing is lost by not waiting for them.
    std::fflush(nullptr);
    std::_Exit(status);
}
