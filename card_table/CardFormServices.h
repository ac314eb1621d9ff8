#pragma once

#include "platform/CommonDialog.h"
#include "platform/PictureLoader.h"

#include <QString>

#include <functional>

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

    // The real services of a running program.
    static CardFormServices system();
};
