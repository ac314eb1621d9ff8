#pragma once

#include "card_table/CardFormServices.h"
#include "card_table/Layouts.h"
#include "card_table/Module2.h"
#include "card_table/select_file.h"
#include "platform/DecodeScheduler.h"
#include "platform/Units.h"

#include <QWidget>

#include <array>

class ImageControl;
class QGroupBox;
class QLabel;
class QPushButton;

// The card table: the main window with its twenty card slots, the large view,
// the zoom frame, the row of buttons and the counter.
class CardForm : public QWidget
{
    Q_OBJECT

public:
    static constexpr int SlotCount = Layouts::SlotCount;

    explicit CardForm(CardFormServices services, QWidget *parent = nullptr);

    // The object name of card slot index: "card0" to "card19".
    static QString slotObjectName(int index);

    // Runs Load, then shows the window maximized with the focus on "ΕΞΟΔΟΣ".
    void start();

    // What the table holds now; it changes only through the window's own
    // events.
    const Module2 &state() const { return m_module2; }
    const SelectFile &selectFile() const { return m_selectFile; }
    const Units &units() const { return m_units; }

    // The window's inner size in points, as measured now.
    QSizeF innerSizePoints() const;

    // The window's own events: its loading, and its activation, which
    // measures the table.
    void Load();
    void Activate();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The controls' events, named after their control and event; only the
    // controls raise them. Tests find the controls by their object names
    // (slotObjectName, "BIGcard", "Frame", "V_Image", "Command1".."Command4",
    // "eXITCOM", "PIC_ADD", "card_val", "Label1") and press those.
    void eXITCOM_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void card_Click(int index);
    void card_DblClick(int index);
    void ServerNotFount();

    void createControls();
    void fillDeck();
    void measureTable();  // TableWidth and TableHeight from the inner size now

    // The controls, in the stacking order of the window, top-most first.
    QGroupBox *Frame = nullptr;
    QPushButton *Command3 = nullptr;
    ImageControl *V_Image = nullptr;
    QPushButton *Command4 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *PIC_ADD = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *eXITCOM = nullptr;
    QLabel *card_val = nullptr;
    QLabel *Label1 = nullptr;
    ImageControl *BIGcard = nullptr;
    std::array<ImageControl *, SlotCount> card{};

    CardFormServices m_services;
    Module2 m_module2;
    SelectFile m_selectFile;
    Units m_units;
    DecodeScheduler m_decodes;  // the start-up's, within the decoders' memory budget
};
