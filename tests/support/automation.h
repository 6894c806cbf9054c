#pragma once

// Input written straight into raylib's key and button state with PlayAutomationEvent, as if the
// last poll had read it. raylib.h declares the event but only rcore.c numbers its types.

#include <raylib.h>

enum InjectedEvent : unsigned int
{
    injectedKeyUp = 1,
    injectedKeyDown = 2,
    injectedMouseButtonUp = 5,
    injectedMouseButtonDown = 6,
    injectedMousePosition = 7,
};

inline void Inject(unsigned int type, int a, int b = 0)
{
    AutomationEvent event = {};
    event.type = type;
    event.params[0] = a;
    event.params[1] = b;
    PlayAutomationEvent(event);
}
