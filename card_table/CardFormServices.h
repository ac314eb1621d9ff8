#pragma once

#include "platform/CommonDialog.h"
#include "platform/PictureLoader.h"

#include <QString>

#include <functional>

class QScreen;

// What the card table takes from the platform. Tests replace any of these,
// so no test reaches for the clock, the speaker, a real user or the disk by
// accident.
struct CardFormServices
{
    std::function<QString()> currentDirectory;        // read once, at start-up
    std::function<void()> showSplash;                 // modal; returns when the splash is gone
    std::function<Picture(const QString &)> loadPicture;
    std::function<void()> beep;
    std::function<float()> randomFraction;            // 0 <= r < 1, re-seeded from the clock
    std::function<void()> endProgram;
    OpenFileDialogRunner openFileDialog;              // modal; the chosen path or nothing
};

// The main window opens maximized on the given screen, so its views will
// show pictures at the sizes they have on that screen's work area: no
// picture is decoded larger than the large views, and each carries a preview
// made for the grid's slots. With no screen, pictures decode at full size.
PictureLoader screenPictureLoader(const QScreen *screen);
