#include "TestSupport.h"

#include "card_table/ImageControl.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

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
    void exitButtonEndsTheProgram();
    void keyPressesFocusedButton_data();
    void keyPressesFocusedButton();
    void enterWithoutFocusedButtonPressesNothing();

private:
    QWidget *control(const QString &name) const;

    QTemporaryDir m_dir;
    TestServices m_services;
    std::unique_ptr<CardForm> m_form;
};

void tst_mainwindow::init()
{
    m_services.exits = 0;
    m_services.currentDirectory = m_dir.path();
    m_form = std::make_unique<CardForm>(m_services.make());
}

void tst_mainwindow::cleanup()
{
    m_form.reset();
}

QWidget *tst_mainwindow::control(const QString &name) const
{
    CardForm &f = *m_form;
    const std::map<QString, QWidget *> controls = {
        {"Frame", f.Frame},       {"Command3", f.Command3}, {"V_Image", f.V_Image},
        {"Command4", f.Command4}, {"Command2", f.Command2}, {"PIC_ADD", f.PIC_ADD},
        {"Command1", f.Command1}, {"eXITCOM", f.eXITCOM},   {"card_val", f.card_val},
        {"Label1", f.Label1},     {"BIGcard", f.BIGcard},   {"card0", f.card[0]},
        {"card18", f.card[18]},   {"card19", f.card[19]},
    };
    return controls.at(name);
}

void tst_mainwindow::windowSettings()
{
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Η Τράπουλα του Zuvex"));
    const Qt::WindowFlags flags = m_form->windowFlags();
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(!(flags & Qt::WindowSystemMenuHint));
    QVERIFY(!(flags & Qt::WindowMinMaxButtonsHint));
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    // Restored, the inner area is 1024.5 x 619.5 points.
    QCOMPARE(m_form->size(), m_form->units().pixelRect(QRectF(0, 0, 1024.5, 619.5)).size());

    m_form->start();
    QVERIFY(m_form->isMaximized());
}

void tst_mainwindow::controlGeometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRectF>("points");
    QTest::newRow("Frame") << "Frame" << QRectF(450.75, 87.75, 360, 203.25);
    QTest::newRow("Command3, in twips 45,135 495x450") << "Command3" << QRectF(2.25, 6.75, 24.75, 22.5);
    QTest::newRow("V_Image, in twips 285,1215 11055x9360") << "V_Image" << QRectF(14.25, 60.75, 552.75, 468);
    QTest::newRow("Command4") << "Command4" << QRectF(439.5, 0, 110, 36.75);
    QTest::newRow("Command2") << "Command2" << QRectF(329.25, 0, 110, 36.75);
    QTest::newRow("PIC_ADD") << "PIC_ADD" << QRectF(219, -1.5, 110, 38.25);
    QTest::newRow("Command1") << "Command1" << QRectF(109.5, 0, 110, 36.75);
    QTest::newRow("eXITCOM") << "eXITCOM" << QRectF(0, 0, 110, 36.75);
    QTest::newRow("card_val") << "card_val" << QRectF(652.5, 8.25, 29.25, 21.75);
    QTest::newRow("Label1") << "Label1" << QRectF(552.75, 8.25, 98.25, 28.5);
    QTest::newRow("BIGcard") << "BIGcard" << QRectF(54.75, 383.25, 249.75, 159.75);
    QTest::newRow("card0") << "card0" << QRectF(37.5, 88.5, 249.75, 159.75);
    QTest::newRow("card18") << "card18" << QRectF(37.5, 88.5, 249.75, 159.75);
    QTest::newRow("card19") << "card19" << QRectF(33.75, 90.75, 249.75, 159.75);
}

void tst_mainwindow::controlGeometry()
{
    QFETCH(QString, name);
    QFETCH(QRectF, points);
    QWidget *w = control(name);
    QCOMPARE(pointGeometry(w), points);
    QCOMPARE(w->geometry(), m_form->units().pixelRect(points));
}

void tst_mainwindow::captionsAndFonts()
{
    QCOMPARE(m_form->eXITCOM->text(), QStringLiteral("ΕΞΟΔΟΣ"));
    QCOMPARE(m_form->Command1->text(), QStringLiteral("ΟΛΕΣ ΟΙ ΚΑΡΤΕΣ"));
    QCOMPARE(m_form->PIC_ADD->text(), QStringLiteral("ΠΡΟΣΘΗΚΗ ΕΙΚΟΝΩΝ"));
    QCOMPARE(m_form->Command2->text(), QStringLiteral("MIA - MIA"));
    QCOMPARE(m_form->Command4->text(), QStringLiteral("ΞΑΝΑ"));
    QCOMPARE(m_form->Command3->text(), QStringLiteral("X"));
    QCOMPARE(m_form->Label1->text(), QStringLiteral("ΥΠΟΛΟΙΠΟ :"));
    QCOMPARE(m_form->card_val->text(), QStringLiteral("00"));
    QVERIFY(m_form->PIC_ADD->isCheckable());
    QVERIFY(!m_form->PIC_ADD->isChecked());

    QCOMPARE(m_form->eXITCOM->font().pointSizeF(), 8.25);
    QCOMPARE(m_form->Command3->font().pointSizeF(), 12.0);
    QCOMPARE(m_form->card_val->font().pointSizeF(), 13.5);
    QVERIFY(m_form->Label1->font().bold());
    // Whatever face stands in, it must have the Greek letters.
    QVERIFY(QFontMetrics(m_form->eXITCOM->font()).inFont(QChar(0x03A9)));

    for (auto *slot : m_form->card)
        QVERIFY(slot->hasBorder() && slot->picture().isNull());
    QVERIFY(!m_form->BIGcard->hasBorder());
    QVERIFY(!m_form->V_Image->hasBorder());
}

void tst_mainwindow::hiddenAtStart()
{
    m_form->start();
    for (auto *slot : m_form->card)
        QVERIFY(!slot->isVisible());
    QVERIFY(!m_form->BIGcard->isVisible());
    QVERIFY(!m_form->Frame->isVisible());
    for (QWidget *w : {static_cast<QWidget *>(m_form->eXITCOM), static_cast<QWidget *>(m_form->Command1),
                       static_cast<QWidget *>(m_form->PIC_ADD), static_cast<QWidget *>(m_form->Command2),
                       static_cast<QWidget *>(m_form->Command4), static_cast<QWidget *>(m_form->Label1),
                       static_cast<QWidget *>(m_form->card_val)})
        QVERIFY(w->isVisible());
    // The stored "00" is never seen.
    QCOMPARE(m_form->card_val->text(), QStringLiteral("20"));
}

void tst_mainwindow::stackingOrder()
{
    // Qt keeps children bottom first; the window's order is top-most first.
    const QObjectList &children = m_form->children();
    const auto depth = [&](QWidget *w) { return children.indexOf(w); };
    const QList<QWidget *> topFirst = {m_form->Frame,   m_form->Command4, m_form->Command2,
                                        m_form->PIC_ADD, m_form->Command1, m_form->eXITCOM,
                                        m_form->card_val, m_form->Label1,  m_form->BIGcard,
                                        m_form->card[19], m_form->card[18], m_form->card[0]};
    for (qsizetype i = 1; i < topFirst.size(); ++i)
        QVERIFY2(depth(topFirst[i - 1]) > depth(topFirst[i]), qPrintable(QString::number(i)));
}

void tst_mainwindow::tabOrderAndFirstFocus()
{
    m_form->start();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QCOMPARE(QApplication::focusWidget(), m_form->eXITCOM);

    // The frame is hidden, so "X" is skipped; labels and images take no focus.
    const QList<QWidget *> expected = {m_form->Command1, m_form->Command2, m_form->PIC_ADD,
                                        m_form->Command4, m_form->eXITCOM};
    for (QWidget *next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }

    m_form->Frame->show();
    m_form->PIC_ADD->setFocus();
    QTest::keyClick(m_form->PIC_ADD, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_form->Command3);
    QTest::keyClick(m_form->Command3, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_form->Command4);
}

void tst_mainwindow::activateRecordsInnerSize()
{
    m_form->start();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QTRY_VERIFY(m_form->size() != m_form->units().pixelRect(QRectF(0, 0, 1024.5, 619.5)).size());
    const QSizeF inner = m_form->units().pointSize(m_form->size());
    QCOMPARE(m_form->state().TableWidth, float(inner.width()));
    QCOMPARE(m_form->state().TableHeight, float(inner.height()));

    // 1366 pixels at 96 dpi are exactly 1024.5 points.
    const Units units(96);
    QCOMPARE(units.pointsFromPixels(1366), 1024.5f);
}

void tst_mainwindow::exitButtonEndsTheProgram()
{
    m_form->start();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QTest::mouseClick(m_form->eXITCOM, Qt::LeftButton);
    QCOMPARE(m_services.exits, 1);
    // Space on the focused button, as right after start-up.
    QTest::keyClick(m_form->eXITCOM, Qt::Key_Space);
    QCOMPARE(m_services.exits, 2);
}

namespace {
// What pressing a button of the table does, as seen from outside.
enum class Effect { Exits, ShowsGrid, TogglesPictureMode, Deals, Refills, ClosesZoom };
} // namespace
Q_DECLARE_METATYPE(Effect)

void tst_mainwindow::keyPressesFocusedButton_data()
{
    QTest::addColumn<QString>("button");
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
    for (const auto &b : buttons) {
        for (const auto &k : keys)
            QTest::addRow("%s on %s", k.name, b.button) << QString::fromLatin1(b.button) << b.effect << k.key;
    }
}

void tst_mainwindow::keyPressesFocusedButton()
{
    QFETCH(QString, button);
    QFETCH(Effect, effect);
    QFETCH(int, key);

    m_form->start();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    auto *pressed = qobject_cast<QPushButton *>(control(button));
    QVERIFY(pressed);
    if (effect == Effect::Refills)
        m_form->Command2_Click();
    if (effect == Effect::ClosesZoom)
        m_form->card_DblClick(0);
    pressed->setFocus();
    QCOMPARE(QApplication::focusWidget(), pressed);

    // Press and release, as a user's key does; a Space clicks on the release.
    QTest::keyClick(pressed, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);

    QCOMPARE(m_services.exits, effect == Effect::Exits ? 1 : 0);
    QCOMPARE(m_form->card[0]->isVisible(), effect == Effect::ShowsGrid);
    QCOMPARE(m_form->PIC_ADD->isChecked(), effect == Effect::TogglesPictureMode);
    QCOMPARE(m_form->card_val->text(), effect == Effect::Deals ? QStringLiteral("19") : QStringLiteral("20"));
    QCOMPARE(m_form->BIGcard->isVisible(), effect == Effect::Deals);
    QCOMPARE(m_form->Frame->isVisible(), false);
    // No button of the table is a default button.
    for (auto *b : m_form->findChildren<QPushButton *>())
        QVERIFY2(!b->isDefault() && !b->autoDefault(), qPrintable(b->text()));
}

void tst_mainwindow::enterWithoutFocusedButtonPressesNothing()
{
    m_form->start();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    m_form->setFocus();
    QCOMPARE(QApplication::focusWidget(), m_form.get());
    QTest::keyClick(m_form.get(), Qt::Key_Return);
    QTest::keyClick(m_form.get(), Qt::Key_Enter, Qt::KeypadModifier);

    QCOMPARE(m_services.exits, 0);
    QCOMPARE(m_form->card_val->text(), QStringLiteral("20"));
    QVERIFY(!m_form->PIC_ADD->isChecked());
    QVERIFY(!m_form->card[0]->isVisible());
}

QTEST_MAIN(tst_mainwindow)
#include "tst_mainwindow.moc"
