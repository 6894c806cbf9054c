#pragma once

#include <raylib.h>

#include <string>
#include <vector>

// A push button with a centred label. It only reports whether the pointer is over it; its owner
// combines that with the mouse button.
class GUI
{
public:
    void Init(int button_x, int button_y, int button_width, int button_height, std::string button_title);
    void Update();
    void Draw();
    bool GetChecked();

private:
    int x;
    int y;
    int width;
    int height;
    std::string title;
    bool isChecked = false;
    Rectangle rect;
};

// Whether `point` is on the button at `rect`: all four of its edges count as inside.
bool PointOnButton(Vector2 point, Rectangle rect);

// The buttons that have read the pointer since the last call, in the order their owner updated
// them: the buttons of the screen just drawn. `into` gets them and the list starts afresh.
void TakeShownButtons(std::vector<Rectangle> &into);
