#pragma once

#include "TestSupport.h"

#include "card_table/CardForm.h"
#include "card_table/ImageControl.h"
#include "card_table/IniReadWrite.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <set>

// A picture of one colour, made in memory.
inline Picture solidPicture(const QColor &colour, QSize size = QSize(8, 6))
{
    Picture picture;
    picture.image = QImage(size, QImage::Format_RGB32);
    picture.image.fill(colour);
    return picture;
}

// The colour slot index shows in the tables that give each slot its own.
inline QColor slotHue(int index)
{
    return QColor::fromHsv(index * 18, 255, 230);
}

// Tells apart the views that share one picture object from those that don't.
inline qint64 pictureKey(const ImageControl *control)
{
    return control->picture().image.cacheKey();
}

// Whether the control shows a picture of about that colour (JPEG is lossy).
inline bool shows(const ImageControl *control, const QColor &colour, int tolerance = 12)
{
    const QImage image =
        control->picture().image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return false;
    const QColor seen = image.pixelColor(image.width() / 2, image.height() / 2);
    return qAbs(seen.red() - colour.red()) < tolerance
           && qAbs(seen.green() - colour.green()) < tolerance
           && qAbs(seen.blue() - colour.blue()) < tolerance;
}

// A card table under test: a temporary folder as its start-up directory,
// the test services, a profile the test writes there, and the controls found
// by their object names. start() makes the window and runs Load; the table
// is then driven through its window: its size, Activate, clicks and keys.
class TestTable
{
public:
    QTemporaryDir dir;
    TestServices services;
    std::unique_ptr<CardForm> form;
    // Changes to the services for the next start, after services.make().
    std::function<void(CardFormServices &)> adjustServices;

    TestTable() { services.currentDirectory = dir.path(); }

    QString profilePath() const { return dir.filePath(QStringLiteral("ZELPA.ini")); }
    bool writeProfile(const QByteArray &text) const { return writeFileBytes(profilePath(), text); }
    QByteArray profileBytes() const
    {
        QFile file(profilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString stored(const QString &key, const QString &section = QStringLiteral("FILES")) const
    {
        return ReadProfileValue(section, key, QString(), profilePath());
    }

    // A solid-colour JPEG in the table's folder; its path, or none.
    QString picture(const QString &name, const QColor &colour, QSize size = QSize(84, 60)) const
    {
        const QString path = dir.filePath(name);
        return writeTestImage(path, colour, size) ? path : QString();
    }

    // The next Open-file dialog answers path; a null path cancels.
    void answer(const QString &path)
    {
        services.answerDialog = [path](const OpenFileRequest &) -> std::optional<QString> {
            if (path.isNull())
                return std::nullopt;
            return path;
        };
    }

    // A new window on the folder, not yet loaded.
    CardForm &make()
    {
        CardFormServices s = services.make();
        if (adjustServices)
            adjustServices(s);
        form.reset();
        form = std::make_unique<CardForm>(std::move(s));
        return *form;
    }

    // A new window on the folder as it is now, loaded.
    CardForm &start()
    {
        make().Load();
        return *form;
    }

    // Each slot a colour of its own (slotHue), but the empty ones.
    void fillSlots(const std::set<int> &empty = {})
    {
        for (int i = 0; i < CardForm::SlotCount; ++i)
            slot(i)->setPicture(empty.count(i) ? Picture() : solidPicture(slotHue(i)));
    }

    // The slot whose very picture the control shows (the first empty one for
    // no picture), or -1.
    int slotShownBy(const ImageControl *view) const
    {
        for (int i = 0; i < CardForm::SlotCount; ++i) {
            if (pictureKey(slot(i)) == pictureKey(view))
                return i;
        }
        return -1;
    }

    // The window at inner size pixels, measured as its activation measures it.
    void measure(QSize pixels)
    {
        form->resize(pixels);
        form->Activate();
    }

    // "ΟΛΕΣ ΟΙ ΚΑΡΤΕΣ" on a window of inner size pixels.
    void showGrid(QSize pixels)
    {
        form->resize(pixels);
        click("Command1");
    }

    template<typename T = QWidget>
    T *control(const QString &name) const
    {
        T *found = form->findChild<T *>(name);
        if (!found)
            qFatal("no control named %s", qPrintable(name));
        return found;
    }
    ImageControl *slot(int index) const { return control<ImageControl>(CardForm::slotObjectName(index)); }
    QList<ImageControl *> slotControls() const
    {
        QList<ImageControl *> all;
        for (int i = 0; i < CardForm::SlotCount; ++i)
            all.append(slot(i));
        return all;
    }
    ImageControl *bigCard() const { return control<ImageControl>(QStringLiteral("BIGcard")); }
    ImageControl *zoomImage() const { return control<ImageControl>(QStringLiteral("V_Image")); }
    QGroupBox *zoomFrame() const { return control<QGroupBox>(QStringLiteral("Frame")); }
    QPushButton *button(const QString &name) const { return control<QPushButton>(name); }
    QString counter() const { return control<QLabel>(QStringLiteral("card_val"))->text(); }
    const Module2 &state() const { return form->state(); }

    void click(const QString &buttonName) const { button(buttonName)->click(); }
    // "ΠΡΟΣΘΗΚΗ ΕΙΚΟΝΩΝ" down or up, as a press of it leaves it.
    void setPictureMode(bool down) const
    {
        if (button(QStringLiteral("PIC_ADD"))->isChecked() != down)
            click(QStringLiteral("PIC_ADD"));
    }
    void clickSlot(int index) const { QTest::mouseClick(slot(index), Qt::LeftButton); }
    // The second press of a double-click only; the first click's events are
    // the test's to send when they matter.
    void doubleClickSlot(int index) const { QTest::mouseDClick(slot(index), Qt::LeftButton); }

    int shownSlots() const
    {
        int n = 0;
        for (const ImageControl *s : slotControls())
            n += s->isHidden() ? 0 : 1;
        return n;
    }
};
