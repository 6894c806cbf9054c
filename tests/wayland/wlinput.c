// A virtual pointer and keyboard for a Wayland compositor (sway), which the Wayland walk-through
// plays the game with as xdotool plays it on X11. wtype will not do: it sends a keymap of its own
// making for each text, which GLFW reads every key of as ESC. This client sends the compositor's
// usual keymap (evdev rules, us layout) once, then Linux key codes.
//   wlinput WIDTH HEIGHT      the layout's size in points; then commands on standard input:
//     move X Y                the pointer to the point (X, Y) of the layout (fractions allowed)
//     buttondown | buttonup   the left button
//     keydown CODE | keyup CODE   a key by its code in linux/input-event-codes.h (ESC 1, UP 103...)
// Each command has reached the compositor before the next is read. Ends at the end of its input.
#define _GNU_SOURCE
#include "virtual-input-client-protocol.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

enum
{
    leftButton = 0x110,   // BTN_LEFT
    keymapFormatXkb = 1,  // WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1
    pointsPerStep = 8,    // motion_absolute takes whole numbers: eighths of a point
    evdevToXkb = 8,       // an xkb keycode is the Linux key code plus 8
};

static struct wl_seat *seat;
static struct zwlr_virtual_pointer_manager_v1 *pointerManager;
static struct zwp_virtual_keyboard_manager_v1 *keyboardManager;

static void Global(void *data, struct wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
{
    (void)data;
    (void)version;
    if (strcmp(interface, wl_seat_interface.name) == 0)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        pointerManager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
    else if (strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        keyboardManager = wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1);
}

static void GlobalRemoved(void *data, struct wl_registry *registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registryListener = { Global, GlobalRemoved };

static uint32_t Milliseconds(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint32_t)(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

static int Fail(const char *what)
{
    fprintf(stderr, "wlinput: %s\n", what);
    return 1;
}

int main(int argc, char **argv)
{
    if (argc != 3) return Fail("usage: wlinput WIDTH HEIGHT (the layout's size in points)");
    uint32_t width = (uint32_t)atoi(argv[1]), height = (uint32_t)atoi(argv[2]);
    struct wl_display *display = wl_display_connect(NULL);
    if (display == NULL) return Fail("cannot connect to the Wayland display");
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, NULL);
    wl_display_roundtrip(display);
    if (seat == NULL || pointerManager == NULL || keyboardManager == NULL)
        return Fail("the compositor offers no seat, virtual pointer or virtual keyboard");

    struct zwlr_virtual_pointer_v1 *pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointerManager, seat);
    struct zwp_virtual_keyboard_v1 *keyboard =
        zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboardManager, seat);

    struct xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    struct xkb_rule_names names = { "evdev", "pc105", "us", "", "" };
    struct xkb_keymap *keymap = context ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : NULL;
    if (keymap == NULL) return Fail("cannot make the us keymap");
    char *text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    size_t size = strlen(text) + 1;
    int fd = memfd_create("wlinput-keymap", MFD_CLOEXEC);
    if (fd < 0 || write(fd, text, size) != (ssize_t)size) return Fail("cannot hand over the keymap");
    zwp_virtual_keyboard_v1_keymap(keyboard, keymapFormatXkb, fd, (uint32_t)size);
    struct xkb_state *state = xkb_state_new(keymap);
    wl_display_roundtrip(display);

    char line[256];
    while (fgets(line, sizeof line, stdin) != NULL)
    {
        double x = 0, y = 0;
        int code = 0;
        if (sscanf(line, "move %lf %lf", &x, &y) == 2)
        {
            zwlr_virtual_pointer_v1_motion_absolute(pointer, Milliseconds(), (uint32_t)(x * pointsPerStep),
                                                    (uint32_t)(y * pointsPerStep), width * pointsPerStep,
                                                    height * pointsPerStep);
            zwlr_virtual_pointer_v1_frame(pointer);
        }
        else if (strncmp(line, "buttondown", 10) == 0 || strncmp(line, "buttonup", 8) == 0)
        {
            zwlr_virtual_pointer_v1_button(pointer, Milliseconds(), leftButton, line[6] == 'd' ? 1 : 0);
            zwlr_virtual_pointer_v1_frame(pointer);
        }
        else if (sscanf(line, "keydown %d", &code) == 1 || sscanf(line, "keyup %d", &code) == 1)
        {
            int down = line[3] == 'd';
            zwp_virtual_keyboard_v1_key(keyboard, Milliseconds(), (uint32_t)code, down);
            xkb_state_update_key(state, (xkb_keycode_t)(code + evdevToXkb), down ? XKB_KEY_DOWN : XKB_KEY_UP);
            zwp_virtual_keyboard_v1_modifiers(keyboard, xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED),
                                              xkb_state_serialize_mods(state, XKB_STATE_MODS_LATCHED),
                                              xkb_state_serialize_mods(state, XKB_STATE_MODS_LOCKED),
                                              xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE));
        }
        else
        {
            fprintf(stderr, "wlinput: unknown command: %s", line);
            continue;
        }
        if (wl_display_roundtrip(display) < 0) return Fail("the compositor went away");
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwp_virtual_keyboard_v1_destroy(keyboard);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
