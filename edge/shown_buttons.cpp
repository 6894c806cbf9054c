#include "edge/shown_buttons.h"

#include "edge/given_input.h"
#include "edge/presentation.h"
#include "gui.h"

#include <raylib.h>

#include <vector>

static std::vector<Rectangle> buttons;

void TakeButtonsShown()
{
    TakeShownButtons(buttons);
}

bool ButtonsShown()
{
    return !buttons.empty();
}

int OutlinedButton()
{
    Vector2 pointer = GetMousePosition();
    for (size_t i = 0; i < buttons.size(); i++)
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
