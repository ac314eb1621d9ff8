#pragma once

#include <QPushButton>

// A command button of the card table. Space and Enter both press it while it
// has the focus, as on the desktop the table was designed for, yet none of
// the table's buttons is a default button: Enter with the focus elsewhere
// presses nothing.
class CommandButton : public QPushButton
{
    Q_OBJECT

public:
    explicit CommandButton(const QString &text, QWidget *parent = nullptr);

    // Return and the keypad's Enter, the keys that press a focused button
    // besides Space, which QPushButton handles itself.
    static bool isEnterKey(int key);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
