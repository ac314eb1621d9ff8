/*
 * Drives the click on a card slot that assigns a picture: in picture mode it opens the file
 * dialog, shows the chosen picture in the slot and writes the path under the slot's key in
 * ZELPA.ini. The dialog is replaced by a prepared answer and its requests are recorded, except in
 * the last test, which works the real one. Results are read from the slot, the profile and the
 * count of beeps. Calling start() again on a table acts as a restart in the same folder and so
 * shows what was really stored. Slots count from 0 and keys from 1: slot 3 is CARD4.
 */
#include "FileDialogDriver.h"
#include "TestTable.h"
#include "Unprivileged.h"

#include "card_table/ImageControl.h"
#include "card_table/IniReadWrite.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString Section = QStringLiteral("FILES");

// A table started in a folder of its own, showing the grid, with
// "ΠΡΟΣΘΗΚΗ ΕΙΚΟΝΩΝ" down.
struct AssignTable : TestTable
{
    // Read when the services are adjusted, so a change takes effect with the next start().
    bool realDialog = false;  // the program's own dialog instead of answers

    // A null profile leaves the folder without a ZELPA.ini, while an empty but non-null one would
    // write an empty file.
    explicit AssignTable(const QByteArray &profile = QByteArray())
    {
        if (!profile.isNull())
            writeProfile(profile);
        // Must be in place before start() builds the form. It captures this, so a table must not
        // be copied or moved.
        adjustServices = [this](CardFormServices &s) {
            if (realDialog)
                s.openFileDialog = systemServices().openFileDialog;
        };
        start();
    }

    // Also serves as the restart: the new form reads whatever profile the earlier one left. The
    // grid is shown and picture mode put down after the base start, since both act on the form.
    void start()
    {
        TestTable::start();
        showGrid(QSize(1920, 1017));
        setPictureMode(true);
    }
};

// A path of exactly length bytes to a new JPEG in base: a long folder name,
// then the file.
QString pathOfLength(const QString &base, int length, const QColor &colour)
{
    const QString name = QStringLiteral("p.jpg");
    // Two slashes and the file name are taken off. With a base of 20 characters and a length of
    // 254 the folder gets 254 - 20 - 2 - 5 = 227 letters. Characters equal bytes only if base is
    // plain ASCII, so the caller checks the byte count again.
    const int folderLength = length - int(base.size()) - 2 - int(name.size());
    // 255 bytes is the usual limit for one name in a file system. A base that is too long or too
    // short for this gives an empty string.
    if (folderLength < 1 || folderLength > 255)
        return QString();
    const QString folder = base + QLatin1Char('/') + QString(folderLength, QLatin1Char('d'));
    if (!QDir().mkpath(folder))
        return QString();
    const QString path = folder + QLatin1Char('/') + name;
    return writeTestImage(path, colour) ? path : QString();
}

} // namespace

class tst_assignment : public QObject
{
    Q_OBJECT

private slots:
    void pictureModeOffOpensNoDialog();
    void cancelChangesNothing();
    void choiceShowsAndStores_data();
    void choiceShowsAndStores();
    void secondChoiceReplaces();
    void doubleClickOpensDialogInPictureMode();
    void releaseOutsideIsNoClick_data();
    void releaseOutsideIsNoClick();
    void dialogAskedTheSameEveryTime();
    void pathLength_data();
    void pathLength();
    void fileWithoutPictureRefused_data();
    void fileWithoutPictureRefused();
    void failedWriteBeeps_data();
    void failedWriteBeeps();
    void writeGoesToStartDir();
    void realDialogAssignsAndRestartShows();
};

void tst_assignment::pictureModeOffOpensNoDialog()
{
    AssignTable table;
    table.setPictureMode(false);
    // An answer is ready all the same: if a dialog did open, red would appear in a slot and in the
    // profile.
    table.answer(table.picture("red.jpg", Qt::red));

    table.clickSlot(3);
    table.clickSlot(4);

    QVERIFY(table.services.dialogs.isEmpty());
    QVERIFY(table.slot(3)->picture().isNull());
    QVERIFY(table.slot(4)->picture().isNull());
    QVERIFY(!QFile::exists(table.profilePath()));
}

void tst_assignment::cancelChangesNothing()
{
    AssignTable table;
    const QString old = table.picture("old.jpg", Qt::green);
    const QByteArray profile = "[FILES]\r\nCARD4=" + old.toUtf8() + "\r\n";
    {
        // The inner block closes the file before start() reads it; otherwise the text could still
        // sit in the buffer.
        QFile file(table.profilePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(profile);
    }
    table.start();
    table.setPictureMode(true);
    QVERIFY(shows(table.slot(3), Qt::green));
    const qint64 before = pictureKey(table.slot(3));

    // A null path stands for a dialog that was cancelled.
    table.answer(QString());
    table.clickSlot(3);

    QCOMPARE(table.services.dialogs.size(), 1);
    QCOMPARE(pictureKey(table.slot(3)), before);
    QCOMPARE(table.profileBytes(), profile);
    QVERIFY(table.state().PickedPath.isEmpty());
    QCOMPARE(table.services.beeps, 0);

    // No choice leaves PickedPath as it was, whatever it held.
    Module2 state = table.state();
    // Works on a copy and calls pickPictureFile directly. After a click PickedPath is empty in
    // either case, so only a preset value can tell "left alone" from "cleared".
    state.PickedPath = QStringLiteral("kept");
    SelectFile selectFile;
    pickPictureFile(selectFile, state, table.form.get(), table.services.make().openFileDialog);
    QCOMPARE(table.services.dialogs.size(), 2);
    QCOMPARE(state.PickedPath, QStringLiteral("kept"));
}

void tst_assignment::choiceShowsAndStores_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("key");

    // The rows take the first key, the first with two digits and the last, which would expose an
    // index that is off by one.
    QTest::newRow("slot 0") << 0 << "CARD1";
    QTest::newRow("slot 9") << 9 << "CARD10";
    QTest::newRow("slot 19") << 19 << "CARD20";
}

void tst_assignment::choiceShowsAndStores()
{
    QFETCH(int, slot);
    QFETCH(QString, key);

    // CARD2 and the CARD1 of another section are there to be left alone by the write. The loop
    // below expects slot 1 to be empty, so the path under CARD2 must not lead to a picture.
    AssignTable table("[FILES]\nCARD2=/pictures/two.jpg\n[OTHER]\nCARD1=kept\n");
    // One deal takes the deck out of its initial state; a reset during the assignment would then
    // show in the comparisons below.
    table.click("Command2");  // a deal, then the grid again
    table.click("Command1");
    // The large view and the zoom view hold the slot's earlier picture.
    Picture earlier;
    earlier.image = QImage(8, 6, QImage::Format_RGB32);
    earlier.image.fill(Qt::yellow);
    table.slot(slot)->setPicture(earlier);
    table.bigCard()->setPicture(table.slot(slot)->picture());
    table.zoomImage()->setPicture(table.slot(slot)->picture());
    // auto makes copies here, so these values don't follow the table's state when it changes.
    const auto deck = table.state().DeckOrder;
    const auto deckLast = table.state().DeckLast;
    const QString counter = table.counter();
    const qint64 bigBefore = pictureKey(table.bigCard());
    const qint64 zoomBefore = pictureKey(table.zoomImage());

    const QString chosen = table.picture("photo.jpg", Qt::red);
    table.answer(chosen);
    table.clickSlot(slot);

    QCOMPARE(table.services.dialogs.size(), 1);
    QVERIFY(shows(table.slot(slot), Qt::red));
    QCOMPARE(table.stored(key), chosen);
    QCOMPARE(table.stored("CARD2"), QStringLiteral("/pictures/two.jpg"));
    QCOMPARE(table.stored("CARD1", "OTHER"), QStringLiteral("kept"));
    QVERIFY(table.state().PickedPath.isEmpty());
    QVERIFY(table.button("PIC_ADD")->isChecked());
    QCOMPARE(table.services.beeps, 0);
    for (int i = 0; i < CardForm::SlotCount; ++i)
        QVERIFY(i == slot || table.slot(i)->picture().isNull());

    QCOMPARE(pictureKey(table.bigCard()), bigBefore);
    QCOMPARE(pictureKey(table.zoomImage()), zoomBefore);
    QVERIFY(table.state().DeckOrder == deck);
    QCOMPARE(table.state().DeckLast, deckLast);
    QCOMPARE(table.counter(), counter);
}

void tst_assignment::secondChoiceReplaces()
{
    AssignTable table;
    const QString first = table.picture("first.jpg", Qt::red);
    const QString second = table.picture("second.jpg", Qt::blue);

    table.answer(first);
    table.clickSlot(5);
    QVERIFY(shows(table.slot(5), Qt::red));
    QCOMPARE(table.stored("CARD6"), first);

    // Picture mode stays on: the next click asks again and replaces both.
    table.answer(second);
    table.clickSlot(5);
    QCOMPARE(table.services.dialogs.size(), 2);
    QVERIFY(shows(table.slot(5), Qt::blue));
    QCOMPARE(table.stored("CARD6"), second);
    // The entry is overwritten in place: a second line with the same key would make the count 2.
    QCOMPARE(table.profileBytes().count("CARD6"), 1);

    // Another slot is asked for just the same.
    table.clickSlot(12);
    QCOMPARE(table.services.dialogs.size(), 3);
    QVERIFY(shows(table.slot(12), Qt::blue));
    QCOMPARE(table.stored("CARD13"), second);
}

void tst_assignment::doubleClickOpensDialogInPictureMode()
{
    AssignTable table;
    table.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(table.form.get()));
    const QString chosen = table.picture("photo.jpg", Qt::red);
    table.answer(chosen);

    // The window system's double-click: press, release, then the second
    // press as a double-click, and its release.
    ImageControl *slot = table.slot(7);
    QTest::mousePress(slot, Qt::LeftButton);
    QTest::mouseRelease(slot, Qt::LeftButton);
    // The whole sequence may open one dialog. If both the first click and the double-click opened
    // one, the count would be 2.
    QTest::mouseDClick(slot, Qt::LeftButton);
    QTest::mouseRelease(slot, Qt::LeftButton);

    QCOMPARE(table.services.dialogs.size(), 1);
    QVERIFY(shows(slot, Qt::red));
    QCOMPARE(table.stored("CARD8"), chosen);
    // In picture mode the double-click must not bring up the zoom view as well.
    QVERIFY(table.zoomFrame()->isHidden());
}

void tst_assignment::releaseOutsideIsNoClick_data()
{
    QTest::addColumn<QPoint>("release");  // from the slot's centre
    QTest::addColumn<bool>("click");
    QTest::newRow("inside") << QPoint(10, 5) << true;
    // These offsets have to exceed half the slot's size at the 1920 pixel wide table; with larger
    // slots the points would fall inside.
    QTest::newRow("beyond the right edge") << QPoint(400, 0) << false;
    QTest::newRow("above the top") << QPoint(0, -200) << false;
}

void tst_assignment::releaseOutsideIsNoClick()
{
    QFETCH(QPoint, release);
    QFETCH(bool, click);
    AssignTable table;
    const QString chosen = table.picture("photo.jpg", Qt::red);
    table.answer(chosen);

    // The mouse pressed on the slot is held while it moves, so the slot
    // sees the release wherever it happens.
    ImageControl *slot = table.slot(8);
    const QPoint centre = slot->rect().center();
    QTest::mousePress(slot, Qt::LeftButton, {}, centre);
    QTest::mouseRelease(slot, Qt::LeftButton, {}, centre + release);

    // The row for a release inside guards the other two: without it they would also pass if this
    // way of clicking never worked.
    QCOMPARE(table.services.dialogs.size(), click ? 1 : 0);
    QCOMPARE(shows(slot, Qt::red), click);
    QCOMPARE(table.stored("CARD9"), click ? chosen : QString());
}

void tst_assignment::dialogAskedTheSameEveryTime()
{
    AssignTable table;
    QTemporaryDir elsewhere;
    const QString away = elsewhere.filePath("away.jpg");
    QVERIFY(writeTestImage(away, Qt::red));
    table.answer(away);

    // The first choice lies in another folder. The second request then shows whether any of that
    // was remembered, because the loop holds both requests to the same values.
    table.clickSlot(0);
    table.clickSlot(1);

    QCOMPARE(table.services.dialogs.size(), 2);
    const QList<OpenFileFilter> filters{{QStringLiteral("ΑΡΧΕΙΑ ΕΙΚΟΝΑΣ *.jpg"), {"*.jpg"}}};
    for (const OpenFileRequest &request : table.services.dialogs) {
        QCOMPARE(request.owner, table.form.get());
        QCOMPARE(request.title, QStringLiteral("ΑΝΑΖΗΤΗΣΗ ΕΙΚΟΝΑΣ"));
        QCOMPARE(request.filters, filters);
        QCOMPARE(request.filterIndex, 0);
        // The last choice's folder and name are not handed on.
        QCOMPARE(request.initialDir, table.dir.path());
        QVERIFY(request.proposedName.isEmpty());
        QCOMPARE(request.flags, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
    }
    QCOMPARE(table.form->selectFile().DialogDir, table.dir.path());
}

void tst_assignment::pathLength_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("taken");

    // The limit counts UTF-8 bytes, and these two rows sit on either side of it.
    QTest::newRow("254 bytes, the longest") << 254 << true;
    QTest::newRow("255 bytes") << 255 << false;
}

void tst_assignment::pathLength()
{
    QFETCH(int, length);
    QFETCH(bool, taken);

    AssignTable table;
    const QString path = pathOfLength(table.dir.path(), length, Qt::red);
    // Also stops the test when pathOfLength could not make the path, as an empty string has 0
    // bytes.
    QCOMPARE(path.toUtf8().size(), length);
    table.answer(path);
    table.clickSlot(2);

    QCOMPARE(table.services.dialogs.size(), 1);
    QCOMPARE(shows(table.slot(2), Qt::red), taken);
    QCOMPARE(table.stored("CARD3"), taken ? path : QString());
    QVERIFY(table.state().PickedPath.isEmpty());
    // A path that is too long is dropped silently, unlike a file without a picture, which beeps
    // once.
    QCOMPARE(table.services.beeps, 0);

    // The stored path reads back whole at the next start.
    table.start();
    QCOMPARE(shows(table.slot(2), Qt::red), taken);
}

void tst_assignment::fileWithoutPictureRefused_data()
{
    QTest::addColumn<QByteArray>("content");  // null: no file at the path

    QTest::newRow("text named .jpg") << QByteArray("not a picture\n");
    // Empty but not null, so a file of 0 bytes is created; the last row's null array creates none.
    QTest::newRow("empty file") << QByteArray("");
    // The length is given because the text contains a zero byte, at which the constructor would
    // otherwise stop.
    QTest::newRow("truncated JPEG") << QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF", 10);
    QTest::newRow("path names no file") << QByteArray();
}

void tst_assignment::fileWithoutPictureRefused()
{
    QFETCH(QByteArray, content);

    AssignTable table;
    const QString old = table.picture("old.jpg", Qt::green);
    // A good picture is assigned first, so the refusal has both a shown picture and a stored entry
    // that it must leave as they were.
    table.answer(old);
    table.clickSlot(10);
    const QByteArray profile = table.profileBytes();
    const qint64 before = pictureKey(table.slot(10));
    QVERIFY(profile.contains("CARD11="));

    const QString bad = table.dir.filePath("bad.jpg");
    if (!content.isNull()) {
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    table.answer(bad);
    table.clickSlot(10);

    QCOMPARE(pictureKey(table.slot(10)), before);
    QCOMPARE(table.profileBytes(), profile);
    QVERIFY(table.state().PickedPath.isEmpty());
    // Exactly one beep, so the earlier successful choice made no sound either.
    QCOMPARE(table.services.beeps, 1);

    // The next click goes on as usual.
    const QString good = table.picture("good.jpg", Qt::blue);
    table.answer(good);
    table.clickSlot(10);
    QVERIFY(shows(table.slot(10), Qt::blue));
    QCOMPARE(table.stored("CARD11"), good);
}

namespace {
// Ways in which ZELPA.ini cannot be written.
enum class Unwritable { NameTakenByFolder, ReadOnlyFile, ReadOnlyFolder };
} // namespace
// Needed for the enum to be a column type; it has to stand at global scope.
Q_DECLARE_METATYPE(Unwritable)

void tst_assignment::failedWriteBeeps_data()
{
    QTest::addColumn<Unwritable>("cause");

    QTest::newRow("ZELPA.ini is a folder") << Unwritable::NameTakenByFolder;
    QTest::newRow("ZELPA.ini is read-only") << Unwritable::ReadOnlyFile;
    QTest::newRow("no ZELPA.ini in a read-only folder") << Unwritable::ReadOnlyFolder;
}

void tst_assignment::failedWriteBeeps()
{
    QFETCH(Unwritable, cause);
    // The superuser can write in spite of permission bits, so the two read-only causes need an
    // ordinary user. A folder in the file's place stops every user.
    if (cause != Unwritable::NameTakenByFolder)
        ZELPA_RUN_UNPRIVILEGED();

    const QByteArray profile = "[FILES]\n";
    // Only the read-only file exists beforehand. In the other cases the name must still be free,
    // for mkdir to take it or for the write to try to create it.
    AssignTable table(cause == Unwritable::ReadOnlyFile ? profile : QByteArray());
    // The picture is written while the folder still allows it. The table has also started by then,
    // so the obstacle meets nothing but the click.
    const QString chosen = table.picture("chosen.jpg", Qt::red);
    table.answer(chosen);
    const QFile::Permissions folderPermissions = QFile::permissions(table.dir.path());
    switch (cause) {
    case Unwritable::NameTakenByFolder:
        QVERIFY(QDir().mkdir(table.profilePath()));
        break;
    case Unwritable::ReadOnlyFile:
        QVERIFY(QFile::setPermissions(table.profilePath(), QFile::ReadOwner));
        break;
    case Unwritable::ReadOnlyFolder:
        // Read and execute still let the chosen picture be opened, but no file can be created in
        // the folder.
        QVERIFY(QFile::setPermissions(table.dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        break;
    }

    table.clickSlot(6);
    // Restored before the first check, because a failing QVERIFY returns at once and would leave a
    // folder whose contents can't be removed.
    QFile::setPermissions(table.dir.path(), folderPermissions);

    // The picture stays for this run, and the one beep says it wasn't kept.
    QVERIFY(shows(table.slot(6), Qt::red));
    QCOMPARE(table.services.beeps, 1);
    QVERIFY(table.state().PickedPath.isEmpty());
    QCOMPARE(table.stored("CARD7"), QString());
    if (cause == Unwritable::ReadOnlyFile)
        QCOMPARE(table.profileBytes(), profile);
    if (cause == Unwritable::ReadOnlyFolder)
        QVERIFY(!QFile::exists(table.profilePath()));
}

void tst_assignment::writeGoesToStartDir()
{
    AssignTable table;
    QTemporaryDir elsewhere;
    const QString away = elsewhere.filePath("away.jpg");
    QVERIFY(writeTestImage(away, Qt::red));
    const QString cwd = QDir::currentPath();
    // The dialog leaves the current directory where the file was chosen.
    table.services.answerDialog = [&](const OpenFileRequest &) -> std::optional<QString> {
        QDir::setCurrent(elsewhere.path());
        return away;
    };

    table.clickSlot(4);
    // The second click starts with the current directory already elsewhere, so both its request
    // and its write are tested in that state.
    table.clickSlot(4);
    const QString afterwards = QDir::currentPath();
    // Put back before the checks, so that a failure can't leave later tests in a temporary folder
    // that is about to be deleted.
    QDir::setCurrent(cwd);

    // Confirms that the directory really did change; without that the checks below would prove
    // nothing.
    QCOMPARE(QDir(afterwards), QDir(elsewhere.path()));
    QCOMPARE(table.stored("CARD5"), away);
    QVERIFY(!QFile::exists(elsewhere.filePath("ZELPA.ini")));
    QCOMPARE(table.services.dialogs.at(1).initialDir, table.dir.path());
}

void tst_assignment::realDialogAssignsAndRestartShows()
{
    AssignTable table;
    table.realDialog = true;
    // The first start took the prepared answers, so the table is started again to pick up the
    // system's dialog.
    table.start();
    table.setPictureMode(true);
    table.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(table.form.get()));
    // The capital extension shows that the *.jpg filter ignores case.
    const QString photo = table.picture("IMG_0001.JPG", Qt::red);
    QVERIFY(writeTestImage(table.dir.filePath("notes.png"), Qt::blue, QSize(8, 8), "PNG"));

    // Faults are collected and checked after the click. A failing QVERIFY inside the driver would
    // merely leave the lambda, with the modal dialog still open.
    QStringList problems;
    FileDialogDriver driver([&](QFileDialog *dialog) {
        if (dialog->windowTitle() != QStringLiteral("ΑΝΑΖΗΤΗΣΗ ΕΙΚΟΝΑΣ"))
            problems.append("caption " + dialog->windowTitle());
        if (dialog->parentWidget() != table.form.get())
            problems.append("not owned by the table");
        if (QDir(dialog->directory()) != QDir(table.dir.path()))
            problems.append("starts in " + dialog->directory().path());
        // The dialog fills its list in the background, so the name may take a moment to appear.
        // Looking for notes.png makes sense only after this wait.
        if (!QTest::qWaitFor([&] {
                return FileDialogDriver::listedNames(dialog).contains("IMG_0001.JPG");
            }, 3000))
            problems.append("IMG_0001.JPG not listed under *.jpg");
        if (FileDialogDriver::listedNames(dialog).contains("notes.png"))
            problems.append("notes.png listed");
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // Without the box no name can be typed, and the dialog is rejected so that clickSlot can
        // return.
        if (!name || !name->text().isEmpty()) {
            problems.append("no blank file-name box");
            dialog->reject();
            return;
        }
        QTest::keyClicks(name, QStringLiteral("IMG_0001.JPG"));
        FileDialogDriver::pressOpen(dialog);
        // A dialog that stayed open would hold up the test for good, so it is noted and closed.
        if (dialog->isVisible()) {
            problems.append("the choice didn't close the dialog");
            dialog->reject();
        }
    });
    table.clickSlot(0);

    QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
    QVERIFY(shows(table.slot(0), Qt::red));
    // Canonical paths are compared because the dialog may spell the folder differently, for
    // example where a symbolic link leads to it.
    QCOMPARE(QFileInfo(table.stored("CARD1")).canonicalFilePath(),
             QFileInfo(photo).canonicalFilePath());
    QVERIFY(table.state().PickedPath.isEmpty());

    // The next start in the same folder shows the stored picture again.
    table.realDialog = false;
    table.start();
    QVERIFY(shows(table.slot(0), Qt::red));
}

QTEST_MAIN(tst_assignment)
#include "tst_assignment.moc"
