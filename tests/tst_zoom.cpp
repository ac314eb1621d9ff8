#include "TestSupport.h"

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
struct ZoomTable
{
    QTemporaryDir dir;
    TestServices services;
    std::unique_ptr<CardForm> form;

    ZoomTable()
    {
        services.currentDirectory = dir.path();
        form = std::make_unique<CardForm>(services.make());
        form->Load();
        for (int i = 0; i < CardForm::SlotCount; ++i) {
            Picture picture;
            if (i != 2) {
                picture.image = QImage(8, 6, QImage::Format_RGB32);
                picture.image.fill(QColor::fromHsv(i * 18, 255, 200));
            }
            form->card[i]->setPicture(picture);
        }
        form->resize(1920, 1017);
        form->Command1_Click();
    }

    QPoint centreOf(const QWidget *control) const
    {
        return control->mapTo(form.get(), control->rect().center());
    }

    bool frameCovers(const QPoint &at) const
    {
        QWidget *hit = form->childAt(at);
        return hit == form->Frame || form->Frame->isAncestorOf(hit);
    }
};

qint64 pictureKey(const ImageControl *control)
{
    return control->picture().image.cacheKey();
}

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

    QTest::newRow("721 x 500") << 721.0f << 500.0f << QRectF(1000, 1000, 8420, 5950)
                               << QRectF(50, 50, 421, 297.5);
    QTest::newRow("300 wide: empty image") << 300.0f << 500.0f << QRectF(1000, 1000, 0, 0)
                                           << QRectF(50, 50, 0, 0);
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
    CardForm &form = *table.form;
    form.state().TableWidth = 721.0f;
    form.state().TableHeight = 500.0f;
    form.Command2_Click();
    form.Command1_Click();
    form.state().TableWidth = 721.0f;  // as if last taken at that size
    form.state().TableHeight = 500.0f;
    const int deckLast = form.state().DeckLast;

    QTest::mouseDClick(form.card[6], Qt::LeftButton);

    QVERIFY(!form.Frame->isHidden());
    QVERIFY(!form.V_Image->isHidden());
    QVERIFY(!form.Command3->isHidden());
    QVERIFY(form.Frame->autoFillBackground());
    QCOMPARE(pointGeometry(form.Frame), QRectF(0, 0, 721, 500));
    QCOMPARE(pointGeometry(form.V_Image), QRectF(50, 50, 421, 297.5));
    QCOMPARE(form.V_Image->geometry(), form.units().pixelRect(QRectF(50, 50, 421, 297.5)));
    QCOMPARE(pictureKey(form.V_Image), pictureKey(form.card[6]));

    // "X" hides the frame and nothing else.
    form.Command3->click();
    QVERIFY(form.Frame->isHidden());
    QCOMPARE(pictureKey(form.V_Image), pictureKey(form.card[6]));
    for (auto *slot : form.card)
        QVERIFY(!slot->isHidden());
    QVERIFY(form.BIGcard->isHidden());
    QCOMPARE(form.state().DeckLast, deckLast);
}

void tst_zoom::secondZoomShowsOnlyNewPicture_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("another picture") << 4 << 11;
    QTest::newRow("a slot without one") << 4 << 2;
    QTest::newRow("empty first") << 2 << 11;
}

void tst_zoom::secondZoomShowsOnlyNewPicture()
{
    QFETCH(int, first);
    QFETCH(int, second);
    ZoomTable table;
    CardForm &form = *table.form;

    form.card_DblClick(first);
    QCOMPARE(pictureKey(form.V_Image), pictureKey(form.card[first]));
    form.Command3_Click();
    form.card_DblClick(second);

    QVERIFY(!form.Frame->isHidden());
    QVERIFY(!form.Command3->isHidden());
    QCOMPARE(form.V_Image->picture().isNull(), second == 2);
    QCOMPARE(pictureKey(form.V_Image), pictureKey(form.card[second]));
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
    CardForm &form = *table.form;
    if (zoomShown)
        form.card_DblClick(0);
    const QRectF frameBefore = pointGeometry(form.Frame);
    form.state().TableWidth = 900.0f;  // a zoom now would change the geometry

    form.PIC_ADD->setChecked(true);
    QTest::mouseDClick(form.card[9], Qt::LeftButton);

    QCOMPARE(form.Frame->isHidden(), !zoomShown);
    QCOMPARE(pointGeometry(form.Frame), frameBefore);
    QCOMPARE(pictureKey(form.V_Image), zoomShown ? pictureKey(form.card[0]) : 0);
}

void tst_zoom::frameLiesAboveEverything()
{
    ZoomTable table;
    CardForm &form = *table.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.resize(1920, 1017);
    form.Command1_Click();

    form.card_DblClick(0);
    // A grid laid out again under the zoom stays under it.
    form.Command1_Click();
    QVERIFY(!form.Frame->isHidden());

    const QList<QWidget *> beneath{form.eXITCOM, form.Command1, form.PIC_ADD, form.Command2,
                                   form.Command4, form.Label1, form.card_val, form.card[0],
                                   form.card[4], form.card[19]};
    for (int i = 0; i < beneath.size(); ++i)
        QVERIFY2(table.frameCovers(table.centreOf(beneath[i])), qPrintable(QString::number(i)));

    // A click where "MIA - MIA" lies reaches the frame, not the button.
    QSignalSpy deals(form.Command2, &QPushButton::clicked);
    const QPoint at = table.centreOf(form.Command2);
    QWidget *hit = form.childAt(at);
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&form, at));
    QCOMPARE(deals.count(), 0);
    QCOMPARE(form.state().DeckLast, 19);

    // The frame paints its own background: the red slot 4 beneath it, right
    // of the enlarged image, doesn't show through.
    Picture red;
    red.image = QImage(8, 6, QImage::Format_RGB32);
    red.image.fill(Qt::red);
    form.card[4]->setPicture(red);
    const QPoint slotSpot = table.centreOf(form.card[4]);
    QVERIFY(!form.V_Image->geometry().contains(slotSpot));
    QVERIFY(form.card[4]->geometry().contains(slotSpot));
    const QImage shown = form.grab().toImage();
    const QPoint device = (QPointF(slotSpot) * shown.devicePixelRatio()).toPoint();
    QVERIFY(shown.pixelColor(device) != QColor(Qt::red));

    // "X" uncovers the grid as it was.
    QTest::mouseClick(form.Command3, Qt::LeftButton);
    QVERIFY(form.Frame->isHidden());
    QCOMPARE(form.grab().toImage().pixelColor(device), QColor(Qt::red));
    QCOMPARE(form.childAt(table.centreOf(form.Command2)), form.Command2);
    QCOMPARE(form.childAt(table.centreOf(form.card[4])), form.card[4]);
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
    CardForm &form = *table.form;
    form.resize(newSize);

    form.card_DblClick(7);

    QCOMPARE(pointGeometry(form.Frame), QRectF(0, 0, 1440, 762.75));
    QCOMPARE(pointGeometry(form.V_Image), Layouts::zoom(1440.0f, 762.75f).imagePoints);
    QCOMPARE(form.state().TableWidth, 1440.0f);
}

void tst_zoom::zoomSharesPictureWithoutDecode()
{
    QTemporaryDir dir;
    const QString picturePath = dir.filePath("sea.jpg");
    QVERIFY(writeTestImage(picturePath, Qt::blue, QSize(842, 595)));

    TestServices services;
    services.currentDirectory = dir.path();
    const CardFormServices formServices = services.make();
    CardForm form(formServices);
    form.Load();
    form.card[3]->setPicture(formServices.loadPicture(picturePath));  // as a slot gets its picture
    QCOMPARE(services.decodes, 1);
    QVERIFY(QFile::remove(picturePath));  // the zoom must not need the file again

    form.resize(1920, 1017);
    form.Command1_Click();
    form.card_DblClick(3);

    QCOMPARE(services.decodes, 1);
    QVERIFY(!form.V_Image->picture().isNull());
    QCOMPARE(pictureKey(form.V_Image), pictureKey(form.card[3]));
}

QTEST_MAIN(tst_zoom)
#include "tst_zoom.moc"
