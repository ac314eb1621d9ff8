#include "card_table/CommandButton.h"

#include <QKeyEvent>

CommandButton::CommandButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    // An auto-default button would press on Enter too, but in Qt it also
    // draws and reserves the default button's frame.
    setAutoDefault(false);
}

bool CommandButton::isEnterKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

void CommandButton::keyPressEvent(QKeyEvent *event)
{
    if (!isEnterKey(event->key()) || event->modifiers() & ~Qt::KeypadModifier) {
        QPushButton::keyPressEvent(event);
        return;
    }
    event->accept();
    // A held key presses once, as a held Space does.
    if (!event->isAutoRepeat())
        click();
}
