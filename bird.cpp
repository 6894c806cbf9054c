#include "bird.h"

static const float startX = 40.0f;

void Bird::Init()
{
    pos.x = startX;
    pos.y = (float)GetScreenHeight() / 2.0f;
}

void Bird::Update()
{
    downSpeed = downSpeed + 0.2f;
    pos.y = pos.y + downSpeed;
    CheckCollision();
}

// Clamping moves the bird only; its speed keeps growing while it lies on the floor.
void Bird::CheckCollision()
{
    if (pos.y - halfLength <= 0) pos.y = halfLength;
    if (pos.y + halfLength >= (float)GetScreenHeight()) pos.y = (float)GetScreenHeight() - halfLength;
}

// Replaces whatever speed the bird had; it acts from the next Update on.
void Bird::Jump()
{
    downSpeed = -jumpSpeed;
}

void Bird::Draw()
{
    DrawRectangle((int)(pos.x - halfLength), (int)(pos.y - halfLength), (int)(halfLength * 2),
                  (int)(halfLength * 2), DARKGREEN);
}
