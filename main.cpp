#include "SystemServices.h"
#include "card_table/CardForm.h"
#include "platform/ImageDecoding.h"
#include "resources/AppIcon.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    configureImageDecoding();  // before any thread
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zelpa"));
    QGuiApplication::setDesktopFileName(QStringLiteral(ZELPA_APP_ID));
    QApplication::setWindowIcon(applicationIcon());

    CardForm form(systemServices());
    form.start();
    return QApplication::exec();
}
