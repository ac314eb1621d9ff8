/*
 * Checks the enlarged view that a double-click on a slot opens: its geometry, the picture it
 * shows, what blocks it and what it covers. A zoom takes its size from the table's last measure,
 * not from the window's present size, so tests call measure() or showGrid() first and some then
 * resize the form to tell the two apart. Whether image and slot show the same picture is decided
 * by comparing their pictureKey values.
 */
#include "TestTable.h"

#include "card_table/ImageControl.h"
#include "card_table/Layouts.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A table with a picture of its own in every slot but slot 2, laid out as
// the grid on a window of 1920 x 1017 pixels (1440 x 762.75 points).
struct ZoomTable : TestTable
{
    ZoomTable()
    {
        start();
        fillSlots({2});
        // This size also counts as the last measured one, so zooms use 1440 x 762.75 points until
        // a test calls measure().
        showGrid(QSize(1920, 1017));
    }

    // Gives the point in the form's coordinates, which childAt() on the form expects.
    QPoint centreOf(const QWidget *control) const
    {
        return control->mapTo(form.get(), control->rect().center());
    }

    bool frameCovers(const QPoint &at) const
    {
        QWidget *hit = form->childAt(at);
        // A hit on the image or the button on the frame counts as covered too.
        return hit == zoomFrame() || zoomFrame()->isAncestorOf(hit);
    }
};

} // namespace

class tst_zoom : public QObject
{
    Q_OBJECT

private slots:
    void geometry_data();
    void geometry();
    void doubleClickShowsSlotEnlarged();
    void secondZoomShowsOnlyNewPicture_data();
    void secondZoomShowsOnlyNewPicture();
    void secondDoubleClickWhileShown_data();
    void secondDoubleClickWhileShown();
    void pictureModeBlocksZoom_data();
    void pictureModeBlocksZoom();
    void frameLiesAboveEverything();
    void sizeChangeAfterMeasureIgnored_data();
    void sizeChangeAfterMeasureIgnored();
    void zoomSharesPictureWithoutDecode();
};

void tst_zoom::geometry_data()
{
    QTest::addColumn<float>("tableWidth");
    QTest::addColumn<float>("tableHeight");
    QTest::addColumn<QRectF>("twips");
    QTest::addColumn<QRectF>("points");

    // The image is 300 points narrower than the table: 721 - 300 = 421. Its height follows at 595
    // / 842, which gives 297.5. In twips, 20 to the point, that is 8420 x 5950, with the corner 50
    // points or 1000 twips in.
    QTest::newRow("721 x 500") << 721.0f << 500.0f << QRectF(1000, 1000, 8420, 5950)
                               << QRectF(50, 50, 421, 297.5);
    QTest::newRow("300 wide: empty image") << 300.0f << 500.0f << QRectF(1000, 1000, 0, 0)
                                           << QRectF(50, 50, 0, 0);
    // 200 - 300 would be negative: the width stops at 0 and the height goes with it.
    QTest::newRow("narrower than 300") << 200.0f << 100.0f << QRectF(1000, 1000, 0, 0)
                                       << QRectF(50, 50, 0, 0);
}

void tst_zoom::geometry()
{
    QFETCH(float, tableWidth);
    QFETCH(float, tableHeight);
    QFETCH(QRectF, twips);
    QFETCH(QRectF, points);

    const Layouts::Zoom zoom = Layouts::zoom(tableWidth, tableHeight);
    QCOMPARE(zoom.frame, QRectF(0, 0, tableWidth, tableHeight));
    QCOMPARE(zoom.imageTwips, twips);
    QCOMPARE(zoom.imagePoints, points);
}

void tst_zoom::doubleClickShowsSlotEnlarged()
{
    ZoomTable table;
    // Dealt and laid out again at 960 x 668 pixels: 720 x 501 points.
    table.measure(QSize(960, 668));
    table.click("Command2");
    table.click("Command1");
    // Read after the deal, so that the comparison at the end shows that closing the zoom deals no
    // card.
    const int deckLast = table.state().DeckLast;

    table.doubleClickSlot(6);

    QVERIFY(!table.zoomFrame()->isHidden());
    QVERIFY(!table.zoomImage()->isHidden());
    QVERIFY(!table.button("Command3")->isHidden());
    QVERIFY(table.zoomFrame()->autoFillBackground());
    QCOMPARE(pointGeometry(table.zoomFrame()), QRectF(0, 0, 720, 501));
    QCOMPARE(table.zoomFrame()->geometry(), QRect(0, 0, 960, 668));
    // 420 points wide, 420 x 595 / 842 high, 50 points (67 pixels) in.
    QCOMPARE(pointGeometry(table.zoomImage()), QRectF(50, 50, 420, 296.7933349609375));
    // The edges are rounded, not the size: left 66.67 is 67 and right 626.67 is 627, so 560 wide;
    // the bottom is 462.39, so 462 - 67 = 395 high.
    QCOMPARE(table.zoomImage()->geometry(), QRect(67, 67, 560, 395));
    QCOMPARE(pictureKey(table.zoomImage()), pictureKey(table.slot(6)));

    // "X" hides the frame and nothing else.
    QTest::mouseClick(table.button("Command3"), Qt::LeftButton);
    QVERIFY(table.zoomFrame()->isHidden());
    QCOMPARE(pictureKey(table.zoomImage()), pictureKey(table.slot(6)));
    QCOMPARE(table.shownSlots(), 20);
    QVERIFY(table.bigCard()->isHidden());
    QCOMPARE(table.state().DeckLast, deckLast);
}

void tst_zoom::secondZoomShowsOnlyNewPicture_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("another picture") << 4 << 11;
    // The picture of the first zoom must go, not stay behind when the second slot has nothing to
    // show.
    QTest::newRow("a slot without one") << 4 << 2;
    QTest::newRow("empty first") << 2 << 11;
}

void tst_zoom::secondZoomShowsOnlyNewPicture()
{
    QFETCH(int, first);
    QFETCH(int, second);
    ZoomTable table;

    table.doubleClickSlot(first);
    QCOMPARE(pictureKey(table.zoomImage()), pictureKey(table.slot(first)));
    table.click("Command3");
    table.doubleClickSlot(second);

    QVERIFY(!table.zoomFrame()->isHidden());
    QVERIFY(!table.button("Command3")->isHidden());
    QCOMPARE(table.zoomImage()->picture().isNull(), second == 2);
    QCOMPARE(pictureKey(table.zoomImage()), pictureKey(table.slot(second)));
}

namespace {
// Where the second double-click falls while the zoom is shown.
enum class SecondSpot { UnderTheFrame, BeyondTheFrame };
} // namespace
// Lets the enum be a column of test data. The macro has to stand at global scope and before the
// first use of the type in addColumn() or QFETCH.
Q_DECLARE_METATYPE(SecondSpot)

void tst_zoom::secondDoubleClickWhileShown_data()
{
    QTest::addColumn<SecondSpot>("spot");
    QTest::addColumn<int>("second");
    QTest::newRow("slot under the frame") << SecondSpot::UnderTheFrame << 6;
    QTest::newRow("slot beyond the frame") << SecondSpot::BeyondTheFrame << 4;
}

void tst_zoom::secondDoubleClickWhileShown()
{
    QFETCH(SecondSpot, spot);
    QFETCH(int, second);
    // The grid of 1920 x 1017 pixels stays as it is; the table was last
    // measured at 960 x 668 and the window has grown back since, so the zoom
    // frame covers the grid's upper left part only.
    ZoomTable table;
    table.measure(QSize(960, 668));
    table.form->resize(1920, 1017);
    table.doubleClickSlot(0);
    QCOMPARE(table.zoomFrame()->geometry(), QRect(0, 0, 960, 668));

    // The window system's double-click at the slot's spot, on whatever lies
    // uppermost there.
    const QPoint at = table.centreOf(table.slot(second));
    QWidget *hit = table.form->childAt(at);
    QVERIFY(hit);
    const QPoint local = hit->mapFrom(table.form.get(), at);
    // QTest delivers to the widget it is given, wherever the point lies, so the widget comes from
    // childAt() and the point is in its own coordinates. Press, release, double-click, release is
    // the order in which a window system reports a double-click.
    QTest::mousePress(hit, Qt::LeftButton, {}, local);
    QTest::mouseRelease(hit, Qt::LeftButton, {}, local);
    QTest::mouseDClick(hit, Qt::LeftButton, {}, local);
    QTest::mouseRelease(hit, Qt::LeftButton, {}, local);

    // Makes sure that the row really sets up its case: the slot itself is hit only beyond the
    // frame.
    QCOMPARE(hit == table.slot(second), spot == SecondSpot::BeyondTheFrame);
    QVERIFY(!table.zoomFrame()->isHidden());
    QCOMPARE(table.zoomFrame()->geometry(), QRect(0, 0, 960, 668));
    // Under the frame the double-click doesn't reach slot 6 and the zoom keeps slot 0's picture.
    // Beyond it slot 4's picture takes over, in a frame of the same size.
    const int shown = spot == SecondSpot::BeyondTheFrame ? second : 0;
    QCOMPARE(pictureKey(table.zoomImage()), pictureKey(table.slot(shown)));
    QCOMPARE(table.services.dialogs.size(), 0);
}

void tst_zoom::pictureModeBlocksZoom_data()
{
    QTest::addColumn<bool>("zoomShown");
    QTest::newRow("hidden stays hidden") << false;
    QTest::newRow("shown stays as it was") << true;
}

void tst_zoom::pictureModeBlocksZoom()
{
    QFETCH(bool, zoomShown);
    ZoomTable table;
    if (zoomShown)
        table.doubleClickSlot(0);
    const QRectF frameBefore = pointGeometry(table.zoomFrame());
    table.measure(QSize(1200, 1017));  // a zoom now would change the geometry

    table.setPictureMode(true);
    table.doubleClickSlot(9);

    QCOMPARE(table.zoomFrame()->isHidden(), !zoomShown);
    // The table has been measured anew, so a zoom that went through would have resized the frame
    // even if it showed the same picture.
    QCOMPARE(pointGeometry(table.zoomFrame()), frameBefore);
    // A key of 0 means no picture: where the zoom was never opened, its image has still been given
    // none.
    QCOMPARE(pictureKey(table.zoomImage()), zoomShown ? pictureKey(table.slot(0)) : 0);
}

void tst_zoom::frameLiesAboveEverything()
{
    ZoomTable table;
    CardForm &form = *table.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // A window system may give a shown window another size, so the grid is laid out once more at
    // the known one.
    table.showGrid(QSize(1920, 1017));

    table.doubleClickSlot(0);
    // A grid laid out again under the zoom stays under it.
    table.click("Command1");
    QVERIFY(!table.zoomFrame()->isHidden());

    const QStringList beneath{"eXITCOM", "Command1", "PIC_ADD", "Command2", "Command4",
                              "Label1",  "card_val", "card0",   "card4",    "card19"};
    for (const QString &name : beneath)
        QVERIFY2(table.frameCovers(table.centreOf(table.control(name))), qPrintable(name));

    // A click where "MIA - MIA" lies reaches the frame, not the button.
    QPushButton *deal = table.button("Command2");
    QSignalSpy deals(deal, &QPushButton::clicked);
    const QPoint at = table.centreOf(deal);
    QWidget *hit = form.childAt(at);
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&form, at));
    QCOMPARE(deals.count(), 0);
    // Still the full deck: the click has dealt nothing by any other way either.
    QCOMPARE(table.state().DeckLast, 19);

    // The frame paints its own background: the red slot 4 beneath it, right
    // of the enlarged image, doesn't show through.
    table.slot(4)->setPicture(solidPicture(Qt::red));
    const QPoint slotSpot = table.centreOf(table.slot(4));
    // Checks the spot itself before its colour is read. It has to lie in slot 4 but outside the
    // enlarged image, or the pixel would say nothing about the frame's background. The frame
    // starts at the form's corner, so both use the same coordinates.
    QVERIFY(!table.zoomImage()->geometry().contains(slotSpot));
    QVERIFY(table.slot(4)->geometry().contains(slotSpot));
    const QImage shown = form.grab().toImage();
    // grab() returns device pixels: at a ratio of 2 the point (100, 50) is found at (200, 100).
    const QPoint device = (QPointF(slotSpot) * shown.devicePixelRatio()).toPoint();
    QVERIFY(shown.pixelColor(device) != QColor(Qt::red));

    // "X" uncovers the grid as it was.
    QTest::mouseClick(table.button("Command3"), Qt::LeftButton);
    QVERIFY(table.zoomFrame()->isHidden());
    // The same pixel is red once the frame is gone, which shows that the earlier check looked at
    // the right place.
    QCOMPARE(form.grab().toImage().pixelColor(device), QColor(Qt::red));
    QCOMPARE(form.childAt(table.centreOf(deal)), deal);
    QCOMPARE(form.childAt(table.centreOf(table.slot(4))), table.slot(4));
}

void tst_zoom::sizeChangeAfterMeasureIgnored_data()
{
    QTest::addColumn<QSize>("newSize");
    QTest::newRow("grown") << QSize(2000, 1100);
    QTest::newRow("shrunk") << QSize(1000, 600);
}

void tst_zoom::sizeChangeAfterMeasureIgnored()
{
    QFETCH(QSize, newSize);
    ZoomTable table;  // last measured at 1440 x 762.75 points
    // Resizes without measuring, so the state keeps the old table size.
    table.form->resize(newSize);

    table.doubleClickSlot(7);

    QCOMPARE(pointGeometry(table.zoomFrame()), QRectF(0, 0, 1440, 762.75));
    QCOMPARE(table.zoomFrame()->geometry(), QRect(0, 0, 1920, 1017));
    // 1440 - 300 = 1140 wide, and 1140 * 595 / 842 = 805.58 high. Only the table's width limits
    // the image, so here it is taller than the frame.
    QCOMPARE(pointGeometry(table.zoomImage()), QRectF(50, 50, 1140, 805.5819702148438));
    QCOMPARE(table.zoomImage()->geometry(), QRect(67, 67, 1520, 1074));
    QCOMPARE(table.state().TableWidth, 1440.0f);
}

void tst_zoom::zoomSharesPictureWithoutDecode()
{
    TestTable table;
    const QString picturePath = table.picture("sea.jpg", Qt::blue, QSize(842, 595));
    QVERIFY(!picturePath.isEmpty());
    table.start();
    // No profile names the picture, so the start reads nothing and the count begins at zero.
    QCOMPARE(table.services.decodes, 0);
    // As a slot gets its picture: from the table's own loader.
    table.answer(picturePath);
    table.showGrid(QSize(1920, 1017));
    // In picture mode a click on a slot loads a picture into it. That is the one decode this test
    // allows.
    table.setPictureMode(true);
    table.clickSlot(3);
    QVERIFY(!table.slot(3)->picture().isNull());
    QCOMPARE(table.services.decodes, 1);
    QVERIFY(QFile::remove(picturePath));  // the zoom must not need the file again

    // Picture mode blocks the zoom, so it is switched off before the double-click.
    table.setPictureMode(false);
    table.doubleClickSlot(3);

    QCOMPARE(table.services.decodes, 1);
    QVERIFY(!table.zoomImage()->picture().isNull());
    QCOMPARE(pictureKey(table.zoomImage()), pictureKey(table.slot(3)));
}

QTEST_MAIN(tst_zoom)
#include "tst_zoom.moc"
