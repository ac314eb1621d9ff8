// The card table's benchmark: start-up, memory and the three clicks that
// repaint most, on twenty camera photos, against floors measured in the same
// run. It prints what it measures and never fails on time.

#include "bench/PhotoSet.h"

#include "SystemServices.h"
#include "card_table/CardForm.h"
#include "card_table/ImageControl.h"
#include "platform/ImageDecoding.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QWindow>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

// The table's controls, by the object names they are found by.
template<typename T = QWidget>
T *control(const CardForm &form, const QString &name)
{
    // The name must match the object name and T the control's class, or the search gives null.
    return form.findChild<T *>(name);
}

ImageControl *slotControl(const CardForm &form, int index)
{
    return control<ImageControl>(form, CardForm::slotObjectName(index));
}

// In index order, so position i in the list is slot i.
QList<ImageControl *> slotControlsOf(const CardForm &form)
{
    QList<ImageControl *> all;
    for (int i = 0; i < CardForm::SlotCount; ++i)
        all.append(slotControl(form, i));
    return all;
}

// Loops that run to Runs inclusive make eight passes and drop the first as a warm-up. An odd count
// makes the median one of the measured values.
constexpr int Runs = 7;
constexpr int MemoryRuns = 3;
constexpr QSize ScreenSize(1920, 1080);

// The budgets are also spelled out as text in the rows that main builds, so a change here needs
// the same change there.
constexpr double StartupBudgetRatio = 1.3;
constexpr double MemoryBudgetMB = 200.0;
constexpr double ClickBudgetMs = 16.0;
constexpr double PaintBudgetMs = 16.0;
constexpr double ProgressiveBudgetRatio = 3.0;
constexpr double ProgressiveMemoryBudgetMB = 500.0;

const char *const ChildFlag = "--child";

// Works on its own copy, since sorting would disturb the caller's order. 3, 1, 2 gives 2, and 4,
// 1, 3, 2 gives 2.5; an empty list gives 0.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Read in nanoseconds, because a warm repaint can take a fraction of a millisecond.
double milliseconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The process's peak resident set, in bytes.
double peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    const QStringList lines = QString::fromLatin1(status.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // The kernel keeps this high-water mark in kB: "VmHWM: 123456 kB" becomes 123456 x 1024 =
        // 126418944 bytes. It never falls while the process runs, which is why each memory figure
        // gets a process of its own.
        if (line.startsWith(QLatin1String("VmHWM:")))
            return line.mid(6).trimmed().split(QLatin1Char(' ')).value(0).toDouble() * 1024;
    }
    return 0;
}

// An offscreen screen of the given size without window frames, so the
// maximized window's inner area is the whole screen.
QString writeScreenConfig(const QString &folder, QSize size, qreal dpr)
{
    const QString path = QDir(folder).filePath(QStringLiteral("screen.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return {};
    // The stream is a temporary, so it flushes into the file at the end of this statement, before
    // the file closes.
    QTextStream(&file) << "{ \"windowFrameMargins\": false, \"screens\": [ { \"name\": \"bench\", "
                       << "\"x\": 0, \"y\": 0, \"width\": " << size.width()
                       << ", \"height\": " << size.height()
                       << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": " << dpr
                       << " } ] }\n";
    return path;
}

// Keys count from 1 while the list counts from 0: paths[0] becomes CARD1 and paths[19] becomes
// CARD20. decodesOf relies on this order when it pairs slot i with paths[i].
bool writeProfile(const QString &startDir, const QStringList &paths)
{
    QFile file(QDir(startDir).filePath(QStringLiteral("ZELPA.ini")));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text("[FILES]\n");
    for (int i = 0; i < paths.size(); ++i)
        text += "CARD" + QByteArray::number(i + 1) + "=" + paths[i].toUtf8() + "\n";
    // Comparing with the full length makes a short write count as a failure.
    return file.write(text) == text.size();
}

// The program's own services, started in startDir, with no splash.
CardFormServices benchServices(const QString &startDir)
{
    // Whatever isn't replaced below stays real, above all the picture loader, whose work is being
    // timed. The end of the program becomes a no-op, so a form can't stop the benchmark.
    CardFormServices services = systemServices();
    services.currentDirectory = [startDir] { return startDir; };
    services.showSplash = [] {};
    services.beep = [] {};
    services.endProgram = [] {};
    return services;
}

// What a picture of the table takes: the file and the size the loader gave.
struct Decode
{
    QString path;
    // Measured on the loaded picture, so a photo turned by its orientation has its upright width
    // and height here.
    QSize shown;
};

// The floor of the start-up: each file decoded by QImageReader straight to
// the size the loader gave it, one task per file on all cores, nothing else.
std::vector<QImage> floorDecode(const std::vector<Decode> &decodes)
{
    // All tasks are started before the first result is awaited; waiting inside the first loop
    // would decode one file after another. Results are collected in the order of decodes,
    // whichever task ends first.
    std::vector<QFuture<QImage>> futures;
    for (const Decode &d : decodes) {
        futures.push_back(QtConcurrent::run([d] {
            QImageReader reader(d.path);
            reader.setAutoTransform(true);
            // The reader scales before it turns the picture, so a quarter turn needs the size with
            // its sides swapped: a photo shown as 200 x 300 is scaled to 300 x 200 and then
            // turned. The flag tested is also part of the 270-degree turn.
            const bool quarter = reader.transformation() & QImageIOHandler::TransformationRotate90;
            const QSize stored = quarter ? d.shown.transposed() : d.shown;
            if (stored != reader.size())
                reader.setScaledSize(stored);
            return reader.read();
        }));
    }
    std::vector<QImage> images;
    for (auto &f : futures)
        images.push_back(f.result());
    return images;
}

// Until every slot holds the picture it is to have.
void waitForPictures(const CardForm &form)
{
    // Called for the wait alone; the picture it returns is not used here.
    for (const ImageControl *slot : slotControlsOf(form))
        slot->picture();
}

// Counts the paints of each control, to tell a finished paint from one that
// left a slot out.
class PaintCounter : public QObject
{
public:
    // clickToPaint empties this before each click, so the counts belong to one click only.
    std::map<const QObject *, int> paints;

    // A filter sees the event before the control does, so the count rises just before the
    // painting. Returning false lets the event go on to the control; true would swallow the paint.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints[watched];
        return false;
    }
    void watch(QWidget *w) { w->installEventFilter(this); }
    bool allPainted(const std::vector<QWidget *> &controls) const
    {
        return std::all_of(controls.begin(), controls.end(), [this](QWidget *w) {
            const auto it = paints.find(w);
            return it != paints.end() && it->second > 0;
        });
    }
};

// Being exposed matters as well as the size, since a window that isn't exposed gets no paints to
// time. After five seconds the wait ends without an error, so a platform that never reports the
// size can't hang the run.
void waitForMaximized(CardForm &form)
{
    const QSize screen = form.screen()->availableGeometry().size();
    QElapsedTimer timer;
    timer.start();
    while ((form.size() != screen || !form.windowHandle() || !form.windowHandle()->isExposed())
           && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Clears what the resize left queued, so it isn't charged to the first measurement.
    QCoreApplication::processEvents();
}

// Sends the double-click event alone, without the presses and releases that a mouse would make
// first. sendEvent returns after the control has handled it, so the handler's time falls within
// the measurement.
void doubleClick(QWidget *control)
{
    const QPointF at = QRectF(control->rect()).center();
    QMouseEvent event(QEvent::MouseButtonDblClick, at, control->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(control, &event);
}

// Runs the event loop until every one of controls has painted.
bool paintsUntil(const PaintCounter &counter, const std::vector<QWidget *> &controls)
{
    // The limit turns a control that never paints into a false result instead of an endless loop.
    // Events are polled without sleeping, so no wake-up delay is added to the time.
    QElapsedTimer timer;
    timer.start();
    while (!counter.allPainted(controls) && timer.elapsed() < 5000)
        QCoreApplication::processEvents();
    return counter.allPainted(controls);
}

// From the click to the finished paint of controls, which the click shows:
// the click's handler and the paint that the event loop then runs.
double clickToPaint(PaintCounter &counter, const std::vector<QWidget *> &controls,
                    const std::function<void()> &click, bool &complete)
{
    // Paints still waiting from earlier steps run now, before the counts are cleared; otherwise
    // one of them could pass for the paint that the click causes.
    QCoreApplication::processEvents();
    counter.paints.clear();
    const double ms = milliseconds([&] {
        click();
        // The wait stands first in the condition so that it runs even when an earlier click has
        // failed. The flag can only go from true to false, so one flag can serve a whole series of
        // clicks.
        complete = paintsUntil(counter, controls) && complete;
    });
    QCoreApplication::processEvents();
    return ms;
}

// The window shown at the screen's size and the three clicks, one after
// another on a fresh table, as a user makes them first after start-up. Each
// floor is the same controls painted again, every cache warm.
struct ClickTimes
{
    double grid = 0, gridFloor = 0;
    double zoom = 0, zoomFloor = 0;
    double deal = 0, dealFloor = 0;
    bool complete = true;  // every control that should paint did
};

ClickTimes timeClicks(const QString &startDir)
{
    CardForm form(benchServices(startDir));
    form.Load();
    form.showMaximized();
    waitForMaximized(form);
    // Without this wait, the first click's time could include decoding.
    waitForPictures(form);  // the clicks are timed once the pictures are ready

    PaintCounter counter;
    std::vector<QWidget *> slotControls;
    for (auto *slot : slotControlsOf(form)) {
        counter.watch(slot);
        slotControls.push_back(slot);
    }
    counter.watch(control<ImageControl>(form, "V_Image"));
    counter.watch(control<ImageControl>(form, "BIGcard"));
    // The list is copied into the returned callable, which runs after the argument it came from
    // may be gone. update only queues a paint; the event loop in paintsUntil then carries it out.
    const auto again = [](const std::vector<QWidget *> &controls) {
        return [controls] {
            for (QWidget *control : controls)
                control->update();
        };
    };

    ClickTimes t;
    bool &done = t.complete;
    // The order is part of the measurement: the grid is shown first, then one of its slots is
    // double-clicked, then the deal is made. Each floor follows its own click directly, while the
    // same controls are still showing.
    t.grid = clickToPaint(counter, slotControls, [&] { control<QPushButton>(form, "Command1")->click(); }, done);
    t.gridFloor = clickToPaint(counter, slotControls, again(slotControls), done);
    t.zoom = clickToPaint(counter, {control<ImageControl>(form, "V_Image")}, [&] { doubleClick(slotControl(form, 7)); }, done);
    t.zoomFloor = clickToPaint(counter, {control<ImageControl>(form, "V_Image")}, again({control<ImageControl>(form, "V_Image")}), done);
    // Clicked outside the clock, so its work doesn't count towards the deal.
    control<QPushButton>(form, "Command3")->click();
    t.deal = clickToPaint(counter, {control<ImageControl>(form, "BIGcard")}, [&] { control<QPushButton>(form, "Command2")->click(); }, done);
    t.dealFloor = clickToPaint(counter, {control<ImageControl>(form, "BIGcard")}, again({control<ImageControl>(form, "BIGcard")}), done);
    return t;
}

// Stops at the shorter of slots and paths, so neither is read past its end. Asking for the
// picture's size needs the picture loaded.
std::vector<Decode> decodesOf(const CardForm &form, const QStringList &paths)
{
    std::vector<Decode> decodes;
    for (int i = 0; i < CardForm::SlotCount && i < paths.size(); ++i)
        decodes.push_back({paths[i], slotControl(form, i)->picture().image.size()});
    return decodes;
}

bool writeDecodes(const QString &path, const std::vector<Decode> &decodes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    // The path comes last because it may contain spaces, as in "600 400 /tmp/my
    // photos/photo-01.jpg"; the two numbers before it can't.
    for (const Decode &d : decodes)
        out << d.shown.width() << ' ' << d.shown.height() << ' ' << d.path << '\n';
    return true;
}

// A file that can't be opened gives an empty list, and the floor then decodes nothing.
std::vector<Decode> readDecodes(const QString &path)
{
    std::vector<Decode> decodes;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return decodes;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() < 3)
            continue;
        // Takes everything from the third field to the end of the line, which puts a path with
        // spaces back together.
        decodes.push_back({line.section(QLatin1Char(' '), 2),
                           QSize(parts[0].toInt(), parts[1].toInt())});
    }
    return decodes;
}

// Runs in a fresh process, so earlier work doesn't raise its peak: "load"
// starts the table and makes the three clicks; "floor" holds the floor's
// decodes and shows the same window with empty slots.
int runChild(const QString &mode, const QString &startDir)
{
    // Built in both modes, so the window and its controls weigh the same in each and the
    // difference lies in the pictures. Any mode other than "load" is taken as the floor.
    CardForm form(benchServices(startDir));
    // Declared out here so the floor's images stay in memory until the peak is read.
    std::vector<QImage> held;
    if (mode == QLatin1String("load")) {
        form.Load();
        waitForPictures(form);
    }
    else
        held = floorDecode(readDecodes(QDir(startDir).filePath(QStringLiteral("decodes.txt"))));
    form.showMaximized();
    waitForMaximized(form);
    PaintCounter counter;
    for (auto *control : {slotControl(form, 7), control<ImageControl>(form, "V_Image"), control<ImageControl>(form, "BIGcard")})
        counter.watch(control);
    bool complete = true;
    // The clicks are made for the memory they take, and their times are dropped: the peak must
    // include what the grid, the zoom and the deal add.
    clickToPaint(counter, {slotControl(form, 7)}, [&] { control<QPushButton>(form, "Command1")->click(); }, complete);
    clickToPaint(counter, {control<ImageControl>(form, "V_Image")}, [&] { doubleClick(slotControl(form, 7)); }, complete);
    control<QPushButton>(form, "Command3")->click();
    clickToPaint(counter, {control<ImageControl>(form, "BIGcard")}, [&] { control<QPushButton>(form, "Command2")->click(); }, complete);
    // childPeak looks for a line that starts with this word and a space, so the two must change
    // together.
    std::printf("peak %.0f\n", peakResidentBytes());
    return 0;
}

// From the splash gone to the main window's first paint, and to every
// picture in its slot, as the program starts: with the photos, and with no
// profile in emptyDir; then the floor, the photos decoded alone.
struct WindowTimes
{
    // Zeros stand for a child that failed; main's rows ask for times above zero, so they don't
    // pass for very fast ones.
    double paint = 0, emptyPaint = 0, ready = 0, floor = 0;
    bool shownAsItShould = true;  // "20", the focus on "ΕΞΟΔΟΣ", every slot hidden
};

WindowTimes timeWindow(const QString &startDir, const QString &emptyDir)
{
    // main must have written this file before it starts the child.
    const std::vector<Decode> decodes = readDecodes(QDir(startDir).filePath(QStringLiteral("decodes.txt")));
    std::vector<double> paints, emptyPaints, readies, floors;
    bool shown = true;
    for (int run = 0; run <= Runs; ++run) {
        // The two folders take turns within each run, so a slow spell of the machine falls on both
        // rather than on one series.
        for (const QString &dir : {startDir, emptyDir}) {
            // Started by the splash service below, so building the form and whatever start does
            // before the splash are left out. It is declared before the form because the service
            // keeps a reference to it.
            QElapsedTimer sinceSplash;
            CardFormServices services = benchServices(dir);
            services.showSplash = [&sinceSplash] { sinceSplash.start(); };
            CardForm form(std::move(services));
            PaintCounter counter;
            auto *exit = control<QPushButton>(form, QStringLiteral("eXITCOM"));
            auto *count = control<QLabel>(form, QStringLiteral("card_val"));
            const QList<ImageControl *> cards = slotControlsOf(form);
            const std::vector<QWidget *> window{&form, exit, count};
            for (QWidget *w : window)
                counter.watch(w);
            form.start();
            paintsUntil(counter, window);
            const double paint = double(sinceSplash.nsecsElapsed()) / 1e6;
            // Checked right after the first paint, before more events run, because it is the state
            // of that paint that counts. One bad run, the warm-up included, leaves the flag false
            // for good.
            shown = shown && count->text() == QLatin1String("20") && exit->hasFocus()
                    && form.isMaximized()
                    && std::all_of(cards.begin(), cards.end(),
                                   [](const ImageControl *c) { return c->isHidden(); });
            // Sleeps until an event arrives instead of polling, so this thread doesn't take
            // processor time from the decoding, which would matter most on two cores.
            while (std::any_of(cards.begin(), cards.end(),
                               [](const ImageControl *c) { return c->isPending(); }))
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            const double ready = double(sinceSplash.nsecsElapsed()) / 1e6;
            if (run == 0)  // warms up
                continue;
            if (dir == startDir) {
                paints.push_back(paint);
                readies.push_back(ready);
            } else {
                emptyPaints.push_back(paint);
            }
        }
        // Decoded in this same process, so a child pinned to two cores has a floor measured on
        // those two cores.
        const double f = milliseconds([&] { floorDecode(decodes); });
        if (run > 0)
            floors.push_back(f);
    }
    // The order must follow the fields of WindowTimes, as the values are matched by position.
    return {median(paints), median(emptyPaints), median(readies), median(floors), shown};
}

// Returns bytes, or 0 when the child doesn't start, runs longer than two minutes, ends with an
// error or prints no peak.
double childPeak(const QString &mode, const QString &startDir)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(ChildFlag), mode, startDir});
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        return 0;
    const QString out = QString::fromLatin1(child.readAllStandardOutput());
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("peak ")))
            return line.mid(5).toDouble();
    }
    return 0;
}

// The window's times in a fresh process, on all cores or on the first two.
WindowTimes childWindowTimes(const QString &startDir, const QString &emptyDir, bool twoCores)
{
    QStringList args{QString::fromLatin1(ChildFlag), QStringLiteral("window"), startDir, emptyDir};
    QString program = QCoreApplication::applicationFilePath();
    if (twoCores) {
        // Each prepend goes in front of the last, so the command reads: taskset -c 0,1 program
        // --child window startDir emptyDir.
        args.prepend(program);
        args.prepend(QStringLiteral("0,1"));
        args.prepend(QStringLiteral("-c"));
        program = QStringLiteral("taskset");
    }
    QProcess child;
    child.start(program, args);
    WindowTimes t;
    if (!child.waitForFinished(300000) || child.exitCode() != 0)
        return t;
    const QString out = QString::fromLatin1(child.readAllStandardOutput());
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        const QStringList v = line.split(QLatin1Char(' '));
        // The word, four numbers and a flag: "window 41.5 30.0 410.2 380.0 1" gives a paint of
        // 41.5 ms, 30.0 without a profile, pictures ready after 410.2, a floor of 380.0, and the
        // state as it should be. Other lines the child prints are passed over.
        if (v.size() == 6 && v[0] == QLatin1String("window"))
            t = {v[1].toDouble(), v[2].toDouble(), v[3].toDouble(), v[4].toDouble(), v[5] == QLatin1String("1")};
    }
    return t;
}

// The budget is only text for the table; whether it holds is worked out by whoever builds the row.
struct Row
{
    QString what;
    double value = 0;
    double floor = 0;
    QString unit;
    QString budget;
    bool holds = false;
};

void printTable(const std::vector<Row> &rows)
{
    const auto line = [](const QString &what, const QString &value, const QString &floor,
                         const QString &ratio, const QString &budget, const QString &holds) {
        // Padded as QString, which counts characters; printf's own widths count bytes, and the
        // Greek labels would shift their columns.
        std::printf("%s\n", qPrintable(what.leftJustified(40) + value.rightJustified(11)
                                       + floor.rightJustified(11) + ratio.rightJustified(8)
                                       + QStringLiteral("   ") + budget.leftJustified(18)
                                       + holds));
    };
    line(QStringLiteral("measure"), QStringLiteral("median"), QStringLiteral("floor"),
         QStringLiteral("ratio"), QStringLiteral("budget"), QStringLiteral("holds"));
    for (const Row &r : rows) {
        const auto number = [&r](double v) {
            return QString::number(v, 'f', 1) + QLatin1Char(' ') + r.unit;
        };
        // A floor of zero prints a dash, as there is nothing to divide by.
        line(r.what, number(r.value), number(r.floor),
             r.floor > 0 ? QString::number(r.value / r.floor, 'f', 2) : QStringLiteral("-"),
             r.budget, r.holds ? QStringLiteral("yes") : QStringLiteral("NO"));
    }
}

// Kept beside the benchmark in the build tree, so later runs reuse them.
QString photoFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench-photos"));
}

// Decimal megabytes, as the printed legend says; the memory budgets are in the same unit.
double megabytes(double bytes)
{
    return bytes / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    configureImageDecoding();  // as the program does, before any thread
    // Children branch off here, before any photo or folder is made, and use the folders that the
    // parent passes them. The window child has one argument more than the memory child, for the
    // folder without a profile.
    if (argc == 5 && qstrcmp(argv[1], ChildFlag) == 0 && qstrcmp(argv[2], "window") == 0) {
        QApplication app(argc, argv);
        const WindowTimes t = timeWindow(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
        std::printf("window %f %f %f %f %d\n", t.paint, t.emptyPaint, t.ready, t.floor,
                    int(t.shownAsItShould));
        return 0;
    }
    if (argc == 4 && qstrcmp(argv[1], ChildFlag) == 0) {
        QApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }

    // Removed when main returns, so it outlives the children that read the profile, the sizes and
    // the screen's description from it.
    QTemporaryDir startDir;
    const QString config = writeScreenConfig(startDir.path(), ScreenSize, 1.0);
    // The children inherit the platform with the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    // Comes after the environment is set, because the platform is chosen when the application is
    // created. It must also come before photoFolder, which asks for the application's folder.
    QApplication app(argc, argv);
    const QString folder = photoFolder();

    std::printf("Offscreen screen of %d x %d pixels, %d cores\n", ScreenSize.width(),
                ScreenSize.height(), QThread::idealThreadCount());
    QElapsedTimer making;
    making.start();
    const QStringList paths = ensurePhotoSet(folder);
    // A failed photo set comes back as an empty list, so the count catches that as well as a list
    // that no longer matches the number of slots.
    if (paths.size() != CardForm::SlotCount || !writeProfile(startDir.path(), paths)) {
        std::fprintf(stderr, "could not make the photos in %s\n", qPrintable(folder));
        return 1;
    }

    // The sizes the loader gives, which the floor decodes to as well.
    std::vector<Decode> decodes;
    double heldBytes = 0;
    QSize preview;
    {
        // The braces free this form and its pictures before the timed loads start.
        CardForm form(benchServices(startDir.path()));
        form.Load();
        waitForPictures(form);
        decodes = decodesOf(form, paths);
        for (const ImageControl *slot : slotControlsOf(form)) {
            const Picture &picture = slot->picture();
            // Both images of a picture are counted, since the program keeps both in memory.
            heldBytes += picture.image.sizeInBytes() + picture.preview.sizeInBytes();
            preview = slot->picture().preview.size();
        }
    }
    // Must be written before the first child starts: the memory floor and the window times both
    // read it.
    writeDecodes(QDir(startDir.path()).filePath(QStringLiteral("decodes.txt")), decodes);

    std::printf("Photos in %s (ready in %.1f s):\n", qPrintable(folder), making.elapsed() / 1000.0);
    const QList<PhotoKind> kinds = photoKinds();
    for (int i = 0; i < paths.size(); ++i) {
        const double bytes = double(QFileInfo(paths[i]).size());
        const QSize s = kinds[i].stored;
        // Shows how densely a photo is packed: 9 MB at 6000 x 4000 would be 72 million bits over
        // 24 million pixels, or 3 bits per pixel.
        const double bitsPerPixel = bytes * 8 / (double(s.width()) * s.height());
        std::printf("  %s  %4d x %4d  orientation %d  %4.1f MB  %.2f bits per pixel  ->%5d x %4d\n",
                    qPrintable(QFileInfo(paths[i]).fileName()), s.width(), s.height(),
                    kinds[i].orientation, megabytes(bytes), bitsPerPixel, decodes[i].shown.width(),
                    decodes[i].shown.height());
    }
    std::printf("The twenty pictures hold %.1f MB, their %d x %d previews included.\n",
                megabytes(heldBytes), preview.width(), preview.height());

    std::vector<double> loads, floors;
    // Floor and load are measured in pairs, so both series meet the same state of the machine. The
    // form is built between the two clocks and counts in neither.
    for (int run = 0; run <= Runs; ++run) {
        const double f = milliseconds([&] { floorDecode(decodes); });
        CardForm form(benchServices(startDir.path()));
        const double l = milliseconds([&] {
            form.Load();
            waitForPictures(form);
        });
        if (run > 0) {  // the first pair only warms up
            floors.push_back(f);
            loads.push_back(l);
        }
    }

    // The same photos as progressive JPEGs, as editors and downloads save them.
    QTemporaryDir progressiveDir;
    const QStringList progressivePaths = ensureProgressiveCopies(
        paths, QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench-photos-progressive")));
    std::vector<Decode> progressiveDecodes;
    // The copies have the pixels and orientation of their originals, so the sizes found for those
    // serve here too.
    for (int i = 0; i < progressivePaths.size(); ++i)
        progressiveDecodes.push_back({progressivePaths[i], decodes[i].shown});
    // Each step runs only if the one before it succeeded. When the result is false, the loops
    // below make no pass and the progressive rows are left out, while the rest of the benchmark
    // goes on.
    const bool progressiveSet = progressivePaths.size() == CardForm::SlotCount
                                && writeProfile(progressiveDir.path(), progressivePaths)
                                && writeDecodes(QDir(progressiveDir.path()).filePath(QStringLiteral("decodes.txt")),
                                                progressiveDecodes);
    if (!progressiveSet)
        std::printf("Could not make the progressive copies (jpegtran, package libjpeg-turbo-progs).\n");
    std::vector<double> progressiveLoads, progressiveFloors, progressivePeaks, progressivePeakFloors;
    for (int run = 0; progressiveSet && run <= Runs; ++run) {
        const double f = milliseconds([&] { floorDecode(progressiveDecodes); });
        CardForm form(benchServices(progressiveDir.path()));
        const double l = milliseconds([&] {
            form.Load();
            waitForPictures(form);
        });
        if (run > 0) {
            progressiveFloors.push_back(f);
            progressiveLoads.push_back(l);
        }
    }
    // No warm-up pass here: each figure comes from a new process, so there is nothing to warm
    // within it.
    for (int run = 0; progressiveSet && run < MemoryRuns; ++run) {
        progressivePeaks.push_back(megabytes(childPeak(QStringLiteral("load"), progressiveDir.path())));
        progressivePeakFloors.push_back(megabytes(childPeak(QStringLiteral("floor"), progressiveDir.path())));
    }

    std::vector<double> peaks, peakFloors;
    for (int run = 0; run < MemoryRuns; ++run) {
        peaks.push_back(megabytes(childPeak(QStringLiteral("load"), startDir.path())));
        peakFloors.push_back(megabytes(childPeak(QStringLiteral("floor"), startDir.path())));
    }

    std::vector<double> grid, gridFloor, zoom, zoomFloor, deal, dealFloor;
    bool complete = true;
    // Every run counts, since the time wanted is that of the first clicks on a newly made table.
    for (int run = 0; run < Runs; ++run) {
        const ClickTimes t = timeClicks(startDir.path());
        grid.push_back(t.grid);
        gridFloor.push_back(t.gridFloor);
        zoom.push_back(t.zoom);
        zoomFloor.push_back(t.zoomFloor);
        deal.push_back(t.deal);
        dealFloor.push_back(t.dealFloor);
        complete = complete && t.complete;
    }

    QTemporaryDir emptyDir;  // no profile
    // Run one after the other, so the two children don't compete for the cores.
    const WindowTimes allCores = childWindowTimes(startDir.path(), emptyDir.path(), false);
    const WindowTimes twoCores = childWindowTimes(startDir.path(), emptyDir.path(), true);

    std::vector<Row> rows;
    const QString ms = QStringLiteral("ms");
    for (const auto &[t, cores] : {std::pair{allCores, QStringLiteral("all cores")},
                                   std::pair{twoCores, QStringLiteral("2 cores")}}) {
        // The budget is a fixed allowance on top of the start without a profile, not a ratio: with
        // a floor of 30 ms, up to 46 ms holds.
        rows.push_back({QStringLiteral("splash gone to window painted, ") + cores, t.paint,
                        t.emptyPaint, ms, QStringLiteral("<= floor + 16 ms"),
                        t.shownAsItShould && t.paint > 0 && t.paint <= t.emptyPaint + PaintBudgetMs});
        // The test for more than zero is needed: a failed child gives 0 for both time and floor,
        // and 0 <= 1.3 x 0 would hold.
        rows.push_back({QStringLiteral("splash gone to pictures ready, ") + cores, t.ready, t.floor,
                        ms, QStringLiteral("<= 1.3 x floor"),
                        t.ready > 0 && t.ready <= StartupBudgetRatio * t.floor});
    }
    const QString clickBudget = QStringLiteral("<= 16 ms");
    const double load = median(loads);
    const double loadFloor = median(floors);
    // With a floor of 400 ms, a load of up to 520 ms holds.
    rows.push_back({QStringLiteral("Load to pictures ready, 20 photos"), load, loadFloor, ms,
                    QStringLiteral("<= 1.3 x floor"), load <= StartupBudgetRatio * loadFloor});
    const double peak = median(peaks);
    // Judged against the fixed limit alone; the floor is printed for comparison. The test for more
    // than zero keeps failed children from passing as light ones.
    rows.push_back({QStringLiteral("peak RSS, 20 pictures held"), peak, median(peakFloors),
                    QStringLiteral("MB"), QStringLiteral("<= 200 MB"),
                    peak > 0 && peak <= MemoryBudgetMB});
    if (progressiveSet) {
        const double pLoad = median(progressiveLoads);
        const double pFloor = median(progressiveFloors);
        rows.push_back({QStringLiteral("Load to pictures ready, progressive"), pLoad, pFloor, ms,
                        QStringLiteral("<= 3 x floor"), pLoad <= ProgressiveBudgetRatio * pFloor});
        const double pPeak = median(progressivePeaks);
        rows.push_back({QStringLiteral("peak RSS, 20 progressive held"), pPeak,
                        median(progressivePeakFloors), QStringLiteral("MB"),
                        QStringLiteral("<= 500 MB"), pPeak > 0 && pPeak <= ProgressiveMemoryBudgetMB});
    }
    // The flag covers all clicks of all runs, so one unfinished paint marks all three rows as not
    // holding. The floor is shown but not judged.
    const auto click = [&](const QString &what, const std::vector<double> &v,
                           const std::vector<double> &f) {
        rows.push_back({what, median(v), median(f), ms, clickBudget,
                        complete && median(v) <= ClickBudgetMs});
    };
    click(QStringLiteral("\"ΟΛΕΣ ΟΙ ΚΑΡΤΕΣ\" to painted grid"), grid, gridFloor);
    click(QStringLiteral("zoom double-click to painted zoom"), zoom, zoomFloor);
    click(QStringLiteral("\"MIA - MIA\" to painted deal"), deal, dealFloor);

    std::printf("\nMedians of %d runs; memory of %d fresh processes each (1 MB = 10^6 bytes)\n",
                Runs, MemoryRuns);
    printTable(rows);
    std::printf("Window rows: a fresh process each, all cores and pinned with taskset -c 0,1; the "
                "floor of the painted window\nis the same start with no profile, that of the "
                "pictures the photos decoded alone in that process.\n");
    if (!allCores.shownAsItShould || !twoCores.shownAsItShould)
        std::printf("The first paint came without the counter \"20\", the focus on \"ΕΞΟΔΟΣ\" or "
                    "the slots hidden.\n");
    std::printf("Floors: start-up, QImageReader alone decoding the same files to the same sizes, "
                "one task a file;\nmemory, the same window holding those decodes (for the progressive files, decoded with no bound on how\nmany at once); clicks, the "
                "same controls painted again.\n");
    if (!complete)
        std::printf("Some click left a control unpainted: its time is no finished paint.\n");
    // Needed beside the median, which can hide a failure: 0, 150 and 151 give 150. The exact
    // comparison works because a failed child's 0 stays exactly 0 when divided.
    if (std::count(peaks.begin(), peaks.end(), 0.0) > 0)
        std::printf("A memory run failed.\n");
    return 0;
}
