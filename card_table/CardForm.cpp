#include "card_table/CardForm.h"

#include "card_table/CommandButton.h"
#include "card_table/Deck.h"
#include "card_table/FILEEXST.h"
#include "card_table/ImageControl.h"
#include "card_table/IniReadWrite.h"
#include "card_table/Layouts.h"
#include "card_table/select_file.h"
#include "platform/ImageDecoding.h"
#include "platform/WindowFont.h"

#include <QResizeEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <functional>
#include <memory>

namespace {

const QString Caption = QStringLiteral("Η Τράπουλα του Zuvex");
const QString ProfileFileName = QStringLiteral("ZELPA.ini");
const QString ProfileSection = QStringLiteral("FILES");

QFont tableFont(qreal pointSize)
{
    return windowFont(QStringLiteral("MS Sans Serif"), pointSize);
}

QString slotKey(int index)
{
    return QStringLiteral("CARD") + QString::number(index + 1);
}

} // namespace

QString CardForm::slotObjectName(int index)
{
    return QStringLiteral("card") + QString::number(index);
}

CardForm::CardForm(CardFormServices services, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_services(std::move(services)),
      m_units(Units::forWidget(this))
{
    setObjectName(QStringLiteral("CardForm"));
    setWindowTitle(Caption);
    resize(m_units.pixelRect(QRectF(0, 0, 1024.5, 619.5)).size());
    createControls();
}

void CardForm::createControls()
{
    const auto button = [this](const QString &text, const QRectF &place, qreal fontSize,
                               QWidget *parent) {
        auto *b = new CommandButton(text, parent);
        b->setFont(tableFont(fontSize));
        setPointGeometry(b, m_units, place);
        return b;
    };
    const auto label = [this](const QString &text, const QRectF &place) {
        auto *l = new QLabel(text, this);
        l->setFont(tableFont(13.5));
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setPointGeometry(l, m_units, place);
        return l;
    };

    // Later children lie above earlier ones, so the controls are made from
    // the bottom of the stack up.
    for (int i = 0; i < SlotCount; ++i) {
        card[i] = new ImageControl(true, this);
        const QRectF place = i == SlotCount - 1 ? QRectF(33.75, 90.75, 249.75, 159.75)
                                                : QRectF(37.5, 88.5, 249.75, 159.75);
        setPointGeometry(card[i], m_units, place);
        card[i]->hide();
        connect(card[i], &ImageControl::clicked, this, [this, i] { card_Click(i); });
        connect(card[i], &ImageControl::doubleClicked, this, [this, i] { card_DblClick(i); });
    }

    BIGcard = new ImageControl(false, this);
    setPointGeometry(BIGcard, m_units, QRectF(54.75, 383.25, 249.75, 159.75));
    BIGcard->hide();

    Label1 = label(QStringLiteral("ΥΠΟΛΟΙΠΟ :"), QRectF(552.75, 8.25, 98.25, 28.5));
    card_val = label(QStringLiteral("00"), QRectF(652.5, 8.25, 29.25, 21.75));

    eXITCOM = button(QStringLiteral("ΕΞΟΔΟΣ"), QRectF(0, 0, 110, 36.75), 8.25, this);
    Command1 = button(QStringLiteral("ΟΛΕΣ ΟΙ ΚΑΡΤΕΣ"), QRectF(109.5, 0, 110, 36.75), 8.25, this);
    PIC_ADD = button(QStringLiteral("ΠΡΟΣΘΗΚΗ ΕΙΚΟΝΩΝ"), QRectF(219, -1.5, 110, 38.25), 8.25, this);
    PIC_ADD->setCheckable(true);
    Command2 = button(QStringLiteral("MIA - MIA"), QRectF(329.25, 0, 110, 36.75), 8.25, this);
    Command4 = button(QStringLiteral("ΞΑΝΑ"), QRectF(439.5, 0, 110, 36.75), 8.25, this);

    Frame = new QGroupBox(this);
    Frame->setAutoFillBackground(true);  // nothing beneath shows through
    setPointGeometry(Frame, m_units, QRectF(450.75, 87.75, 360, 203.25));
    V_Image = new ImageControl(false, Frame);
    setPointGeometry(V_Image, m_units, Units::pointsFromTwips(QRectF(285, 1215, 11055, 9360)));
    Command3 = button(QStringLiteral("X"), Units::pointsFromTwips(QRectF(45, 135, 495, 450)), 12,
                      Frame);
    Command3->raise();
    Frame->hide();

    connect(eXITCOM, &QPushButton::clicked, this, &CardForm::eXITCOM_Click);
    connect(Command1, &QPushButton::clicked, this, &CardForm::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &CardForm::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &CardForm::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &CardForm::Command4_Click);

    // The design's names, by which tests and tools find the controls.
    const std::pair<QWidget *, const char *> names[] = {
        {Frame, "Frame"},       {Command3, "Command3"}, {V_Image, "V_Image"},
        {Command4, "Command4"}, {Command2, "Command2"}, {PIC_ADD, "PIC_ADD"},
        {Command1, "Command1"}, {eXITCOM, "eXITCOM"},   {card_val, "card_val"},
        {Label1, "Label1"},     {BIGcard, "BIGcard"},
    };
    for (const auto &[control, name] : names)
        control->setObjectName(QLatin1String(name));
    for (int i = 0; i < SlotCount; ++i)
        card[i]->setObjectName(slotObjectName(i));

    setTabOrder(eXITCOM, Command1);
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, PIC_ADD);
    setTabOrder(PIC_ADD, Command3);
    setTabOrder(Command3, Command4);
}

void CardForm::start()
{
    Load();
    showMaximized();
    eXITCOM->setFocus();
}

QSizeF CardForm::innerSizePoints() const
{
    return m_units.pointSize(size());
}

void CardForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Activate();
}

void CardForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The window system may activate the window before the maximized size
    // has settled, and the window has no control box for the user to resize
    // it: a new size of the active maximized window is the maximized size.
    if (isMaximized() && isActiveWindow())
        Activate();
}

void CardForm::Load()
{
    m_module2.StartDir = m_services.currentDirectory();
    m_module2.ProfileName = ProfileFileName;

    m_services.showSplash();

    // Reads and probes go in slot order; the decodes, the slow part, run on
    // all cores behind the window, one task per file so that a slow file
    // holds no other back, as many at once as their estimated working
    // memory allows. Each slot takes its picture when its decode is
    // done, and whoever needs it sooner waits for it. A task owns what it
    // uses, so it may outlive the window.
    const auto loadPicture =
        std::make_shared<const std::function<Picture(const QString &)>>(m_services.loadPicture);
    for (int i = 0; i < SlotCount; ++i) {
        const QString path = ReadProfileValue(ProfileSection, slotKey(i), QString(),
                                              m_module2.profilePath());
        card[i]->setPicture(Picture());
        if (CheckFileExists(path) == -1)
            card[i]->setPendingPicture(m_decodes.submit(
                jpegWorkingMemoryOfFile(path), [loadPicture, path] { return (*loadPicture)(path); }));
    }

    fillDeck();
}

void CardForm::fillDeck()
{
    Deck::fill(m_module2);
    card_val->setText(Deck::counterText(m_module2.DeckLast));
}

void CardForm::measureTable()
{
    const QSizeF inner = innerSizePoints();
    m_module2.TableWidth = float(inner.width());
    m_module2.TableHeight = float(inner.height());
}

void CardForm::Activate()
{
    measureTable();
}

void CardForm::eXITCOM_Click()
{
    m_services.endProgram();
}

void CardForm::Command1_Click()
{
    measureTable();
    const auto places = Layouts::grid(m_module2.TableWidth, m_module2.TableHeight);
    for (int k = 0; k < SlotCount; ++k)
        setPointGeometry(card[k], m_units, places[k]);
    BIGcard->hide();
    for (auto *slot : card) {
        slot->picture();  // shown with its picture, not before it
        slot->show();
    }
}

void CardForm::Command2_Click()
{
    if (m_module2.DeckLast < 0) {
        BIGcard->hide();
        m_services.beep();
        return;
    }

    for (auto *slot : card)
        slot->hide();
    const std::int16_t p = Deck::drawPosition(m_services.randomFraction(), m_module2.DeckLast);
    const std::int16_t s = m_module2.DeckOrder[p];
    setPointGeometry(BIGcard, m_units, Layouts::bigCard(m_module2.TableWidth));
    BIGcard->setPicture(card[s]->picture());
    BIGcard->show();
    Deck::removeAt(m_module2, p);
    card_val->setText(Deck::counterText(m_module2.DeckLast));
}

void CardForm::Command3_Click()
{
    Frame->hide();
}

void CardForm::Command4_Click()
{
    BIGcard->hide();
    fillDeck();
}

void CardForm::card_Click(int index)
{
    if (!PIC_ADD->isChecked() || index < 0 || index >= SlotCount)
        return;

    ServerNotFount();
    if (m_module2.PickedPath.isEmpty())
        return;

    const Picture picture = m_services.loadPicture(m_module2.PickedPath);
    if (picture.isNull()) {
        // A file that makes no picture is no reason to end the program: the
        // slot and its stored path stay as they were, and the beep says no.
        m_module2.PickedPath.clear();
        m_services.beep();
        return;
    }
    card[index]->setPicture(picture);

    // A picture that could not be kept lasts for this run only; the beep
    // tells the user so, rather than letting the next start show the old one
    // without a word.
    const bool stored = WriteProfileValue(ProfileSection, slotKey(index), m_module2.PickedPath,
                                          m_module2.profilePath())
                              .toInt()
                          != 0;
    m_module2.PickedPath.clear();
    if (!stored)
        m_services.beep();
}

void CardForm::card_DblClick(int index)
{
    if (PIC_ADD->isChecked() || index < 0 || index >= SlotCount)
        return;

    const Layouts::Zoom zoom = Layouts::zoom(m_module2.TableWidth, m_module2.TableHeight);
    setPointGeometry(Frame, m_units, zoom.frame);
    setPointGeometry(V_Image, m_units, zoom.imagePoints);
    V_Image->setPicture(card[index]->picture());
    // Above every other control, so the mouse reaches only the frame.
    Frame->raise();
    Frame->show();
}

void CardForm::ServerNotFount()
{
    pickPictureFile(m_selectFile, m_module2, this, m_services.openFileDialog);
}
