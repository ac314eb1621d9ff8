#pragma once

#include "card_table/Module2.h"
#include "platform/CommonDialog.h"

#include <QString>

// The state of the select_file module.
struct SelectFile
{
    QString DialogDir;
};

// Asks for one picture file in the Open-file dialog "ΑΝΑΖΗΤΗΣΗ ΕΙΚΟΝΑΣ",
// owned by owner, with the one filter for "*.jpg" files and a blank
// file-name box. DialogDir takes StartDir on every call, so each dialog
// starts in the start-up directory; PickedPath takes the chosen file's full
// path, and is left as it was when no file was chosen.
void pickPictureFile(SelectFile &selectFile, Module2 &state, WindowHandle owner,
                     const OpenFileDialogRunner &runner);
