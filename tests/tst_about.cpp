/*
 * Exercises the splash window in two ways: as an unshown object whose frame, labels, picture and
 * timer are read directly, and as a running modal window. In the second, a zero timer queued
 * beforehand fires inside the splash's own loop, finds it as the active modal widget and ends it,
 * after which the blocked call returns. The start-up test nests this in the application's loop:
 * CardForm's Load brings up the splash through an adjusted service, one of three ways out is
 * raised, and flags set in the callbacks are checked once the loop has ended.
 */
#include "TestTable.h"

#include "about_window/frmAbout.h"
#include "resources/AppIcon.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

enum class WayOut { Timer, Deactivation, CloseBox };

// The exit code by which the test itself ends the application's loop: any
// other code means something else asked the application to quit.
constexpr int KeptRunning = 42;
// Counts towards the 2000 ms limit in eachWayOutLetsStartupGoOn, so it has to stay well below
// that.
constexpr int QuitGrace = 150;  // ms

// The splash that is up now, if any.
frmAbout *splashUp()
{
    // Gives null both when no modal window is up and when the modal window is of another class, so
    // callers must test the result.
    return qobject_cast<frmAbout *>(QApplication::activeModalWidget());
}

bool anySplashLeft()
{
    // The list holds hidden windows too, so a splash that was closed but not deleted is still
    // found.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<frmAbout *>(w))
            return true;
    }
    return false;
}

} // namespace

// Lets the enum travel through addColumn and QFETCH. The macro specializes a Qt template and so
// stands outside the unnamed namespace.
Q_DECLARE_METATYPE(WayOut)

class tst_about : public QObject
{
    Q_OBJECT

private slots:
    void windowSettings();
    void controls_data();
    void controls();
    void titleSizesItselfToItsText();
    void timerCountsFromCreation();
    void centredOnScreen();
    void eachWayOutLetsStartupGoOn_data();
    void eachWayOutLetsStartupGoOn();
    void resourcesAreCompiledIn();
};

void tst_about::windowSettings()
{
    frmAbout form;
    form.Load();

    QCOMPARE(form.windowTitle(), QStringLiteral("About ZELPA"));
    QCOMPARE(form.size(), QSize(535, 329));
    // Equal limits leave no room for resizing.
    QCOMPARE(form.minimumSize(), form.maximumSize());  // fixed border
    QCOMPARE(form.windowType(), Qt::Dialog);
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // Compared with the application's palette rather than a fixed colour, so the test holds under
    // any desktop theme.
    QCOMPARE(form.palette().color(QPalette::Window),
             QApplication::palette().color(QPalette::HighlightedText));
    QVERIFY(form.autoFillBackground());
    QCOMPARE(form.windowIcon().availableSizes(), QList<QSize>{QSize(32, 32)});
    QVERIFY(form.parentWidget() == nullptr);
}

void tst_about::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("pixels");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<qreal>("pointSize");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("opaque");

    QTest::newRow("Label1") << "Label1" << QRect(14, 300, 283, 20) << QColor(255, 0, 0) << 9.75
                            << int(Qt::AlignLeft) << true;
    QTest::newRow("Label2") << "Label2" << QRect(216, 302, 305, 24) << QColor(0, 0, 192) << 8.25
                            << int(Qt::AlignRight) << false;
}

void tst_about::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, pixels);
    QFETCH(QColor, text);
    QFETCH(qreal, pointSize);
    QFETCH(int, alignment);
    QFETCH(bool, opaque);

    frmAbout form;
    // Any name other than Label1 selects Label2, so a row for a third label needs a branch here.
    QLabel *label = name == QLatin1String("Label1") ? form.Label1 : form.Label2;

    QCOMPARE(label->geometry(), pixels);
    QCOMPARE(label->palette().color(QPalette::WindowText), text);
    QCOMPARE(label->font().pointSizeF(), pointSize);
    QVERIFY(label->font().bold());
    // The mask drops the vertical part of the alignment, which the rows don't state.
    QCOMPARE(int(label->alignment() & Qt::AlignHorizontal_Mask), alignment);
    QCOMPARE(label->autoFillBackground(), opaque);
    if (opaque)
        QCOMPARE(label->palette().color(QPalette::Window), QColor(255, 255, 255));
    QVERIFY(!label->text().isEmpty());
    QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
             "the credit line is cut off by its box");
    QCOMPARE(label->focusPolicy(), Qt::NoFocus);

    QCOMPARE(form.Image1->geometry(), QRect(164, 15, 225, 214));
    QVERIFY(form.Image1->hasScaledContents());
    QCOMPARE(form.Image1->pixmap().size(), QSize(180, 174));
}

void tst_about::titleSizesItselfToItsText()
{
    frmAbout form;
    QLabel *title = form.Label3;

    QCOMPARE(title->text(), QStringLiteral("Η τράπουλα του Zuvex"));
    QCOMPARE(title->pos(), QPoint(81, 234));
    // The box follows the text and font, so its size is not a fixed number that could be listed as
    // for the other labels.
    QCOMPARE(title->size(), title->sizeHint());
    QVERIFY2(title->geometry().right() < form.width(), "the title runs off the window");
    QCOMPARE(title->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    QVERIFY(!title->autoFillBackground());
    QCOMPARE(title->font().pointSizeF(), 26.25);
    QVERIFY(title->font().bold());
    // A face with the Greek letters, whether or not "Tahoma" is installed.
    const QString family = QFontInfo(title->font()).family();
    QVERIFY2(family == QLatin1String("Tahoma") || family == QLatin1String("DejaVu Sans"),
             qPrintable(family));
}

void tst_about::timerCountsFromCreation()
{
    frmAbout form;
    QVERIFY(form.Timer1->isActive());
    QCOMPARE(form.Timer1->interval(), 2500);
    QVERIFY(form.Timer1->isSingleShot());

    // Long enough to tell a timer that ran on from one that Load started afresh.
    QTest::qWait(300);
    form.Load();
    // Load enables the timer that runs already: the count goes on. (A coarse
    // timer may fire up to 5 % either side of its interval.)
    QVERIFY(form.Timer1->isActive());
    // Running on leaves about 2200 ms, at most 2325 with 5 % (125 ms) of slack; a restart would
    // leave at least 2375. The limit of 2350 lies between the two.
    QVERIFY2(form.Timer1->remainingTime() < 2350,
             qPrintable(QString::number(form.Timer1->remainingTime())));
}

void tst_about::centredOnScreen()
{
    QRect shown;
    // Queued before showSplash because that call blocks; the timer then fires inside the modal
    // loop. Unload ends that loop and lets showSplash return.
    QTimer::singleShot(0, [&] {
        if (frmAbout *form = splashUp()) {
            shown = form->frameGeometry();
            form->Unload();
        }
    });
    frmAbout::showSplash();

    // The rectangle is still null if no splash was found, so that case fails here instead of being
    // measured.
    QVERIFY(!shown.isNull());
    const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
    // Integer centres lose half a pixel when a size is even, hence the one pixel of slack.
    QVERIFY2((shown.center() - centre).manhattanLength() <= 1,
             qPrintable(QStringLiteral("%1,%2").arg(shown.center().x()).arg(shown.center().y())));
}

void tst_about::eachWayOutLetsStartupGoOn_data()
{
    QTest::addColumn<WayOut>("way");
    QTest::newRow("timer's tick") << WayOut::Timer;
    QTest::newRow("another program takes the focus") << WayOut::Deactivation;
    QTest::newRow("close box") << WayOut::CloseBox;
}

void tst_about::eachWayOutLetsStartupGoOn()
{
    QFETCH(WayOut, way);

    TestTable table;
    int splashes = 0;
    // Set before make(), so that the form gets the counting version, which still shows the real
    // splash.
    table.adjustServices = [&splashes](CardFormServices &s) {
        s.showSplash = [&splashes] {
            ++splashes;
            frmAbout::showSplash();
        };
    };
    CardForm &form = table.make();

    // Turns null when the splash is deleted; a plain pointer would dangle and could not show that.
    QPointer<frmAbout> splash;
    bool wasActive = false;
    QString counterWhileUp;
    bool raised = false;
    bool loadReturned = false;
    QElapsedTimer clock;
    clock.start();

    // The inner timer must be queued before Load is called: Load doesn't return while the splash
    // is up, so nothing after it could end the splash.
    QTimer::singleShot(0, [&] {
        // Runs inside the splash's modal show.
        QTimer::singleShot(0, [&] {
            splash = splashUp();
            // Returning leaves wasActive and raised false, and the checks after the loop then
            // report the failure.
            if (!splash)
                return;
            // A window that never was active can't lose activation, so the deactivation row
            // depends on this wait.
            wasActive = QTest::qWaitForWindowActive(splash);
            counterWhileUp = table.counter();
            switch (way) {
            case WayOut::Timer:
                // Called by name because timeout is a private signal that outside code can't emit.
                // It stands in for the 2500 ms wait.
                raised = QMetaObject::invokeMethod(splash->Timer1, "timeout");
                break;
            case WayOut::Deactivation:
                QApplication::setActiveWindow(nullptr);
                raised = true;
                break;
            case WayOut::CloseBox:
                // as the window manager's close box and Alt+F4 do
                raised = splash->windowHandle()->close();
                break;
            }
        });
        form.Load();
        loadReturned = true;
        // A quit comes by way of the window system's events, so give it time.
        QTimer::singleShot(QuitGrace, [] { QCoreApplication::exit(KeptRunning); });
    });
    // Within the application's own loop, where a last window closing would
    // make it quit.
    QCOMPARE(QCoreApplication::exec(), KeptRunning);

    QVERIFY(loadReturned);
    QVERIFY(wasActive);
    QVERIFY(raised);
    QVERIFY2(clock.elapsed() < 2000, "the splash waited for its timer after all");
    QCOMPARE(counterWhileUp, QStringLiteral("00"));  // the start-up waited for the splash
    QCOMPARE(table.counter(), QStringLiteral("20"));  // and went on after it
    QVERIFY(splash.isNull());  // unloaded: window and controls are gone
    QVERIFY(!anySplashLeft());
    QCOMPARE(splashes, 1);
    QCOMPARE(table.services.exits, 0);
}

void tst_about::resourcesAreCompiledIn()
{
    const QList<QSize> sizes = applicationIcon().availableSizes();
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256})
        QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));

    const QImage about(QStringLiteral(":/about-icon.png"));
    QCOMPARE(about.size(), QSize(32, 32));
    // colorCount is 0 for images without a colour table, so this asks for a palette image.
    QVERIFY(about.colorCount() > 0 && about.colorCount() <= 256);

    const QImage splash(QStringLiteral(":/splash.jpg"));
    QCOMPARE(splash.size(), QSize(180, 174));
    QVERIFY(!splash.isGrayscale());
}

QTEST_MAIN(tst_about)
#include "tst_about.moc"
