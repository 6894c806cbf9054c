/*
 * Places, hit-tests and paints one button. Init fixes its box, Update tests the pointer against it
 * and passes the box to ButtonShown, and Draw and GetChecked go by the result of the latest
 * Update.
 */
#include "gui.h"

#include "edge/window.h"

// Pointer position read by the latest Update of any button; all buttons share it.
static Vector2 mousePoint;

static const int labelSize = 20;
static const float outlineThickness = 6.0f;
static const float outlineOpacity = 0.3f;

void GUI::Init(int button_x, int button_y, int button_width, int button_height, std::string button_title)
{
    x = button_x;
    y = button_y;
    width = button_width;
    height = button_height;
    title = button_title;
    // The same box in floats, for the hit test and the outline; the integer fields serve the fill
    // and the label.
    rect = Rectangle{ (float)x, (float)y, (float)width, (float)height };
}

void GUI::Update()
{
    mousePoint = GetMousePosition();
    isChecked = PointOnButton(mousePoint, rect);
    ButtonShown(rect);
}

void GUI::Draw()
{
    DrawRectangle(x, y, width, height, DARKGREEN);
    int length = MeasureText(title.c_str(), labelSize);
    // Both halves are truncated separately.
    DrawText(title.c_str(), x + width / 2 - length / 2, y + height / 2 - labelSize / 2, labelSize, DARKBROWN);
    if (isChecked) DrawRectangleLinesEx(rect, outlineThickness, Fade(BLACK, outlineOpacity));
}

bool GUI::GetChecked()
{
    return isChecked;
}
