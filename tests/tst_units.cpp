/*
 * Checks the conversions between points, twips and pixels against values worked out by hand. The
 * rule behind the rectangle tests is that edges are rounded, not sizes: a width can differ by a
 * pixel from its own rounded value, but rectangles that touch in points also touch in pixels. The
 * functions are pure arithmetic, so the program runs without a GUI application.
 */
#include "platform/Units.h"

#include <QRect>
#include <QRectF>
#include <QTest>

// Points, twips and pixels at two screen resolutions: 96 dpi (4/3 pixel to
// the point) and 144 dpi (2 pixels to the point).
class tst_units : public QObject
{
    Q_OBJECT

private slots:
    void pixelRect_data();
    void pixelRect();
    void neighboursStillTouch_data();
    void neighboursStillTouch();
    void pointsFromPixels_data();
    void pointsFromPixels();
    void twips_data();
    void twips();
    void screenTwips();
};

void tst_units::pixelRect_data()
{
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<QRectF>("points");
    QTest::addColumn<QRect>("pixels");

    // Each edge rounds to the nearest pixel on its own: 110 points are
    // 146.67 pixels, but from 109.5 (146) to 219.5 (292.67) they take 147.
    QTest::newRow("96: Command1") << 96.0 << QRectF(109.5, 0, 110, 36.75) << QRect(146, 0, 147, 49);
    QTest::newRow("96: the restored window") << 96.0 << QRectF(0, 0, 1024.5, 619.5) << QRect(0, 0, 1366, 826);
    // The top, -1.5 points, is pixel -2 and the bottom, 36.75 points, is pixel 49, which makes the
    // height 51.
    QTest::newRow("96: above the top") << 96.0 << QRectF(219, -1.5, 110, 38.25) << QRect(292, -2, 147, 51);
    // The left edge is 390.67, so 391, and the right edge 761.33, so 761: a width of 370, although
    // 278 points alone would round to 371.
    QTest::newRow("96: a grid slot") << 96.0 << QRectF(293, 225, 278, 196.4489288330078)
                                     << QRect(391, 300, 370, 262);
    // The right edge would be at 10 points, left of the left edge at 30. The size becomes 0 and
    // the position stays.
    QTest::newRow("96: negative size clamps") << 96.0 << QRectF(30, 30, -20, -5) << QRect(40, 40, 0, 0);
    QTest::newRow("144: Command1") << 144.0 << QRectF(109.5, 0, 110, 36.75) << QRect(219, 0, 220, 74);
    // Halves round up here, and a rectangle may vanish: left 0.5 and right 1 are both pixel 1, so
    // the width is 0. Top 1.5 and bottom 2.5 give pixels 2 and 3, so the height is 1.
    QTest::newRow("144: a quarter point") << 144.0 << QRectF(0.25, 0.75, 0.25, 0.5) << QRect(1, 2, 0, 1);
    QTest::newRow("144: negative size clamps") << 144.0 << QRectF(10, 10, -1, 3) << QRect(20, 20, 0, 6);
}

void tst_units::pixelRect()
{
    QFETCH(qreal, dpi);
    QFETCH(QRectF, points);
    QFETCH(QRect, pixels);
    QCOMPARE(Units(dpi).pixelRect(points), pixels);
}

void tst_units::neighboursStillTouch_data()
{
    QTest::addColumn<qreal>("dpi");
    QTest::newRow("96") << 96.0;
    QTest::newRow("144") << 144.0;
}

void tst_units::neighboursStillTouch()
{
    QFETCH(qreal, dpi);
    const Units units(dpi);
    // The row of buttons and a row of grid slots, each starting where the
    // one before ends, at widths that fall between pixels.
    for (const qreal width : {110.0, 36.75, 278.0 / 3, 0.6}) {
        for (int i = 0; i < 12; ++i) {
            const QRect left = units.pixelRect(QRectF(5 + i * width, 0, width, 10));
            const QRect right = units.pixelRect(QRectF(5 + (i + 1) * width, 0, width, 10));
            // Holds for empty rectangles too: at 96 dpi and a width of 0.6 the first runs from
            // 6.67 to 7.47, both pixel 7, and the second starts at 7 as well.
            QVERIFY2(left.x() + left.width() == right.x(), qPrintable(QStringLiteral("%1 at %2").arg(width).arg(i)));
        }
    }
}

void tst_units::pointsFromPixels_data()
{
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<qreal>("pixels");
    QTest::addColumn<float>("points");
    QTest::newRow("96: 1366 pixels are 1024.5 points") << 96.0 << 1366.0 << 1024.5f;
    QTest::newRow("96: 1920 pixels are 1440 points") << 96.0 << 1920.0 << 1440.0f;
    QTest::newRow("96: 1017 pixels are 762.75 points") << 96.0 << 1017.0 << 762.75f;
    QTest::newRow("144: 1366 pixels are 683 points") << 144.0 << 1366.0 << 683.0f;
    QTest::newRow("144: one pixel is half a point") << 144.0 << 1.0 << 0.5f;
}

void tst_units::pointsFromPixels()
{
    QFETCH(qreal, dpi);
    QFETCH(qreal, pixels);
    QFETCH(float, points);
    const Units units(dpi);
    QCOMPARE(units.pointsFromPixels(pixels), points);
    // The points in the rows are whole, half or quarter numbers, which a float holds exactly, so
    // the way back gives the same pixels.
    QCOMPARE(units.pixelsFromPoints(points), pixels);
    QCOMPARE(units.pointSize(QSize(int(pixels), int(pixels))), QSizeF(points, points));
}

void tst_units::twips_data()
{
    QTest::addColumn<QRectF>("twips");
    QTest::addColumn<QRectF>("points");
    // A point is 20 twips: 495 / 20 = 24.75.
    QTest::newRow("the zoom's X") << QRectF(45, 135, 495, 450) << QRectF(2.25, 6.75, 24.75, 22.5);
    QTest::newRow("the zoom's image") << QRectF(285, 1215, 11055, 9360) << QRectF(14.25, 60.75, 552.75, 468);
    // 0.05 has no exact binary form. The expected value is the nearest float, widened; the double
    // 0.05 would be a slightly different number.
    QTest::newRow("one twip") << QRectF(1, 0, 0, 0) << QRectF(0.05f, 0, 0, 0);
}

void tst_units::twips()
{
    QFETCH(QRectF, twips);
    QFETCH(QRectF, points);
    QCOMPARE(Units::pointsFromTwips(twips), points);
    QCOMPARE(Units::pointsFromTwips(float(twips.width())), float(points.width()));
}

void tst_units::screenTwips()
{
    // The About window's twips are 15 to the pixel at any resolution.
    QCOMPARE(Units::pixelRectFromScreenTwips(QRect(0, 0, 8025, 4935)), QRect(0, 0, 535, 329));
    // 22 and 8 twips are 1.47 and 0.53 pixels, both rounded to 1, and the negative height becomes
    // 0.
    QCOMPARE(Units::pixelRectFromScreenTwips(QRect(22, 8, 15, -30)), QRect(1, 1, 1, 0));
}

QTEST_GUILESS_MAIN(tst_units)
#include "tst_units.moc"
