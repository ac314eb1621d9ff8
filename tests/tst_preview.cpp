#include "TestTable.h"

#include "card_table/ImageControl.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Runs twice: as it is, and at a device pixel ratio of 2.
class tst_preview : public QObject
{
    Q_OBJECT

private slots:
    void gridPictureSize_data();
    void gridPictureSize();
    void previewFitsEveryLaidOutSlot_data();
    void previewFitsEveryLaidOutSlot();
    void paintSourceFollowsPreviewSize_data();
    void paintSourceFollowsPreviewSize();
    void loadedPictureCarriesPreviewAndViewsShareIt();
};

namespace {

const QColor FullColour(200, 0, 0);

// A picture whose preview differs from its full image in colour and pattern,
// so a paint shows which of the two it came from and whether it was scaled.
Picture twoSourcePicture(QSize previewSize, qreal ratio)
{
    Picture picture;
    picture.image = QImage(300, 200, QImage::Format_RGB32);
    picture.image.fill(FullColour);
    picture.preview = QImage(previewSize, QImage::Format_RGB32);
    for (int y = 0; y < previewSize.height(); ++y) {
        for (int x = 0; x < previewSize.width(); ++x) {
            const QColor colour = (x + y) % 2 ? QColor(0, 0, 250) : QColor(0, 250, 0);
            picture.preview.setPixelColor(x, y, colour);
        }
    }
    picture.preview.setDevicePixelRatio(ratio);
    return picture;
}

QImage devicePixels(QWidget *control)
{
    return control->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A fresh table laid out as the grid on a window of inner size pixels.
struct GridTable : TestTable
{
    explicit GridTable(QSize inner)
    {
        start();
        showGrid(inner);
    }
};

} // namespace

void tst_preview::gridPictureSize_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("expected");
    // 1440 x 810 points: slots of 370 x 262 pixels, less the border.
    QTest::newRow("1") << 1.0 << QSize(368, 260);
    QTest::newRow("2") << 2.0 << QSize(736, 520);
    QTest::newRow("1.5") << 1.5 << QSize(552, 390);
}

void tst_preview::gridPictureSize()
{
    QFETCH(qreal, ratio);
    QFETCH(QSize, expected);
    QCOMPARE(Layouts::gridPictureSize(QSize(1920, 1080), Units(96), ratio), expected);
    // The large views of the same window: 1140 x 805.6 points.
    QCOMPARE(Layouts::largePictureSize(QSize(1920, 1080), Units(96), ratio),
             (QSizeF(1520, 1074) * ratio).toSize());
}

void tst_preview::previewFitsEveryLaidOutSlot_data()
{
    QTest::addColumn<QSize>("inner");
    QTest::newRow("1920 x 1017") << QSize(1920, 1017);
    QTest::newRow("1366 x 705") << QSize(1366, 705);
    QTest::newRow("996 x 700: slots a pixel apart") << QSize(996, 700);
}

void tst_preview::previewFitsEveryLaidOutSlot()
{
    QFETCH(QSize, inner);
    GridTable table(inner);
    CardForm *form = table.form.get();
    const qreal ratio = form->devicePixelRatioF();

    const QSize preview = Layouts::gridPictureSize(inner, form->units(), ratio);
    QSize largest(0, 0);
    for (const ImageControl *slot : table.slotControls()) {
        const QSize painted = Layouts::pictureDeviceSize(slot->size(), true, ratio);
        QVERIFY(painted.width() <= preview.width() && painted.height() <= preview.height());
        largest = largest.expandedTo(painted);
    }
    QCOMPARE(preview, largest);
    QCOMPARE(Units::forScreen(form->screen()).dpi(), form->units().dpi());
}

void tst_preview::paintSourceFollowsPreviewSize_data()
{
    QTest::addColumn<QSize>("sizeChange");  // preview against the slot's picture size
    QTest::addColumn<bool>("fromPreview");
    QTest::newRow("exact: drawn as it is") << QSize(0, 0) << true;
    QTest::newRow("larger: scaled down from it") << QSize(3, 2) << true;
    QTest::newRow("smaller: the full picture") << QSize(0, -1) << false;
}

void tst_preview::paintSourceFollowsPreviewSize()
{
    QFETCH(QSize, sizeChange);
    QFETCH(bool, fromPreview);
    GridTable table(QSize(1920, 1017));
    ImageControl *slot = table.slot(6);
    const qreal ratio = slot->devicePixelRatioF();
    const QSize target = Layouts::pictureDeviceSize(slot->size(), true, ratio);
    slot->setPicture(twoSourcePicture(target + sizeChange, ratio));

    const QImage shown = devicePixels(slot);
    const QPoint inside = (QPointF(1, 1) * ratio).toPoint();  // within the border
    const QPoint middle = inside + QPoint(target.width() / 2, target.height() / 2);
    QCOMPARE(shown.pixelColor(middle) == FullColour, !fromPreview);
    if (sizeChange.isNull()) {
        // Pixel for pixel: no scaling at all.
        const QImage expected = slot->picture().preview.convertToFormat(
            QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(shown.copy(QRect(inside, target)), expected.copy());
    }

    // The large views, the deal's and the zoom's, show the full picture.
    for (ImageControl *other : table.slotControls())
        other->setPicture(slot->picture());
    table.doubleClickSlot(6);
    table.click("Command2");  // the deal leaves the zoom as it is
    for (ImageControl *view : {table.bigCard(), table.zoomImage()}) {
        const QImage large = devicePixels(view);
        QCOMPARE(large.pixelColor(large.width() / 2, large.height() / 2), FullColour);
    }
}

void tst_preview::loadedPictureCarriesPreviewAndViewsShareIt()
{
    GridTable table(QSize(1920, 1017));
    const QString path = table.picture("photo.jpg", Qt::darkCyan, QSize(640, 480));
    QVERIFY(!path.isEmpty());
    const PictureLoader loader(QSize(320, 320), QSize(90, 64), 2.0);
    const Picture loaded = loader.load(path);
    QCOMPARE(loaded.image.size(), QSize(320, 240));
    QCOMPARE(loaded.preview.size(), QSize(90, 64));  // stretched, as the slots stretch
    QCOMPARE(loaded.preview.devicePixelRatio(), 2.0);
    QCOMPARE(loaded.preview.pixelColor(45, 32), loaded.image.pixelColor(160, 120));
    QVERIFY(PictureLoader(QSize(), QSize(90, 64)).load(QString()).preview.isNull());

    // One picture object per slot: the views that show it share both images.
    for (ImageControl *slot : table.slotControls())
        slot->setPicture(loaded);
    table.doubleClickSlot(3);
    table.click("Command2");  // the deal leaves the zoom as it is
    for (const ImageControl *view : {table.bigCard(), table.zoomImage()}) {
        QCOMPARE(view->picture().image.cacheKey(), loaded.image.cacheKey());
        QCOMPARE(view->picture().preview.cacheKey(), loaded.preview.cacheKey());
    }
}

QTEST_MAIN(tst_preview)
#include "tst_preview.moc"
