#include "platform/desktop/wayland_desktop.h"

#include <cstdlib>
#include <cstring>

static const char gnome[] = "GNOME";

bool OnGnomeDesktop()
{
    // A colon-separated list of names, the most specific first; GNOME among them for every
    // flavour of it.
    const char *desktops = std::getenv("XDG_CURRENT_DESKTOP");
    for (const char *name = desktops; name != nullptr && *name != '\0';)
    {
        const char *end = std::strchr(name, ':');
        size_t length = end != nullptr ? (size_t)(end - name) : std::strlen(name);
        if (length == sizeof gnome - 1 && std::strncmp(name, gnome, length) == 0) return true;
        name = end != nullptr ? end + 1 : nullptr;
    }
    return false;
}
