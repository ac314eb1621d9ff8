#include "card_table/select_file.h"

#include "platform/NarrowText.h"

#include <QCoreApplication>

#include <cstring>
#include <vector>

namespace {

const QString DialogTitle = QStringLiteral("ΑΝΑΖΗΤΗΣΗ ΕΙΚΟΝΑΣ");
const QString FilterDescription = QStringLiteral("ΑΡΧΕΙΑ ΕΙΚΟΝΑΣ *.jpg");
const QString FilterPattern = QStringLiteral("*.jpg");
constexpr std::uint32_t FileBufferSize = 255;

} // namespace

void pickPictureFile(SelectFile &selectFile, Module2 &state, WindowHandle owner,
                     const OpenFileDialogRunner &runner)
{
    selectFile.DialogDir = state.StartDir;

    // The record and its narrow buffers live for this call only, so nothing
    // of an earlier choice reaches the next dialog.
    QByteArray filter = toNarrow(FilterDescription);
    filter += '\0';
    filter += toNarrow(FilterPattern);
    filter += '\0';  // QByteArray's own terminating NUL makes the second one
    const QByteArray initialDir = toNarrow(selectFile.DialogDir);
    const QByteArray title = toNarrow(DialogTitle);
    std::vector<char> file(FileBufferSize, ' ');  // blanks: no name proposed
    file.back() = '\0';
    std::vector<char> fileTitle(FileBufferSize, '\0');

    OPENFILENAME ofn;
    ofn.lStructSize = OpenFileNameSize;
    ofn.hwndOwner = owner;
    ofn.hInstance = QCoreApplication::instance();
    ofn.lpstrFilter = filter.constData();
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = FileBufferSize;
    ofn.lpstrFileTitle = fileTitle.data();
    ofn.nMaxFileTitle = FileBufferSize;
    ofn.lpstrInitialDir = initialDir.constData();
    ofn.lpstrTitle = title.constData();
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;

    if (GetOpenFileNameA(&ofn, runner) == 0)
        return;
    const auto *end = static_cast<const char *>(std::memchr(file.data(), '\0', file.size()));
    state.PickedPath = fromNarrow(file.data(), end ? end - file.data() : qsizetype(file.size()));
}
