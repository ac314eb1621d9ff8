/*
 * Checks how GetOpenFileNameA turns an OPENFILENAME record into an OpenFileRequest, and how the
 * chosen path comes back into the caller's buffers. The first three tests pass it a runner from
 * answering(), which notes the request and replies with a fixed path or with none, so no window
 * opens. realDialog() passes runOpenFileDialog instead and works the actual QFileDialog through a
 * FileDialogDriver. In both cases a nonzero result means that a path was written, and zero that
 * none was.
 */
#include "FileDialogDriver.h"
#include "TestSupport.h"

#include "platform/CommonDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <vector>

namespace {

// A record as the card table fills it, with buffers that outlive the call.
struct Record
{
    // The arrays and vectors below own the memory that ofn points into. A copied Record would
    // still point at the buffers of the first one, so a Record is built in place and passed by the
    // address of its ofn.
    QByteArray filter;
    QByteArray title = QStringLiteral("ΑΝΑΖΗΤΗΣΗ ΕΙΚΟΝΑΣ").toUtf8();
    QByteArray initialDir;
    // 255 bytes with the last one set to NUL in the constructor: a blank name of 254 spaces, and
    // room for a path of at most 254 bytes.
    std::vector<char> file = std::vector<char>(255, ' ');
    std::vector<char> fileTitle = std::vector<char>(255, '\0');
    OPENFILENAME ofn;

    explicit Record(const QString &dir, QWidget *owner = nullptr)
        : initialDir(dir.toUtf8())
    {
        // Description and pattern each end in a NUL. The terminator that QByteArray keeps after
        // its data supplies the second NUL in a row, which ends the list.
        filter = QStringLiteral("ΑΡΧΕΙΑ ΕΙΚΟΝΑΣ *.jpg").toUtf8() + '\0' + "*.jpg" + '\0';
        file.back() = '\0';
        // The record size that the call accepts; noChoiceLeavesBuffersAlone() sends 88 and expects
        // a refusal.
        ofn.lStructSize = 76;
        ofn.hwndOwner = owner;
        ofn.lpstrFilter = filter.constData();
        ofn.lpstrFile = file.data();
        // Counted in bytes, terminator included, and not in letters, which matters for Greek
        // paths.
        ofn.nMaxFile = std::uint32_t(file.size());
        ofn.lpstrFileTitle = fileTitle.data();
        ofn.nMaxFileTitle = std::uint32_t(fileTitle.size());
        ofn.lpstrInitialDir = initialDir.constData();
        ofn.lpstrTitle = title.constData();
        ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    }

    // Reads up to the first NUL, so whatever lies behind the path in the buffer is left out.
    QByteArray fileText() const { return QByteArray(file.data()); }
};

// Builds a runner that needs no window. The path is copied into it, but seen is kept as a bare
// pointer and must outlive the call.
OpenFileDialogRunner answering(const QString &path, OpenFileRequest *seen = nullptr)
{
    return [path, seen](const OpenFileRequest &request) -> std::optional<QString> {
        if (seen)
            *seen = request;
        // A null string stands for a cancelled dialog. An empty string that is not null would
        // count as an answer.
        if (path.isNull())
            return std::nullopt;
        return path;
    };
}

} // namespace

class tst_opendialog : public QObject
{
    Q_OBJECT

private slots:
    void recordBecomesRequest_data();
    void recordBecomesRequest();
    void choiceFillsFileBuffer_data();
    void choiceFillsFileBuffer();
    void noChoiceLeavesBuffersAlone_data();
    void noChoiceLeavesBuffersAlone();
    void realDialog_data();
    void realDialog();
};

void tst_opendialog::recordBecomesRequest_data()
{
    QTest::addColumn<QByteArray>("filter");
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<OpenFileFilter>>("filters");
    QTest::addColumn<int>("chosenFilter");
    QTest::addColumn<QString>("proposedName");

    const QList<OpenFileFilter> jpeg{{QStringLiteral("ΑΡΧΕΙΑ ΕΙΚΟΝΑΣ *.jpg"), {"*.jpg"}}};
    const QByteArray jpegList = QStringLiteral("ΑΡΧΕΙΑ ΕΙΚΟΝΑΣ *.jpg").toUtf8() + '\0' + "*.jpg" + '\0';
    QTest::newRow("one pair, blank name") << jpegList << 0 << QByteArray(254, ' ') << jpeg << 0
                                          << QString();
    QTest::newRow("empty name") << jpegList << 0 << QByteArray() << jpeg << 0 << QString();
    QTest::newRow("proposed name") << jpegList << 0 << QByteArray("a.jpg") << jpeg << 0
                                   << QStringLiteral("a.jpg");
    // The explicit length keeps the embedded NULs: 28 bytes written out plus the literal's own
    // terminator make 29. The record counts filters from 1, so index 2 becomes 1 in the request.
    QTest::newRow("two pairs, several patterns, second chosen")
        << QByteArray("Pictures\0*.jpg;*.jpeg\0All\0*\0", 29) << 2 << QByteArray()
        << QList<OpenFileFilter>{{"Pictures", {"*.jpg", "*.jpeg"}}, {"All", {"*"}}} << 1
        << QString();
    // Index 5 with one filter falls back to 0, the same result as an index left at 0.
    QTest::newRow("index past the list takes the first")
        << QByteArray("All\0*\0", 6) << 5 << QByteArray() << QList<OpenFileFilter>{{"All", {"*"}}}
        << 0 << QString();
    QTest::newRow("no filter") << QByteArray() << 0 << QByteArray() << QList<OpenFileFilter>{} << 0
                               << QString();
}

void tst_opendialog::recordBecomesRequest()
{
    QFETCH(QByteArray, filter);
    QFETCH(int, filterIndex);
    QFETCH(QByteArray, file);
    QFETCH(QList<OpenFileFilter>, filters);
    QFETCH(int, chosenFilter);
    QFETCH(QString, proposedName);

    QWidget owner;
    Record record(QStringLiteral("/data/φωτογραφίες"), &owner);
    // The "no filter" row holds a null array and must reach the call as a null pointer, not as a
    // pointer to an empty string.
    record.ofn.lpstrFilter = filter.isNull() ? nullptr : filter.constData();
    record.ofn.nFilterIndex = std::uint32_t(filterIndex);
    // Clearing the spaces first leaves a NUL behind the copied name. The longest one, 254 spaces,
    // still leaves the last byte as terminator.
    std::fill(record.file.begin(), record.file.end(), '\0');
    std::copy(file.begin(), file.end(), record.file.begin());

    OpenFileRequest seen;
    // The runner notes the request before it cancels, so the result is 0 and seen is filled all
    // the same.
    QCOMPARE(GetOpenFileNameA(&record.ofn, answering(QString(), &seen)), 0);
    QCOMPARE(seen.owner, &owner);
    QCOMPARE(seen.title, QStringLiteral("ΑΝΑΖΗΤΗΣΗ ΕΙΚΟΝΑΣ"));
    QCOMPARE(seen.initialDir, QStringLiteral("/data/φωτογραφίες"));
    QCOMPARE(seen.flags, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
    QCOMPARE(seen.filters, filters);
    QCOMPARE(seen.filterIndex, chosenFilter);
    QCOMPARE(seen.proposedName, proposedName);
}

void tst_opendialog::choiceFillsFileBuffer_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("nameOffset");
    QTest::addColumn<int>("extensionOffset");
    QTest::addColumn<QByteArray>("fileTitle");

    // Offsets count bytes from 0: "/home/ann/" takes 10, and "IMG_0001." another 9, so the
    // extension begins at 19, behind the dot.
    QTest::newRow("jpeg") << QStringLiteral("/home/ann/IMG_0001.JPG") << 10 << 19
                          << QByteArray("IMG_0001.JPG");
    // Without a dot the extension offset is that of the terminator: 14 + 4 = 18.
    QTest::newRow("no extension") << QStringLiteral("/srv/pictures/card") << 14 << 18
                                  << QByteArray("card");
    // Greek letters are two bytes each in the narrow path.
    QTest::newRow("greek") << QStringLiteral("/σπίτι/άσσος.jpg") << 12 << 23
                           << QStringLiteral("άσσος.jpg").toUtf8();
    // 1 + 249 + 4 = 254 bytes, which with the terminator fill the buffer of 255 exactly.
    const QString longest = QLatin1Char('/') + QString(249, QLatin1Char('a')) + QStringLiteral(".jpg");
    QTest::newRow("254 bytes, the longest") << longest << 1 << 251
                                            << QString(longest).remove(0, 1).toUtf8();
}

void tst_opendialog::choiceFillsFileBuffer()
{
    QFETCH(QString, path);
    QFETCH(int, nameOffset);
    QFETCH(int, extensionOffset);
    QFETCH(QByteArray, fileTitle);

    Record record(QStringLiteral("/"));
    QCOMPARE_NE(GetOpenFileNameA(&record.ofn, answering(path)), 0);
    QCOMPARE(record.fileText(), path.toUtf8());
    QCOMPARE(record.file[std::size_t(path.toUtf8().size())], '\0');
    QCOMPARE(int(record.ofn.nFileOffset), nameOffset);
    QCOMPARE(int(record.ofn.nFileExtension), extensionOffset);
    QCOMPARE(QByteArray(record.fileTitle.data()), fileTitle);
    // The rest of the buffer is what the caller put there.
    for (std::size_t i = std::size_t(path.toUtf8().size()) + 1; i + 1 < record.file.size(); ++i)
        QCOMPARE(record.file[i], ' ');
}

void tst_opendialog::noChoiceLeavesBuffersAlone_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<quint32>("structSize");

    QTest::newRow("cancel") << QString() << 76u;
    // 1 + 250 + 4 = 255 bytes: one too many, since the terminator needs a place as well.
    QTest::newRow("255 bytes") << QLatin1Char('/') + QString(250, QLatin1Char('a')) + ".jpg" << 76u;
    // 130 letters but 255 bytes: the buffer counts narrow units.
    QTest::newRow("255 bytes of greek")
        << QLatin1Char('/') + QString(125, QChar(0x3B1)) + QStringLiteral(".jpg") << 76u;
    // The path itself would fit, so the record size is the one reason for the refusal.
    QTest::newRow("wrong record size") << QStringLiteral("/a.jpg") << 88u;
}

void tst_opendialog::noChoiceLeavesBuffersAlone()
{
    QFETCH(QString, answer);
    QFETCH(quint32, structSize);

    Record record(QStringLiteral("/"));
    record.ofn.lStructSize = structSize;
    const std::vector<char> fileBefore = record.file;
    QCOMPARE(GetOpenFileNameA(&record.ofn, answering(answer)), 0);
    // A path that is too long is not cut to fit: the buffer stays as it was, just as after a
    // cancel.
    QVERIFY(record.file == fileBefore);
    QCOMPARE(record.fileTitle[0], '\0');
    QCOMPARE(int(record.ofn.nFileOffset), 0);
}

void tst_opendialog::realDialog_data()
{
    QTest::addColumn<QString>("typed");  // relative to the folder, or a full path
    QTest::addColumn<bool>("chosen");

    QTest::newRow("upper-case JPG by name") << "IMG_0001.JPG" << true;
    QTest::newRow("another extension by full path") << "*/notes.png" << true;
    QTest::newRow("missing file refused") << "nothing.jpg" << false;
    QTest::newRow("Esc") << QString() << false;
}

void tst_opendialog::realDialog()
{
    QFETCH(QString, typed);
    QFETCH(bool, chosen);

    QTemporaryDir dir;
    QVERIFY(writeTestImage(dir.filePath("IMG_0001.JPG"), Qt::red));
    QVERIFY(writeTestImage(dir.filePath("b.jpg"), Qt::green));
    QVERIFY(writeTestImage(dir.filePath("notes.png"), Qt::blue, QSize(8, 8), "PNG"));
    // The folder is made anew in each run and its name is unknown when the rows are built, so a
    // leading "*" stands for it.
    if (typed.startsWith(QLatin1Char('*')))
        typed.replace(0, 1, dir.path());

    QWidget owner;
    owner.show();
    Record record(dir.path(), &owner);
    // A failing QVERIFY inside the driver's callback would merely return from the callback and
    // leave the dialog open. Problems are gathered here and judged once the call has returned.
    QStringList problems;
    const auto expect = [&problems](bool ok, const QString &what) {
        if (!ok)
            problems.append(what);
    };

    // Must exist before GetOpenFileNameA is called, because that call does not return until the
    // dialog has closed; the callback does its work in the meantime.
    FileDialogDriver driver([&](QFileDialog *dialog) {
        expect(dialog->windowTitle() == QStringLiteral("ΑΝΑΖΗΤΗΣΗ ΕΙΚΟΝΑΣ"), "caption");
        expect(dialog->parentWidget() == &owner && dialog->windowModality() == Qt::WindowModal,
               "modal to the owner");
        expect(QDir(dialog->directory()) == QDir(dir.path()), "initial directory");
        // fileTypeCombo and fileNameEdit are the names Qt gives to parts of its own dialog; a
        // native one has no such children.
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        expect(types && types->count() == 1
                   && types->currentText() == QStringLiteral("ΑΡΧΕΙΑ ΕΙΚΟΝΑΣ *.jpg"),
               "the one filter, by its description");
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        expect(name && name->text().isEmpty(), "blank file-name box");

        // The dialog reads the folder in the background, so the names may turn up a little after
        // it opens.
        const bool listed = QTest::qWaitFor([&] {
            const QStringList names = FileDialogDriver::listedNames(dialog);
            return names.contains("IMG_0001.JPG") && names.contains("b.jpg");
        }, 3000);
        const QStringList names = FileDialogDriver::listedNames(dialog);
        expect(listed, "both JPEG files listed, whatever their case: " + names.join(','));
        expect(!names.contains("notes.png"), "other files not listed");

        // A missing name box takes this way out too: the dialog must be closed, or the call would
        // not return.
        if (typed.isEmpty() || !name) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            if (dialog->isVisible()) {
                expect(false, "Esc closes the dialog");
                dialog->reject();
            }
            return;
        }
        name->setText(typed);
        // Must be set up before Open is pressed: the message box runs an event loop of its own,
        // and pressOpen() cannot return until something closes the box.
        if (!chosen) {
            // The dialog warns about the missing file in a message box of its
            // own and stays open.
            QTimer::singleShot(50, dialog, [&problems] {
                // With no box open, the active modal widget is the file dialog itself and the cast
                // gives null.
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!box)
                    problems.append("no warning about the missing file");
                else
                    box->accept();
            });
        }
        FileDialogDriver::pressOpen(dialog);
        // Expected for the missing file. Rejecting the dialog then ends the call with 0, as a
        // cancel does.
        if (dialog->isVisible()) {
            expect(!chosen, "a choice closes the dialog");
            dialog->reject();
        }
    });

    const std::int32_t result = GetOpenFileNameA(&record.ofn, runOpenFileDialog);
    // Comes before the result check, because the notes from inside the dialog tell more than a
    // wrong return value.
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
    QCOMPARE(result != 0, chosen);
    if (chosen) {
        // A bare name is resolved against the initial folder, while a full path must come back as
        // typed.
        const QString expected = QFileInfo(typed).isAbsolute() ? typed : dir.filePath(typed);
        QCOMPARE(QString::fromUtf8(record.fileText()), expected);
    }
}

QTEST_MAIN(tst_opendialog)
#include "tst_opendialog.moc"
