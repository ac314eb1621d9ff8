#include "TestTable.h"

#include "card_table/ImageControl.h"
#include "card_table/Layouts.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class tst_grid : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void pressLaysOutMeasuredWindow();
    void tinyWindowGivesNoNegativeSize();
};

void tst_grid::layout_data()
{
    QTest::addColumn<float>("tableWidth");
    QTest::addColumn<float>("tableHeight");
    QTest::addColumn<QList<qreal>>("lefts");
    QTest::addColumn<QList<qreal>>("tops");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<qreal>("height");  // the float nearest to width x 595 / 842

    QTest::newRow("1440 x 762.75: rows overlap")
        << 1440.0f << 762.75f << QList<qreal>{5, 293, 581, 869, 1157}
        << QList<qreal>{45, 225, 405, 585} << 278.0 << 196.4489288330078;
    QTest::newRow("768 x 528.75: gaps between rows")
        << 768.0f << 528.75f << QList<qreal>{5, 158, 311, 464, 617}
        << QList<qreal>{45, 167, 289, 411} << 143.0 << 101.05107116699219;
    QTest::newRow("1024.5 rounds to even 1024")
        << 1024.5f << 619.5f << QList<qreal>{5, 209, 413, 617, 821}
        << QList<qreal>{45, 190, 335, 480} << 194.0 << 137.0902557373047;
    QTest::newRow("1029.5 rounds up to 1030")
        << 1029.5f << 619.5f << QList<qreal>{5, 211, 417, 623, 829}
        << QList<qreal>{45, 190, 335, 480} << 196.0 << 138.50357055664062;
    QTest::newRow("527.5 high rounds up to 528")
        << 768.0f << 527.5f << QList<qreal>{5, 158, 311, 464, 617}
        << QList<qreal>{45, 167, 289, 411} << 143.0 << 101.05107116699219;
    // Below 50 points across no slot has a width; below 40 down the rows
    // stay on the first row rather than climb over the buttons.
    QTest::newRow("tiny window") << 40.0f << 30.0f << QList<qreal>{5, 13, 21, 29, 37}
                                 << QList<qreal>{45, 45, 45, 45} << 0.0 << 0.0;
    QTest::newRow("no window at all") << 0.0f << 0.0f << QList<qreal>{5, 5, 5, 5, 5}
                                      << QList<qreal>{45, 45, 45, 45} << 0.0 << 0.0;
}

void tst_grid::layout()
{
    QFETCH(float, tableWidth);
    QFETCH(float, tableHeight);
    QFETCH(QList<qreal>, lefts);
    QFETCH(QList<qreal>, tops);
    QFETCH(qreal, width);
    QFETCH(qreal, height);

    const auto places = Layouts::grid(tableWidth, tableHeight);
    for (int k = 0; k < 20; ++k) {
        // Compared in double, so a height one float step off shows.
        QCOMPARE(places[k], QRectF(lefts[k % 5], tops[k / 5], width, height));
    }
}

void tst_grid::pressLaysOutMeasuredWindow()
{
    TestTable table;
    table.start();
    QCOMPARE(table.form->units().dpi(), 96.0);
    table.measure(QSize(1332, 800));
    table.click("Command2");  // a dealt card on show, which the grid hides
    QVERIFY(!table.bigCard()->isHidden());

    table.showGrid(QSize(1920, 1017));  // 1440 x 762.75 points

    QCOMPARE(table.state().TableWidth, 1440.0f);
    QCOMPARE(table.state().TableHeight, 762.75f);
    const qreal height = 196.4489288330078;
    QCOMPARE(pointGeometry(table.slot(0)), QRectF(5, 45, 278, height));
    QCOMPARE(pointGeometry(table.slot(7)), QRectF(581, 225, 278, height));
    QCOMPARE(pointGeometry(table.slot(19)), QRectF(1157, 585, 278, height));
    // At 96 dpi, 4/3 pixel to the point: 278 points are 370.67 pixels, and
    // each slot's edges round on their own, so every slot is 370 x 262.
    const int lefts[] = {7, 391, 775, 1159, 1543};
    const int tops[] = {60, 300, 540, 780};
    for (int k = 0; k < CardForm::SlotCount; ++k) {
        QVERIFY(!table.slot(k)->isHidden());
        QCOMPARE(table.slot(k)->geometry(), QRect(lefts[k % 5], tops[k / 5], 370, 262));
    }
    QVERIFY(table.bigCard()->isHidden());
    // The deck and counter are the deal's, not the grid's.
    QCOMPARE(table.state().DeckLast, 18);
    QCOMPARE(table.counter(), QStringLiteral("19"));
}

void tst_grid::tinyWindowGivesNoNegativeSize()
{
    TestTable table;
    table.start();
    table.showGrid(QSize(30, 20));
    for (const ImageControl *slot : table.slotControls()) {
        QVERIFY(!slot->isHidden());
        QVERIFY(pointGeometry(slot).width() >= 0 && pointGeometry(slot).height() >= 0);
        QVERIFY(slot->width() >= 0 && slot->height() >= 0);
    }
}

QTEST_MAIN(tst_grid)
#include "tst_grid.moc"
