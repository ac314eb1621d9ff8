#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

class QCoreApplication;
class QWidget;

// The common Open-file dialog, on Qt's file dialog, taking narrow (UTF-8)
// NUL-ended strings.

using WindowHandle = QWidget *;
using InstanceHandle = QCoreApplication *;

constexpr std::uint32_t OFN_HIDEREADONLY = 0x4;
constexpr std::uint32_t OFN_FILEMUSTEXIST = 0x1000;

// The record of the Open-file dialog in its 20-field form. lStructSize must
// be 76, the size of that form in 32-bit programs. Of the flags only
// OFN_FILEMUSTEXIST changes the dialog: it never has a read-only box, and
// custom filters, default extensions, hooks, templates and multiple choice
// are not offered.
struct OPENFILENAME
{
    std::uint32_t lStructSize = 0;
    WindowHandle hwndOwner = nullptr;
    InstanceHandle hInstance = nullptr;
    const char *lpstrFilter = nullptr;  // description, NUL, patterns (';'-separated), NUL, ..., NUL
    char *lpstrCustomFilter = nullptr;
    std::uint32_t nMaxCustFilter = 0;
    std::uint32_t nFilterIndex = 0;     // 1-based; 0 takes the first pair
    char *lpstrFile = nullptr;          // in: the proposed name; out: the chosen full path
    std::uint32_t nMaxFile = 0;         // bytes, the NUL included
    char *lpstrFileTitle = nullptr;     // out: the chosen file's name and extension
    std::uint32_t nMaxFileTitle = 0;
    const char *lpstrInitialDir = nullptr;
    const char *lpstrTitle = nullptr;
    std::uint32_t Flags = 0;
    std::uint16_t nFileOffset = 0;      // out: where the name starts in lpstrFile
    std::uint16_t nFileExtension = 0;   // out: where the extension starts in lpstrFile
    const char *lpstrDefExt = nullptr;
    std::intptr_t lCustData = 0;
    void *lpfnHook = nullptr;
    const char *lpTemplateName = nullptr;
};

constexpr std::uint32_t OpenFileNameSize = 76;

struct OpenFileFilter
{
    QString description;
    QStringList patterns;

    bool operator==(const OpenFileFilter &) const = default;
};

// What a dialog is asked to show: a plain description, so a test can answer
// it without any window.
struct OpenFileRequest
{
    WindowHandle owner = nullptr;
    QString title;
    QList<OpenFileFilter> filters;
    int filterIndex = 0;  // 0-based, into filters
    QString initialDir;
    QString proposedName;  // empty when no name is proposed
    std::uint32_t flags = 0;
};

// Shows the dialog and gives the chosen file's full path, or nothing when the
// user cancelled or closed it.
using OpenFileDialogRunner = std::function<std::optional<QString>(const OpenFileRequest &)>;

// The real dialog: a modal, non-native QFileDialog whose filters match
// without regard to case.
std::optional<QString> runOpenFileDialog(const OpenFileRequest &request);

// Shows the dialog that the record describes through runner. Non-zero when a
// file was chosen: its full path, NUL-ended, is then in lpstrFile, its name in
// lpstrFileTitle. Zero on cancel, on a bad record, and when the path and its
// NUL do not fit nMaxFile; the buffers are then left as they were.
std::int32_t GetOpenFileNameA(OPENFILENAME *ofn, const OpenFileDialogRunner &runner);
