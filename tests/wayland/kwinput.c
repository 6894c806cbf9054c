// A pointer and keyboard for KWin, through its fake input protocol (org_kde_kwin_fake_input,
// described in plasma-wayland-protocols), which the KDE walk-through plays the game with as
// wlinput plays it on sway. KWin offers the protocol to a client it can identify (one running as
// KWin's own user) when started with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1.
//   kwinput                   then commands on standard input, as wlinput's:
//     move X Y                the pointer to the point (X, Y) of the layout (KWin rounds it to
//                             whole points)
//     buttondown | buttonup   the left button
//     keydown CODE | keyup CODE   a key by its code in linux/input-event-codes.h (ESC 1, UP 103...)
// Each command has reached the compositor before the next is read. Ends at the end of its input.
#include "fake-input-client-protocol.h"

#include <stdio.h>
#include <string.h>
#include <wayland-client.h>

enum
{
    leftButton = 0x110, // BTN_LEFT
    keysSince = 4,      // keyboard_key
};

static struct org_kde_kwin_fake_input *fakeInput;
static uint32_t fakeInputVersion;

static void Global(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
                   uint32_t version)
{
    (void)data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) != 0 || version < keysSince) return;
    fakeInputVersion = keysSince;
    fakeInput = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, fakeInputVersion);
}

static void GlobalRemoved(void *data, struct wl_registry *registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registryListener = { Global, GlobalRemoved };

static int Fail(const char *what)
{
    fprintf(stderr, "kwinput: %s\n", what);
    return 1;
}

int main(void)
{
    struct wl_display *display = wl_display_connect(NULL);
    if (display == NULL) return Fail("cannot connect to the Wayland display");
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, NULL);
    wl_display_roundtrip(display);
    if (fakeInput == NULL) return Fail("the compositor offers no fake input (version 4) to this client");
    org_kde_kwin_fake_input_authenticate(fakeInput, "Zephlit tests", "plays the game under test");
    wl_display_roundtrip(display);

    char line[256];
    while (fgets(line, sizeof line, stdin) != NULL)
    {
        double x = 0, y = 0;
        unsigned code = 0;
        if (sscanf(line, "move %lf %lf", &x, &y) == 2)
            org_kde_kwin_fake_input_pointer_motion_absolute(fakeInput, wl_fixed_from_double(x),
                                                            wl_fixed_from_double(y));
        else if (strncmp(line, "buttondown", 10) == 0 || strncmp(line, "buttonup", 8) == 0)
            org_kde_kwin_fake_input_button(fakeInput, leftButton, line[6] == 'd' ? 1 : 0);
        else if (sscanf(line, "keydown %u", &code) == 1 || sscanf(line, "keyup %u", &code) == 1)
            org_kde_kwin_fake_input_keyboard_key(fakeInput, code, line[3] == 'd' ? 1 : 0);
        else
        {
            fprintf(stderr, "kwinput: unknown command: %s", line);
            continue;
        }
        if (wl_display_roundtrip(display) < 0) return Fail("the compositor went away");
    }
    org_kde_kwin_fake_input_destroy(fakeInput);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
