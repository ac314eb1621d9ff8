#pragma once

#include "SystemServices.h"
#include "card_table/CardForm.h"
#include "testsupport/TestFiles.h"
#include "testsupport/TestImages.h"

#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

// Services for a CardForm under test: no splash, no sound, no real exit, no
// real dialog; beeps and exits are counted, dialogs recorded instead.
struct TestServices
{

    QString currentDirectory;
    int beeps = 0;
    int exits = 0;
    std::atomic<int> decodes = 0;  // the loader runs on worker threads
    QList<OpenFileRequest> dialogs;  // every Open-file dialog asked for
    // How the user answers a dialog; unset, every dialog is cancelled, so no
    // test ever waits for a real user.
    std::function<std::optional<QString>(const OpenFileRequest &)> answerDialog;

    CardFormServices make()
    {
        CardFormServices s = systemServices();
        s.currentDirectory = [this] { return currentDirectory; };
        s.showSplash = [] {};
        s.beep = [this] { ++beeps; };
        s.endProgram = [this] { ++exits; };
        auto load = s.loadPicture;
        s.loadPicture = [this, load](const QString &path) {
            ++decodes;
            return load(path);
        };
        s.openFileDialog = [this](const OpenFileRequest &request) -> std::optional<QString> {
            dialogs.append(request);
            return answerDialog ? answerDialog(request) : std::nullopt;
        };
        return s;
    }
};
