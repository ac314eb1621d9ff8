// The beep reaches the desktop: the compositor's bell where one is offered,
// the X bell through XWayland where not, and nothing but one line where
// neither is there. The compositor and the X server are the test's own.
#include "platform/SystemBell.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QWindow>
#include <QtTest>

#include <X11/XKBlib.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// bell_compositor, started and read line by line.
class TestCompositor
{
public:
    // Only starts the process and doesn't wait for it. A compositor that fails to start shows up
    // later as an empty socket().
    explicit TestCompositor(bool offerBell)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A runtime directory of its own keeps the compositor's socket apart from that of the
        // desktop session the test may run in.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        m_process.setProcessEnvironment(env);
        // Standard output carries the lines that readLines() parses, so only the error channel is
        // passed on to the test's own.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(BELL_COMPOSITOR),
                        offerBell ? QStringList() : QStringList{QStringLiteral("--no-bell")});
    }

    ~TestCompositor()
    {
        m_process.closeWriteChannel();  // its cue to end
        // The compositor gets five seconds to end by itself before it is killed. The last wait
        // collects a killed process, so that the QProcess member isn't destroyed while it still
        // runs.
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }

    // The socket's absolute path, once the compositor listens on it.
    QByteArray socket()
    {
        // On a timeout or an early exit the path is empty, which each caller checks before it goes
        // on.
        if (!waitFor([this] { return !m_socket.isEmpty(); }))
            return {};
        return m_socket;
    }

    // Takes in the lines that have already arrived and doesn't wait for more. For a full list,
    // call waitForRings() or waitForRelease() first.
    QList<quint32> rings()
    {
        readLines();
        return m_rings;
    }

    bool waitForRings(int count)
    {
        return waitFor([this, count] { return m_rings.size() >= count; });
    }

    // Requests come in order, so once the bell is gone every ring before it
    // has been counted.
    bool waitForRelease()
    {
        return waitFor([this] { return m_released; });
    }

private:
    // Reads and tests before it looks at the deadline or the process, so that lines already
    // buffered count even when the compositor has just ended.
    template<typename Done>
    bool waitFor(Done done)
    {
        QDeadlineTimer deadline(10000);
        while (true) {
            readLines();
            if (done())
                return true;
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return false;
            // Waits in slices of 100 ms, so that the deadline and the process state are looked at
            // again even when no output comes.
            m_process.waitForReadyRead(100);
        }
    }

    void readLines()
    {
        // Only whole lines are taken: the start of an unfinished one stays in the buffer for the
        // next call.
        while (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine().trimmed();
            // mid() cuts off the keyword and its space: 7 characters of "socket ", 5 of "ring ".
            // So "ring 3" records surface id 3, and id 0 stands for a ring that names no surface.
            if (line.startsWith("socket "))
                m_socket = QFile::encodeName(m_runtime.path()) + '/' + line.mid(7);
            else if (line.startsWith("ring "))
                m_rings.append(line.mid(5).toUInt());
            else if (line == "release")
                m_released = true;
        }
    }

    // Declared before the process, so the directory is removed after the process object is gone.
    QTemporaryDir m_runtime;
    QProcess m_process;
    QByteArray m_socket;
    QList<quint32> m_rings;
    bool m_released = false;
};

// An Xvfb of the test's own, which logs each client that connects, and a
// connection to it that counts the bells it rings (XKB bell notifications).
class TestXServer
{
public:
    // Xvfb picks a free display itself and writes its number to descriptor 1, so parallel runs
    // don't collide. Any failure here leaves m_listener null or m_xkbEvent at -1, which ready()
    // reports.
    TestXServer()
    {
        m_process.start(QStringLiteral("Xvfb"),
                        {QStringLiteral("-displayfd"), QStringLiteral("1"),
                         QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                         QStringLiteral("-audit"), QStringLiteral("4"),
                         QStringLiteral("-screen"), QStringLiteral("0"),
                         QStringLiteral("640x480x24")});
        QDeadlineTimer deadline(10000);
        while (!m_process.canReadLine() && !deadline.hasExpired()
               && m_process.state() != QProcess::NotRunning)
            m_process.waitForReadyRead(100);
        if (!m_process.canReadLine())
            return;
        // Xvfb prints the bare number: "99" becomes the display name ":99".
        m_name = ':' + m_process.readLine().trimmed();
        // The audit log goes to standard error. From here on waitForReadyRead() must wait for that
        // channel, or connectionsFromThisProcess() would miss the log lines.
        m_process.setReadChannel(QProcess::StandardError);
        m_listener = XOpenDisplay(m_name.constData());
        int opcode, event, error, major = XkbMajorVersion, minor = XkbMinorVersion;
        if (m_listener && XkbQueryExtension(m_listener, &opcode, &event, &error, &major, &minor)) {
            // All XKB events share this one event type, whose number the server assigns. Which
            // kind an event is stands in its xkb_type, so bells() tests both.
            m_xkbEvent = event;
            XkbSelectEvents(m_listener, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
            // The round trip makes sure that the server has the selection before another client
            // rings. A bell rung earlier would go uncounted.
            XSync(m_listener, False);
        }
    }

    ~TestXServer()
    {
        // The connection is closed while the server still runs: Xlib's default handler for a lost
        // connection ends the whole process.
        if (m_listener)
            XCloseDisplay(m_listener);
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }

    // To be checked before bells(), which uses the listener without a test for null.
    bool ready() const { return m_listener && m_xkbEvent >= 0; }
    QByteArray name() const { return m_name; }

    // Counts every bell since the server started, not since the last call. The XSync brings in the
    // notifications that the server has already sent, and the loop then empties the queue into the
    // running total.
    int bells()
    {
        XSync(m_listener, False);
        while (XPending(m_listener)) {
            XEvent event;
            XNextEvent(m_listener, &event);
            if (event.type == m_xkbEvent
                && reinterpret_cast<XkbEvent &>(event).any.xkb_type == XkbBellNotify)
                ++m_bells;
        }
        return m_bells;
    }

    // The clients of this process that the server has seen connect.
    int connectionsFromThisProcess()
    {
        // the server logs a client before it answers it, so the line is on
        // its way once the connection is made
        while (m_process.waitForReadyRead(100)) {
        }
        // Reading takes the text out of the process's buffer, so it is added to m_log and each
        // call counts over the whole log from the start.
        m_log += m_process.readAllStandardError();
        const QByteArray mark = "connected from local host ( uid=" ;
        // The spaces on both sides match the number as a whole: pid 123 must not count a line for
        // pid 1234.
        const QByteArray pid = " pid=" + QByteArray::number(QCoreApplication::applicationPid()) + ' ';
        int count = 0;
        for (const QByteArray &line : m_log.split('\n'))
            if (line.contains(mark) && line.contains(pid))
                ++count;
        return count;
    }

private:
    QProcess m_process;
    QByteArray m_name;
    QByteArray m_log;
    Display *m_listener = nullptr;
    int m_xkbEvent = -1;
    int m_bells = 0;
};

// Everything this process writes to its standard output and error while it
// lives, the test log's lines included.
class CapturedOutput
{
public:
    // Redirects the descriptors, not the streams, so that lines from C libraries in this process
    // are caught as well. Text still buffered is flushed first, or it would end up in the file.
    CapturedOutput()
    {
        m_file.open();
        std::fflush(stdout);
        std::fflush(stderr);
        m_stdout = dup(STDOUT_FILENO);
        m_stderr = dup(STDERR_FILENO);
        dup2(m_file.handle(), STDOUT_FILENO);
        dup2(m_file.handle(), STDERR_FILENO);
    }

    ~CapturedOutput() { restore(); }

    // Ends the capture and returns the lines that aren't blank. What is printed after this call
    // goes to the real output again.
    QList<QByteArray> lines()
    {
        restore();
        // The duplicated descriptors share the file's offset, which stands behind the last write,
        // so reading has to go back to the start.
        m_file.seek(0);
        QList<QByteArray> result;
        for (const QByteArray &line : m_file.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                result.append(line);
        return result;
    }

private:
    // Runs once: after lines() the saved descriptors are -1 and the destructor's call returns at
    // once.
    void restore()
    {
        if (m_stdout < 0)
            return;
        // Text still in the stdio buffers belongs to the capture, so it is flushed while the
        // descriptors still point at the file.
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(m_stdout, STDOUT_FILENO);
        dup2(m_stderr, STDERR_FILENO);
        close(m_stdout);
        close(m_stderr);
        m_stdout = m_stderr = -1;
    }

    QTemporaryFile m_file;
    int m_stdout = -1;
    int m_stderr = -1;
};

// A client connection of the test's own with one surface on it.
class SurfaceClient
{
public:
    // Leaves surface() null when the connection fails or no wl_compositor is offered; the test
    // checks for that.
    explicit SurfaceClient(const QByteArray &socket)
        : m_display(wl_display_connect(socket.constData()))
    {
        if (!m_display)
            return;
        wl_registry *registry = wl_display_get_registry(m_display);
        static const wl_registry_listener listener = {
            [](void *data, wl_registry *registry, uint32_t name, const char *interface,
               uint32_t) {
                if (std::strcmp(interface, wl_compositor_interface.name) == 0)
                    *static_cast<wl_compositor **>(data) = static_cast<wl_compositor *>(
                        wl_registry_bind(registry, name, &wl_compositor_interface, 1));
            },
            [](void *, wl_registry *, uint32_t) {},
        };
        wl_registry_add_listener(registry, &listener, &m_compositor);
        // One round trip is enough: the compositor announces its globals before it answers the
        // sync, so the listener has stored m_compositor when this returns.
        wl_display_roundtrip(m_display);
        wl_registry_destroy(registry);
        if (m_compositor)
            m_surface = wl_compositor_create_surface(m_compositor);
    }

    ~SurfaceClient()
    {
        // Proxies belong to the connection, so they are destroyed before it is closed.
        if (m_surface)
            wl_surface_destroy(m_surface);
        if (m_compositor)
            wl_compositor_destroy(m_compositor);
        if (m_display)
            wl_display_disconnect(m_display);
    }

    wl_display *display() const { return m_display; }
    wl_surface *surface() const { return m_surface; }

private:
    wl_display *m_display;
    wl_compositor *m_compositor = nullptr;
    wl_surface *m_surface = nullptr;
};

bool haveXvfb()
{
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty();
}

} // namespace

// Compares the route that SystemBell picks with what then arrives at the other end. The order of
// preference is the compositor's bell, then an X display if one is named, then silence, while a
// headless application uses the toolkit. On the Wayland route the rings are compared after the
// bell's block has ended, because its destruction causes the release that waitForRelease() waits
// for.
class tst_SystemBell : public QObject
{
    Q_OBJECT

private slots:
    void compositorBellRingsOncePerBeep_data();
    void compositorBellRingsOncePerBeep();
    void ringNamesTheWindowSurface();
    void xBellThroughXWayland_data();
    void xBellThroughXWayland();
    void silentWithoutAnyBell_data();
    void silentWithoutAnyBell();
    void headlessPlatformUsesTheToolkitBell();
};

void tst_SystemBell::compositorBellRingsOncePerBeep_data()
{
    QTest::addColumn<int>("beeps");
    QTest::addColumn<bool>("withXDisplay");

    QTest::newRow("one beep") << 1 << false;
    QTest::newRow("five beeps") << 5 << false;
    // the compositor's bell comes first even where XWayland is there too
    QTest::newRow("X display there too") << 3 << true;
}

void tst_SystemBell::compositorBellRingsOncePerBeep()
{
    QFETCH(int, beeps);
    QFETCH(bool, withXDisplay);

    TestCompositor compositor(true);
    const QByteArray socket = compositor.socket();
    QVERIFY2(!socket.isEmpty(), "the test compositor did not start");
    // Optional, so that rows without an X display need no Xvfb, and declared outside the block so
    // that its counts can be read after the bell is gone.
    std::optional<TestXServer> x;
    if (withXDisplay) {
        if (!haveXvfb())
            QSKIP("Xvfb is not installed (package xvfb)");
        x.emplace();
        QVERIFY2(x->ready(), "Xvfb did not start");
    }

    {
        SystemBell bell = SystemBell::overWaylandSocket(socket, x ? x->name() : QByteArray());
        QCOMPARE(bell.route(), SystemBell::Route::Wayland);
        for (int i = 0; i < beeps; ++i)
            bell.ring();
        // a compositor drops what a client sent just before it hung up
        QVERIFY(compositor.waitForRings(beeps));
    }
    QVERIFY(compositor.waitForRelease());
    // ring() without a window names no surface, so each recorded id is 0.
    QCOMPARE(compositor.rings(), QList<quint32>(beeps, 0u));
    if (x) {
        QCOMPARE(x->bells(), 0);
        QCOMPARE(x->connectionsFromThisProcess(), 1);  // the listener alone
    }
}

void tst_SystemBell::ringNamesTheWindowSurface()
{
    TestCompositor compositor(true);
    const QByteArray socket = compositor.socket();
    QVERIFY2(!socket.isEmpty(), "the test compositor did not start");
    SurfaceClient client(socket);
    QVERIFY(client.surface());

    QWindow window;
    QWindow otherWindow;
    {
        // The bell borrows the client's connection, because a surface id means something only on
        // the connection that made it. The callback knows a surface for the first window alone.
        SystemBell bell = SystemBell::overWaylandConnection(
            client.display(),
            [&](QWindow *asked) { return asked == &window ? client.surface() : nullptr; }, {});
        QCOMPARE(bell.route(), SystemBell::Route::Wayland);
        bell.ring(&window);
        bell.ring(nullptr);
        bell.ring(&otherWindow);  // a window with no surface: a ring about no window
    }
    QVERIFY(compositor.waitForRelease());
    // Client and compositor use the same id for an object, so this is the number that the
    // compositor prints for the first ring.
    const quint32 surfaceId = wl_proxy_get_id(reinterpret_cast<wl_proxy *>(client.surface()));
    QCOMPARE(compositor.rings(), (QList<quint32>{surfaceId, 0u, 0u}));
}

void tst_SystemBell::xBellThroughXWayland_data()
{
    QTest::addColumn<bool>("compositorRunning");

    QTest::newRow("compositor without the bell") << true;
    QTest::newRow("no compositor on the socket") << false;
}

void tst_SystemBell::xBellThroughXWayland()
{
    QFETCH(bool, compositorRunning);
    if (!haveXvfb())
        QSKIP("Xvfb is not installed (package xvfb)");

    std::optional<TestCompositor> compositor;
    // The directory exists but nothing listens in it, so connecting to the path below fails. A
    // running compositor's socket replaces that path.
    QTemporaryDir missing;
    QByteArray socket = QFile::encodeName(missing.filePath(QStringLiteral("wayland-0")));
    if (compositorRunning) {
        compositor.emplace(false);
        socket = compositor->socket();
        QVERIFY2(!socket.isEmpty(), "the test compositor did not start");
    }
    TestXServer x;
    QVERIFY2(x.ready(), "Xvfb did not start, or has no XKB");
    // The baseline is the listener's own connection; whatever the bell opens comes on top of it.
    QCOMPARE(x.connectionsFromThisProcess(), 1);

    SystemBell bell = SystemBell::overWaylandSocket(socket, x.name());
    QCOMPARE(bell.route(), SystemBell::Route::XWayland);
    // connecting may start XWayland, so nothing connects before a beep
    QCOMPARE(x.connectionsFromThisProcess(), 1);

    bell.ring();
    // The notification may take a moment to arrive, so the count is polled. It adds up over the
    // test: one bell here, then three after two more rings.
    QTRY_COMPARE(x.bells(), 1);
    bell.ring();
    bell.ring();
    QTRY_COMPARE(x.bells(), 3);
    QCOMPARE(x.connectionsFromThisProcess(), 2);  // one for all the beeps
    if (compositor)
        QVERIFY(compositor->rings().isEmpty());
}

void tst_SystemBell::silentWithoutAnyBell_data()
{
    // "compositor", "absent" (a socket path where none listens), "relative"
    // (a socket name and nowhere to look for it) or "none"
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QByteArray>("xDisplay");

    QTest::newRow("compositor without the bell, no DISPLAY") << "compositor" << QByteArray();
    QTest::newRow("no compositor on the socket, no DISPLAY") << "absent" << QByteArray();
    QTest::newRow("WAYLAND_DISPLAY with no XDG_RUNTIME_DIR, no DISPLAY")
        << "relative" << QByteArray();
    QTest::newRow("no WAYLAND_DISPLAY, no DISPLAY") << "none" << QByteArray();
    // no server listens on display 65000's socket
    QTest::newRow("compositor without the bell, unreachable DISPLAY")
        << "compositor" << QByteArray(":65000");
    QTest::newRow("no WAYLAND_DISPLAY, unreachable DISPLAY") << "none" << QByteArray(":65000");
}

void tst_SystemBell::silentWithoutAnyBell()
{
    QFETCH(QString, wayland);
    QFETCH(QByteArray, xDisplay);

    std::optional<TestCompositor> compositor;
    QByteArray socket;
    QTemporaryDir missing;
    // Set only in the "relative" case, where the variable is removed and has to be put back.
    std::optional<QByteArray> runtimeDir;
    if (wayland == QLatin1String("compositor")) {
        compositor.emplace(false);
        socket = compositor->socket();
        QVERIFY2(!socket.isEmpty(), "the test compositor did not start");
    } else if (wayland == QLatin1String("absent")) {
        socket = QFile::encodeName(missing.filePath(QStringLiteral("wayland-0")));
    } else if (wayland == QLatin1String("relative")) {
        socket = "wayland-0";
        runtimeDir = qgetenv("XDG_RUNTIME_DIR");
        qunsetenv("XDG_RUNTIME_DIR");
    }

    QList<QByteArray> printed;
    SystemBell::Route route;
    {
        // The capture begins once the compositor has started and ends before the checks, so it
        // holds only what the bell prints and a failure message still reaches the test log.
        CapturedOutput output;
        SystemBell bell = SystemBell::overWaylandSocket(socket, xDisplay);
        route = bell.route();
        for (int i = 0; i < 5; ++i)
            bell.ring();
        printed = output.lines();
    }
    // Put back before the checks, since a failing one returns from the function and later tests
    // would run without the variable.
    if (runtimeDir && !runtimeDir->isEmpty())
        qputenv("XDG_RUNTIME_DIR", *runtimeDir);
    // A display name is enough for the XWayland route even where no server answers: the connection
    // is tried only on a ring, so route() can't know yet.
    QCOMPARE(route, xDisplay.isEmpty() ? SystemBell::Route::Silent : SystemBell::Route::XWayland);
    QVERIFY2(printed.size() <= 1, printed.join('\n').constData());
    if (compositor)
        QVERIFY(compositor->rings().isEmpty());
}

void tst_SystemBell::headlessPlatformUsesTheToolkitBell()
{
    // A precondition: the test has to run on the offscreen platform, as forApplication() picks its
    // route from the application itself.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    SystemBell bell = SystemBell::forApplication();
    QCOMPARE(bell.route(), SystemBell::Route::Toolkit);
    bell.ring();  // the headless platform's bell makes no sound and no fault
    QWindow window;
    bell.ring(&window);
}

QTEST_MAIN(tst_SystemBell)
#include "tst_systembell.moc"
