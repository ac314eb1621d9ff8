#include "platform/CommonDialog.h"

#include "platform/NarrowText.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <cstring>

namespace {

// The text of a narrow buffer up to its first NUL, reading no further than
// size bytes.
QString narrowBufferText(const char *buffer, std::uint32_t size)
{
    if (!buffer || size == 0)
        return {};
    const auto *end = static_cast<const char *>(std::memchr(buffer, '\0', size));
    return fromNarrow(buffer, end ? end - buffer : qsizetype(size));
}

QString narrowText(const char *text)
{
    return text ? fromNarrow(text, qsizetype(std::strlen(text))) : QString();
}

// Pairs of description and patterns, up to the empty string that ends the
// list.
QList<OpenFileFilter> parseFilters(const char *list)
{
    QList<OpenFileFilter> filters;
    if (!list)
        return filters;
    while (*list) {
        const char *patterns = list + std::strlen(list) + 1;
        if (!*patterns)
            break;  // a description without patterns ends the list
        OpenFileFilter filter;
        filter.description = narrowText(list);
        for (const QString &p : narrowText(patterns).split(QLatin1Char(';'))) {
            if (!p.trimmed().isEmpty())
                filter.patterns.append(p.trimmed());
        }
        filters.append(filter);
        list = patterns + std::strlen(patterns) + 1;
    }
    return filters;
}

OpenFileRequest requestFor(const OPENFILENAME &ofn)
{
    OpenFileRequest request;
    request.owner = ofn.hwndOwner;
    request.title = narrowText(ofn.lpstrTitle);
    request.filters = parseFilters(ofn.lpstrFilter);
    if (ofn.nFilterIndex >= 1 && ofn.nFilterIndex <= std::uint32_t(request.filters.size()))
        request.filterIndex = int(ofn.nFilterIndex) - 1;
    request.initialDir = narrowText(ofn.lpstrInitialDir);
    // A file buffer of blanks proposes no name: the file-name box starts empty.
    const QString proposed = narrowBufferText(ofn.lpstrFile, ofn.nMaxFile);
    if (!proposed.trimmed().isEmpty())
        request.proposedName = proposed;
    request.flags = ofn.Flags;
    return request;
}

// A file dialog that admits any existing file, also one that its filter
// doesn't list. In its own ExistingFile mode a typed name of a file hidden by
// the filter is refused, so the existence check is made here instead.
class OpenFileDialog : public QFileDialog
{
public:
    OpenFileDialog(QWidget *parent, const QString &caption, const QString &directory,
                   bool fileMustExist)
        : QFileDialog(parent, caption, directory), m_fileMustExist(fileMustExist)
    {
        setFileMode(QFileDialog::AnyFile);
    }

protected:
    void accept() override
    {
        const QStringList files = selectedFiles();
        if (m_fileMustExist && !files.isEmpty() && !QFileInfo::exists(files.first())) {
            // The user is told and may type again; the dialog stays open.
            QMessageBox::warning(this, windowTitle(),
                                 QFileDialog::tr("%1\nFile not found.\nPlease verify the "
                                                 "correct file name was given.")
                                     .arg(QFileInfo(files.first()).fileName()));
            return;
        }
        QFileDialog::accept();
    }

private:
    bool m_fileMustExist;
};

} // namespace

std::optional<QString> runOpenFileDialog(const OpenFileRequest &request)
{
    OpenFileDialog dialog(request.owner, request.title, request.initialDir,
                          request.flags & OFN_FILEMUSTEXIST);
    // The same widgets on every desktop, and the filter shown by its
    // description alone.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);

    QStringList nameFilters;
    for (const OpenFileFilter &filter : request.filters) {
        nameFilters.append(filter.description + QStringLiteral(" (")
                           + filter.patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    // Names match the filter whatever their case, so a camera's "IMG_0001.JPG"
    // is listed under "*.jpg".
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    if (!nameFilters.isEmpty()) {
        dialog.setNameFilters(nameFilters);
        dialog.selectNameFilter(nameFilters.value(request.filterIndex, nameFilters.first()));
    }
    if (!request.proposedName.isEmpty())
        dialog.selectFile(request.proposedName);
    if (request.owner)
        dialog.setWindowModality(Qt::WindowModal);

    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty())
        return std::nullopt;
    return files.first();
}

std::int32_t GetOpenFileNameA(OPENFILENAME *ofn, const OpenFileDialogRunner &runner)
{
    if (!ofn || ofn->lStructSize != OpenFileNameSize || !ofn->lpstrFile || ofn->nMaxFile == 0
        || !runner)
        return 0;

    const std::optional<QString> chosen = runner(requestFor(*ofn));
    if (!chosen || chosen->isEmpty())
        return 0;

    const QByteArray path = toNarrow(*chosen);
    if (std::uint64_t(path.size()) + 1 > ofn->nMaxFile)
        return 0;  // no room for the path and its NUL: no choice
    std::memcpy(ofn->lpstrFile, path.constData(), std::size_t(path.size()));
    ofn->lpstrFile[path.size()] = '\0';

    const qsizetype nameStart = path.lastIndexOf('/') + 1;
    const QByteArray name = path.mid(nameStart);
    const qsizetype dot = name.lastIndexOf('.');
    ofn->nFileOffset = std::uint16_t(nameStart);
    ofn->nFileExtension = std::uint16_t(dot < 0 ? path.size() : nameStart + dot + 1);

    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
        // A name that doesn't fit is left out rather than cut inside a letter.
        const bool fits = std::uint64_t(name.size()) + 1 <= ofn->nMaxFileTitle;
        const std::size_t n = fits ? std::size_t(name.size()) : 0;
        std::memcpy(ofn->lpstrFileTitle, name.constData(), n);
        ofn->lpstrFileTitle[n] = '\0';
    }
    return 1;
}
