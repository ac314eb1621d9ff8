#include "TestSupport.h"

#include "card_table/ImageControl.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

class tst_startup : public QObject
{
    Q_OBJECT

private slots:
    void noProfileGivesEmptySlotsAndFullDeck();
};

void tst_startup::noProfileGivesEmptySlotsAndFullDeck()
{
    QTemporaryDir dir;
    TestServices services;
    services.currentDirectory = dir.path();
    CardForm form(services.make());
    form.Load();

    for (auto *slot : form.card)
        QVERIFY(slot->picture().isNull());
    QCOMPARE(form.card_val->text(), QStringLiteral("20"));
    QCOMPARE(form.state().DeckLast, 19);
    QVERIFY(!QFile::exists(dir.filePath("ZELPA.ini")));
}

QTEST_MAIN(tst_startup)
#include "tst_startup.moc"
