#include "platform/SystemBell.h"

#include "xdg-system-bell-v1-client-protocol.h"

#include <QApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>
#include <xcb/xcb.h>

#include <cstring>

struct SystemBell::State
{
    Route route = Route::Silent;

    // Wayland: the bell's proxy lives on a queue of its own, so that finding
    // it never dispatches the toolkit's events nor races its event thread.
    wl_display *display = nullptr;
    bool ownsDisplay = false;
    wl_event_queue *queue = nullptr;
    xdg_system_bell_v1 *bell = nullptr;
    SurfaceOf surfaceOf;

    // XWayland: connected at the first ring, since on GNOME connecting is
    // what starts XWayland.
    QByteArray xDisplay;
    xcb_connection_t *x = nullptr;
    bool xUnreachable = false;

    bool silenceReported = false;

    void chooseWaylandOrX();

    ~State()
    {
        if (bell) {
            xdg_system_bell_v1_destroy(bell);
            wl_display_flush(display);
        }
        if (queue)
            wl_event_queue_destroy(queue);
        if (ownsDisplay)
            wl_display_disconnect(display);
        if (x)
            xcb_disconnect(x);
    }

    bool ringWayland(QWindow *window)
    {
        if (wl_display_get_error(display) != 0)
            return false;
        wl_surface *surface = surfaceOf && window ? surfaceOf(window) : nullptr;
        xdg_system_bell_v1_ring(bell, surface);
        return wl_display_flush(display) >= 0;
    }

    // One connection attempt per ring at most; a display that refused the
    // first one is not asked again, so an unreachable one costs one try.
    bool ringX()
    {
        if (!x && !xUnreachable) {
            x = xcb_connect(xDisplay.constData(), nullptr);
            if (xcb_connection_has_error(x)) {
                xcb_disconnect(x);
                x = nullptr;
                xUnreachable = true;
            }
        }
        if (!x)
            return false;
        xcb_bell(x, 0);
        if (xcb_flush(x) > 0 && !xcb_connection_has_error(x))
            return true;
        // the server went away (XWayland may be restarted): the next ring
        // connects again
        xcb_disconnect(x);
        x = nullptr;
        return false;
    }

    void reportSilenceOnce()
    {
        if (silenceReported)
            return;
        silenceReported = true;
        qWarning("zelpa: no bell to ring: the compositor offers no xdg_system_bell_v1 "
                 "and no X display is reachable");
    }
};

namespace {

void registryGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface,
                    uint32_t /*version*/)
{
    auto **bell = static_cast<xdg_system_bell_v1 **>(data);
    if (!*bell && std::strcmp(interface, xdg_system_bell_v1_interface.name) == 0)
        *bell = static_cast<xdg_system_bell_v1 *>(
            wl_registry_bind(registry, name, &xdg_system_bell_v1_interface, 1));
}

void registryGlobalRemove(void *, wl_registry *, uint32_t) {}

const wl_registry_listener registryListener = {registryGlobal, registryGlobalRemove};

// The compositor's bell global, bound on `queue`, or nullptr.
xdg_system_bell_v1 *bindBell(wl_display *display, wl_event_queue *queue)
{
    auto *wrapper = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
    if (!wrapper)
        return nullptr;
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapper), queue);
    wl_registry *registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    xdg_system_bell_v1 *bell = nullptr;
    wl_registry_add_listener(registry, &registryListener, &bell);
    const bool answered = wl_display_roundtrip_queue(display, queue) >= 0;
    wl_registry_destroy(registry);
    if (!answered && bell) {
        xdg_system_bell_v1_destroy(bell);
        bell = nullptr;
    }
    return bell;
}

// A socket name is looked up in XDG_RUNTIME_DIR, and without one libwayland
// would say so on every try.
bool socketPathKnown(const QByteArray &waylandDisplay)
{
    const QByteArray runtimeDir = qgetenv("XDG_RUNTIME_DIR");
    return waylandDisplay.startsWith('/') || runtimeDir.startsWith('/');
}

} // namespace

void SystemBell::State::chooseWaylandOrX()
{
    if (display) {
        queue = wl_display_create_queue(display);
        if (queue)
            bell = bindBell(display, queue);
    }
    if (bell)
        route = Route::Wayland;
    else if (!xDisplay.isEmpty())
        route = Route::XWayland;
    else
        route = Route::Silent;
}

SystemBell::SystemBell(std::unique_ptr<State> state) : d(std::move(state)) {}
SystemBell::SystemBell(SystemBell &&) noexcept = default;
SystemBell &SystemBell::operator=(SystemBell &&) noexcept = default;
SystemBell::~SystemBell() = default;

SystemBell SystemBell::forApplication()
{
    const QByteArray xDisplay = qgetenv("DISPLAY");
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        auto state = std::make_unique<State>();
        state->route = Route::Toolkit;
        return SystemBell(std::move(state));
    }
    // The toolkit's own connection where it shows it: the compositor knows the
    // program's windows by it, and only on it can a ring name the window's
    // surface. A second connection is the fallback, and cannot be made when
    // the session handed the toolkit its socket (WAYLAND_SOCKET).
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    auto *display = native ? static_cast<wl_display *>(
                                 native->nativeResourceForIntegration(QByteArrayLiteral("display")))
                           : nullptr;
    if (!display)
        return overWaylandSocket(qgetenv("WAYLAND_DISPLAY"), xDisplay);
    return overWaylandConnection(
        display,
        [native](QWindow *window) -> wl_surface * {
            if (!window->handle())
                return nullptr;
            return static_cast<wl_surface *>(
                native->nativeResourceForWindow(QByteArrayLiteral("surface"), window));
        },
        xDisplay);
}

SystemBell SystemBell::overWaylandConnection(wl_display *display, SurfaceOf surfaceOf,
                                             const QByteArray &xDisplay)
{
    auto state = std::make_unique<State>();
    state->display = display;
    state->surfaceOf = std::move(surfaceOf);
    state->xDisplay = xDisplay;
    state->chooseWaylandOrX();
    return SystemBell(std::move(state));
}

SystemBell SystemBell::overWaylandSocket(const QByteArray &waylandDisplay,
                                         const QByteArray &xDisplay)
{
    auto state = std::make_unique<State>();
    if (!waylandDisplay.isEmpty() && socketPathKnown(waylandDisplay)) {
        state->display = wl_display_connect(waylandDisplay.constData());
        state->ownsDisplay = state->display != nullptr;
    }
    state->xDisplay = xDisplay;
    state->chooseWaylandOrX();
    // a connection that offers no bell is of no further use
    if (!state->bell && state->ownsDisplay) {
        if (state->queue)
            wl_event_queue_destroy(state->queue);
        state->queue = nullptr;
        wl_display_disconnect(state->display);
        state->display = nullptr;
        state->ownsDisplay = false;
    }
    return SystemBell(std::move(state));
}

SystemBell::Route SystemBell::route() const
{
    return d->route;
}

void SystemBell::ring(QWindow *window)
{
    bool rang = false;
    switch (d->route) {
    case Route::Toolkit:
        QApplication::beep();
        return;
    case Route::Wayland:
        rang = d->ringWayland(window);
        break;
    case Route::XWayland:
        rang = d->ringX();
        break;
    case Route::Silent:
        break;
    }
    if (!rang)
        d->reportSilenceOnce();
}
