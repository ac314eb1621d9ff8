/*
 * Drives the card table's main window from the outside and checks its look, geometry, stacking,
 * focus order and reaction to mouse and keys. QTest calls init() before and cleanup() after each
 * test function and each data row, so a test gets a fresh CardForm built from m_services. Children
 * are found by object name, and results are read back from the widgets, from m_form->state() and
 * from the exits counter. Before start() the form still has its restored size; tests about focus
 * or the recorded size also wait for activation, on which both depend.
 */
#include "TestTable.h"

#include "card_table/ImageControl.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

class tst_mainwindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void windowSettings();
    void controlGeometry_data();
    void controlGeometry();
    void captionsAndFonts();
    void hiddenAtStart();
    void stackingOrder();
    void tabOrderAndFirstFocus();
    void activateRecordsInnerSize();
    void resizeOfMaximizedWindowRecordsSize();
    void exitButtonEndsTheProgram();
    void keyPressesFocusedButton_data();
    void keyPressesFocusedButton();
    void enterWithoutFocusedButtonPressesNothing();

private:
    // Null when no child has that name. findChild() searches the whole tree below the form, so
    // controls inside the frame are found too.
    QWidget *control(const QString &name) const;
    template<typename T>
    T *find(const char *name) const;
    // These wrappers match the class as well as the name, so a control that exists under another
    // type also comes back as null.
    QPushButton *button(const char *name) const { return find<QPushButton>(name); }
    QLabel *label(const char *name) const { return find<QLabel>(name); }
    ImageControl *image(const char *name) const { return find<ImageControl>(name); }
    QList<ImageControl *> slotControls() const;

    QTemporaryDir m_dir;
    TestServices m_services;
    std::unique_ptr<CardForm> m_form;
};

void tst_mainwindow::init()
{
    // m_services outlives the form and is shared by the test functions, so a count left by one of
    // them would show up in the next.
    m_services.exits = 0;
    m_services.currentDirectory = m_dir.path();
    m_form = std::make_unique<CardForm>(m_services.make());
}

void tst_mainwindow::cleanup()
{
    // The window goes here, between tests, so its focus and active state cannot reach into the
    // next one.
    m_form.reset();
}

QWidget *tst_mainwindow::control(const QString &name) const
{
    return m_form->findChild<QWidget *>(name);
}

QList<ImageControl *> tst_mainwindow::slotControls() const
{
    // Filled in slot order, so the index in the list is the slot number.
    QList<ImageControl *> all;
    for (int i = 0; i < CardForm::SlotCount; ++i)
        all.append(m_form->findChild<ImageControl *>(CardForm::slotObjectName(i)));
    return all;
}

template<typename T>
T *tst_mainwindow::find(const char *name) const
{
    return m_form->findChild<T *>(QLatin1String(name));
}

void tst_mainwindow::windowSettings()
{
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Η Τράπουλα του Zuvex"));
    // CustomizeWindowHint turns off the default title-bar hints, so the system menu and the
    // buttons are absent unless asked for by name.
    const Qt::WindowFlags flags = m_form->windowFlags();
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(!(flags & Qt::WindowSystemMenuHint));
    QVERIFY(!(flags & Qt::WindowMinMaxButtonsHint));
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    // Restored, the inner area is 1024.5 x 619.5 points: 1366 x 826 pixels.
    QCOMPARE(m_form->size(), QSize(1366, 826));

    // Has to follow the size check: start() leaves the window maximized, and the restored size is
    // gone from size().
    m_form->start();
    QVERIFY(m_form->isMaximized());
}

void tst_mainwindow::controlGeometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRectF>("points");
    // At 96 dpi, 4/3 pixel to the point, each edge rounded to the nearest
    // pixel on its own (the frame's children within the frame).
    QTest::addColumn<QRect>("pixels");
    // Left 450.75 * 4/3 = 601 and right 810.75 * 4/3 = 1081 give the width 480; top 117 and bottom
    // 388 give the height 271.
    QTest::newRow("Frame") << "Frame" << QRectF(450.75, 87.75, 360, 203.25)
        << QRect(601, 117, 480, 271);
    // A twip is a twentieth of a point: 45 / 20 = 2.25 and 495 / 20 = 24.75.
    QTest::newRow("Command3, in twips 45,135 495x450") << "Command3" << QRectF(2.25, 6.75, 24.75, 22.5)
        << QRect(3, 9, 33, 30);
    QTest::newRow("V_Image, in twips 285,1215 11055x9360") << "V_Image" << QRectF(14.25, 60.75, 552.75, 468)
        << QRect(19, 81, 737, 624);
    QTest::newRow("Command4") << "Command4" << QRectF(439.5, 0, 110, 36.75)
        << QRect(586, 0, 147, 49);
    // The right edge, 439.25 points, is 585.67 pixels and rounds to 586, where Command4 begins.
    // Rounding edges rather than widths keeps the two buttons flush.
    QTest::newRow("Command2") << "Command2" << QRectF(329.25, 0, 110, 36.75)
        << QRect(439, 0, 147, 49);
    // A negative top: -1.5 points is -2 pixels, and the bottom at 36.75 points is 49, hence a
    // height of 51.
    QTest::newRow("PIC_ADD") << "PIC_ADD" << QRectF(219, -1.5, 110, 38.25)
        << QRect(292, -2, 147, 51);
    QTest::newRow("Command1") << "Command1" << QRectF(109.5, 0, 110, 36.75)
        << QRect(146, 0, 147, 49);
    QTest::newRow("eXITCOM") << "eXITCOM" << QRectF(0, 0, 110, 36.75)
        << QRect(0, 0, 147, 49);
    QTest::newRow("card_val") << "card_val" << QRectF(652.5, 8.25, 29.25, 21.75)
        << QRect(870, 11, 39, 29);
    QTest::newRow("Label1") << "Label1" << QRectF(552.75, 8.25, 98.25, 28.5)
        << QRect(737, 11, 131, 38);
    QTest::newRow("BIGcard") << "BIGcard" << QRectF(54.75, 383.25, 249.75, 159.75)
        << QRect(73, 511, 333, 213);
    QTest::newRow("card0") << "card0" << QRectF(37.5, 88.5, 249.75, 159.75)
        << QRect(50, 118, 333, 213);
    QTest::newRow("card18") << "card18" << QRectF(37.5, 88.5, 249.75, 159.75)
        << QRect(50, 118, 333, 213);
    QTest::newRow("card19") << "card19" << QRectF(33.75, 90.75, 249.75, 159.75)
        << QRect(45, 121, 333, 213);
}

void tst_mainwindow::controlGeometry()
{
    QFETCH(QString, name);
    QFETCH(QRectF, points);
    QFETCH(QRect, pixels);
    // The pixel column holds at 96 dpi alone, so another resolution should fail here and not as a
    // puzzling geometry mismatch.
    QCOMPARE(m_form->units().dpi(), 96.0);
    QWidget *w = control(name);
    QVERIFY(w);
    QCOMPARE(pointGeometry(w), points);
    QCOMPARE(w->geometry(), pixels);
}

void tst_mainwindow::captionsAndFonts()
{
    QCOMPARE(button("eXITCOM")->text(), QStringLiteral("ΕΞΟΔΟΣ"));
    QCOMPARE(button("Command1")->text(), QStringLiteral("ΟΛΕΣ ΟΙ ΚΑΡΤΕΣ"));
    QCOMPARE(button("PIC_ADD")->text(), QStringLiteral("ΠΡΟΣΘΗΚΗ ΕΙΚΟΝΩΝ"));
    QCOMPARE(button("Command2")->text(), QStringLiteral("MIA - MIA"));
    QCOMPARE(button("Command4")->text(), QStringLiteral("ΞΑΝΑ"));
    QCOMPARE(button("Command3")->text(), QStringLiteral("X"));
    QCOMPARE(label("Label1")->text(), QStringLiteral("ΥΠΟΛΟΙΠΟ :"));
    QCOMPARE(label("card_val")->text(), QStringLiteral("00"));
    QVERIFY(button("PIC_ADD")->isCheckable());
    QVERIFY(!button("PIC_ADD")->isChecked());

    QCOMPARE(button("eXITCOM")->font().pointSizeF(), 8.25);
    QCOMPARE(button("Command3")->font().pointSizeF(), 12.0);
    QCOMPARE(label("card_val")->font().pointSizeF(), 13.5);
    QVERIFY(label("Label1")->font().bold());
    // Whatever face stands in, it must have the Greek letters.
    QVERIFY(QFontMetrics(button("eXITCOM")->font()).inFont(QChar(0x03A9)));

    // The form has not been started, so the slots are checked as built: bordered and without a
    // picture.
    for (auto *slot : slotControls())
        QVERIFY(slot->hasBorder() && slot->picture().isNull());
    QVERIFY(!image("BIGcard")->hasBorder());
    QVERIFY(!image("V_Image")->hasBorder());
}

void tst_mainwindow::hiddenAtStart()
{
    // isVisible() is false for a child of a window that is not shown. Without start() the checks
    // for hidden controls would pass whatever their own state.
    m_form->start();
    for (auto *slot : slotControls())
        QVERIFY(!slot->isVisible());
    QVERIFY(!image("BIGcard")->isVisible());
    QVERIFY(!control("Frame")->isVisible());
    for (const QString &name : {"eXITCOM", "Command1", "PIC_ADD", "Command2", "Command4", "Label1", "card_val"})
        QVERIFY2(control(name)->isVisible(), qPrintable(name));
    // The stored "00" is never seen.
    QCOMPARE(label("card_val")->text(), QStringLiteral("20"));
}

void tst_mainwindow::stackingOrder()
{
    // Qt keeps children bottom first; the window's order is top-most first.
    const QObjectList &children = m_form->children();
    // The place in the child list is the height in the stack: a larger index is nearer the viewer.
    const auto depth = [&](QWidget *w) { return children.indexOf(w); };
    const QList<QWidget *> topFirst = {control("Frame"),   button("Command4"), button("Command2"),
                                        button("PIC_ADD"), button("Command1"), button("eXITCOM"),
                                        label("card_val"), label("Label1"),  image("BIGcard"),
                                        image("card19"), image("card18"), image("card0")};
    // Comparing neighbours is enough, as the order carries through. The message is the index of
    // the lower one of the pair: 9 means that BIGcard is not above card19.
    for (qsizetype i = 1; i < topFirst.size(); ++i)
        QVERIFY2(depth(topFirst[i - 1]) > depth(topFirst[i]), qPrintable(QString::number(i)));
}

void tst_mainwindow::tabOrderAndFirstFocus()
{
    m_form->start();
    // QApplication::focusWidget() is null until the window is active, so the wait must come before
    // the first look at the focus.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QCOMPARE(QApplication::focusWidget(), button("eXITCOM"));

    // The frame is hidden, so "X" is skipped; labels and images take no focus.
    const QList<QWidget *> expected = {button("Command1"), button("Command2"), button("PIC_ADD"),
                                        button("Command4"), button("eXITCOM")};
    // Five Tabs from eXITCOM lead back to eXITCOM, which shows that the ring closes. The key goes
    // to whatever has the focus, so one wrong step fails at once.
    for (QWidget *next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }

    // Once the frame is visible, Command3 joins the ring between PIC_ADD and Command4.
    control("Frame")->show();
    button("PIC_ADD")->setFocus();
    QTest::keyClick(button("PIC_ADD"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), button("Command3"));
    QTest::keyClick(button("Command3"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), button("Command4"));
}

void tst_mainwindow::activateRecordsInnerSize()
{
    m_form->start();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    // The window system may deliver the maximized size after activation, so wait until the
    // restored size is gone. This needs a screen whose maximized inner area differs from 1366 x
    // 826.
    QTRY_VERIFY(m_form->size() != QSize(1366, 826));
    // 3/4 point to the pixel at 96 dpi.
    const QSize inner = m_form->size();
    QCOMPARE(m_form->state().TableWidth, float(inner.width() * 3) / 4.0f);
    QCOMPARE(m_form->state().TableHeight, float(inner.height() * 3) / 4.0f);
}

void tst_mainwindow::resizeOfMaximizedWindowRecordsSize()
{
    // The window system may activate the window before it has its maximized
    // size: the table takes the size that the active window comes to.
    m_form->Load();
    // Shown unmaximized on purpose: activation then measures the restored width, 1366 * 3 / 4 =
    // 1024.5 points, and the later change must come from the resize.
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QCOMPARE(m_form->state().TableWidth, 1024.5f);  // measured on activation
    m_form->showMaximized();
    QTRY_VERIFY(m_form->size() != QSize(1366, 826));
    QVERIFY(m_form->isActiveWindow());
    const QSize maximized = m_form->size();
    QCOMPARE(m_form->state().TableWidth, float(maximized.width() * 3) / 4.0f);
    QCOMPARE(m_form->state().TableHeight, float(maximized.height() * 3) / 4.0f);

    // A window that is not maximized keeps the size last taken.
    m_form->showNormal();
    // The state change may arrive late. A resize() sent while the window still counts as maximized
    // would test the wrong case.
    QTRY_VERIFY(!m_form->isMaximized());
    // A width of 1200 pixels would be recorded as 900 points if the resize were taken.
    m_form->resize(1200, 700);
    QCOMPARE(m_form->state().TableWidth, float(maximized.width() * 3) / 4.0f);
}

void tst_mainwindow::exitButtonEndsTheProgram()
{
    m_form->start();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    // The test's services count the request instead of ending the program, so the window stays
    // usable and a second press can raise the count to 2.
    QTest::mouseClick(button("eXITCOM"), Qt::LeftButton);
    QCOMPARE(m_services.exits, 1);
    // Space on the focused button, as right after start-up.
    QTest::keyClick(button("eXITCOM"), Qt::Key_Space);
    QCOMPARE(m_services.exits, 2);
}

namespace {
// What pressing a button of the table does, as seen from outside.
enum class Effect { Exits, ShowsGrid, TogglesPictureMode, Deals, Refills, ClosesZoom };
} // namespace
// Lets QVariant, and so the QTest data table, carry the enum. The macro must stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Effect)

void tst_mainwindow::keyPressesFocusedButton_data()
{
    QTest::addColumn<QString>("pressedName");
    QTest::addColumn<Effect>("effect");
    QTest::addColumn<int>("key");

    const struct
    {
        const char *button;
        Effect effect;
    } buttons[] = {
        {"eXITCOM", Effect::Exits},
        {"Command1", Effect::ShowsGrid},
        {"PIC_ADD", Effect::TogglesPictureMode},
        {"Command2", Effect::Deals},
        {"Command4", Effect::Refills},
        {"Command3", Effect::ClosesZoom},
    };
    const struct
    {
        const char *name;
        int key;
    } keys[] = {{"Space", Qt::Key_Space}, {"Return", Qt::Key_Return}, {"keypad Enter", Qt::Key_Enter}};
    // Six buttons by three keys make 18 rows, named like "Space on eXITCOM".
    for (const auto &b : buttons) {
        for (const auto &k : keys)
            QTest::addRow("%s on %s", k.name, b.button) << QString::fromLatin1(b.button) << b.effect << k.key;
    }
}

void tst_mainwindow::keyPressesFocusedButton()
{
    QFETCH(QString, pressedName);
    QFETCH(Effect, effect);
    QFETCH(int, key);

    m_form->start();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    auto *pressed = qobject_cast<QPushButton *>(control(pressedName));
    QVERIFY(pressed);
    // Refilling a full deck would change nothing visible. Dealing one card first takes the counter
    // to 19 and shows BIGcard, so the later checks for 20 and a hidden BIGcard prove that the key
    // worked.
    if (effect == Effect::Refills)
        button("Command2")->click();
    // Opens the zoom frame that Command3 closes. card0 is itself still hidden; QTest hands the
    // event straight to the widget, so the grid need not be shown.
    if (effect == Effect::ClosesZoom)
        QTest::mouseDClick(image("card0"), Qt::LeftButton);
    // Must come after the zoom is opened: Command3 cannot take the focus while its frame is
    // hidden.
    pressed->setFocus();
    QCOMPARE(QApplication::focusWidget(), pressed);

    // Press and release, as a user's key does; a Space clicks on the release.
    QTest::keyClick(pressed, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);

    // From here on each row checks the effects of the other buttons too, so a key that reaches a
    // second button is caught as well as one that reaches none.
    QCOMPARE(m_services.exits, effect == Effect::Exits ? 1 : 0);
    QCOMPARE(image("card0")->isVisible(), effect == Effect::ShowsGrid);
    QCOMPARE(button("PIC_ADD")->isChecked(), effect == Effect::TogglesPictureMode);
    QCOMPARE(label("card_val")->text(), effect == Effect::Deals ? QStringLiteral("19") : QStringLiteral("20"));
    QCOMPARE(image("BIGcard")->isVisible(), effect == Effect::Deals);
    // False in every row: for ClosesZoom the frame was opened above and the key must have hidden
    // it again.
    QCOMPARE(control("Frame")->isVisible(), false);
    // No button of the table is a default button.
    for (auto *b : m_form->findChildren<QPushButton *>())
        QVERIFY2(!b->isDefault() && !b->autoDefault(), qPrintable(b->text()));
}

void tst_mainwindow::enterWithoutFocusedButtonPressesNothing()
{
    m_form->start();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    // Takes the focus off eXITCOM, which has it after start-up; otherwise Return would press that
    // button and count an exit.
    m_form->setFocus();
    QCOMPARE(QApplication::focusWidget(), m_form.get());
    QTest::keyClick(m_form.get(), Qt::Key_Return);
    QTest::keyClick(m_form.get(), Qt::Key_Enter, Qt::KeypadModifier);

    QCOMPARE(m_services.exits, 0);
    QCOMPARE(label("card_val")->text(), QStringLiteral("20"));
    QVERIFY(!button("PIC_ADD")->isChecked());
    QVERIFY(!image("card0")->isVisible());
}

QTEST_MAIN(tst_mainwindow)
#include "tst_mainwindow.moc"
