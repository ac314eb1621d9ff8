// A compositor for the bell's tests: a Wayland server that offers the system
// bell (unless started with --no-bell) and a bare wl_compositor for surfaces
// to name, and says on its standard output what it was asked:
//   socket <name>       once, when clients can connect
//   ring <surface id>   for each ring, 0 for none
//   release             when a client's bell goes, by request or by hanging up
// It ends when its standard input closes, so it never outlives its test.
#include "xdg-system-bell-v1-server-protocol.h"

#include <wayland-server.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

void say(const char *format, unsigned value = 0)
{
    std::printf(format, value);
    std::fflush(stdout);
}

void destroyResource(wl_client *, wl_resource *resource)
{
    wl_resource_destroy(resource);
}

void bellReleased(wl_resource *)
{
    say("release\n");
}

void bellRing(wl_client *, wl_resource *, wl_resource *surface)
{
    say("ring %u\n", surface ? wl_resource_get_id(surface) : 0u);
}

const struct xdg_system_bell_v1_interface bellRequests = {destroyResource, bellRing};

void bindBell(wl_client *client, void *, uint32_t version, uint32_t id)
{
    wl_resource *resource = wl_resource_create(client, &xdg_system_bell_v1_interface,
                                               static_cast<int>(version), id);
    if (!resource) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(resource, &bellRequests, nullptr, bellReleased);
}

// Surfaces that exist only to be named in rings: destroy is all they answer.
const struct wl_surface_interface surfaceRequests = {.destroy = destroyResource};

void createSurface(wl_client *client, wl_resource *compositor, uint32_t id)
{
    wl_resource *surface = wl_resource_create(client, &wl_surface_interface,
                                              wl_resource_get_version(compositor), id);
    if (!surface) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(surface, &surfaceRequests, nullptr, nullptr);
}

void createRegion(wl_client *client, wl_resource *, uint32_t)
{
    wl_client_post_implementation_error(client, "the test compositor makes no regions");
}

const struct wl_compositor_interface compositorRequests = {createSurface, createRegion};

void bindCompositor(wl_client *client, void *, uint32_t version, uint32_t id)
{
    wl_resource *resource = wl_resource_create(client, &wl_compositor_interface,
                                               static_cast<int>(version), id);
    if (!resource) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(resource, &compositorRequests, nullptr, nullptr);
}

int onInput(int fd, uint32_t, void *data)
{
    char buffer[64];
    if (read(fd, buffer, sizeof buffer) <= 0)
        wl_display_terminate(static_cast<wl_display *>(data));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const bool offerBell = !(argc > 1 && std::strcmp(argv[1], "--no-bell") == 0);

    wl_display *display = wl_display_create();
    const char *socket = wl_display_add_socket_auto(display);
    if (!socket) {
        std::fprintf(stderr, "bell_compositor: no socket (is XDG_RUNTIME_DIR set?)\n");
        return 1;
    }
    wl_global_create(display, &wl_compositor_interface, 1, nullptr, bindCompositor);
    if (offerBell)
        wl_global_create(display, &xdg_system_bell_v1_interface, 1, nullptr, bindBell);
    wl_event_loop_add_fd(wl_display_get_event_loop(display), STDIN_FILENO, WL_EVENT_READABLE,
                         onInput, display);

    std::printf("socket %s\n", socket);
    std::fflush(stdout);
    wl_display_run(display);
    wl_display_destroy_clients(display);
    wl_display_destroy(display);
    return 0;
}
