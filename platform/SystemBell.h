#pragma once

#include <QByteArray>

#include <functional>
#include <memory>

class QWindow;
struct wl_display;
struct wl_surface;

// The desktop's bell, the program's one signal. Which bell rings is chosen
// once, for the session the program runs in: under X11 (and on the headless
// platforms) the toolkit's own bell, which is the X bell; under Wayland the
// compositor's bell (xdg-system-bell-v1) where it offers one, else the X bell
// through XWayland where an X display is reachable, else none.
class SystemBell
{
public:
    enum class Route {
        Toolkit,   // QApplication::beep(): the X bell on xcb, nothing offscreen
        Wayland,   // the compositor's xdg_system_bell_v1
        XWayland,  // the X bell of DISPLAY, connected at the first ring
        Silent,    // no bell reachable
    };

    // The Wayland surface of a window on the bell's connection, or nullptr.
    using SurfaceOf = std::function<wl_surface *(QWindow *)>;

    // The bell for this application's platform, QGuiApplication::platformName().
    static SystemBell forApplication();

    // A Wayland session through the connection `display`, which stays the
    // caller's; else the X display named `xDisplay` (empty: none).
    static SystemBell overWaylandConnection(wl_display *display, SurfaceOf surfaceOf,
                                            const QByteArray &xDisplay);

    // A Wayland session through a connection of its own to the socket
    // `waylandDisplay` (empty: no Wayland bell); rings carry no surface,
    // since a surface belongs to the connection that made it.
    static SystemBell overWaylandSocket(const QByteArray &waylandDisplay,
                                        const QByteArray &xDisplay);

    SystemBell(SystemBell &&) noexcept;
    SystemBell &operator=(SystemBell &&) noexcept;
    ~SystemBell();

    Route route() const;

    // Rings once; `window` is the window the ring is about, when there is one.
    void ring(QWindow *window = nullptr);

private:
    struct State;
    explicit SystemBell(std::unique_ptr<State> state);
    std::unique_ptr<State> d;
};
