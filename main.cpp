#include "card_table/CardForm.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zelpa"));

    CardForm form(CardFormServices::system());
    form.start();
    return QApplication::exec();
}
