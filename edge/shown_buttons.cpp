#include "edge/shown_buttons.h"

#include "edge/given_input.h"
#include "edge/window.h"
#include "platform/presentation.h"

#include <raylib.h>

#include <cstddef>
#include <vector>

// The buttons of the frame being drawn, and of the frame just drawn.
static std::vector<Rectangle> drawn, buttons;

void ButtonShown(const Rectangle &rect)
{
    drawn.push_back(rect);
}

// NOTE: raylib 6.0's CheckCollisionPointRec leaves out the right and bottom edges; a button
// counts all four of its edges as inside, as raylib 4.5 did.
bool PointOnButton(Vector2 point, Rectangle rect)
{
    return (point.x >= rect.x) && (point.x <= rect.x + rect.width) && (point.y >= rect.y) &&
           (point.y <= rect.y + rect.height);
}

void TakeButtonsShown()
{
    // Swapped rather than copied: both lists keep their room, and no frame allocates.
    buttons.swap(drawn);
    drawn.clear();
}

bool ButtonsShown()
{
    return !buttons.empty();
}

int OutlinedButton()
{
    Vector2 pointer = GetMousePosition();
    for (std::size_t i = 0; i < buttons.size(); i++)
        if (PointOnButton(pointer, buttons[i])) return (int)i;
    return -1;
}

static void PointAt(int button)
{
    const Rectangle &b = buttons[button];
    // The pointer moves in window points, which a scaled picture maps back to game pixels.
    Vector2 centre = WindowPointAt(Vector2{ b.x + b.width / 2, b.y + b.height / 2 });
    GivePointer(centre.x, centre.y);
}

void StepOutline(int step, int fromNone)
{
    int count = (int)buttons.size();
    if (count == 0) return;
    int at = OutlinedButton();
    int first = fromNone == lastButton ? count - 1 : fromNone;
    int to = at < 0 ? first : ((at + step) % count + count) % count;
    if (to != at) PointAt(to);
}

void PressOutlinedButton()
{
    if (OutlinedButton() >= 0) GiveClick();
}
