#pragma once
// Where an interface element lies in its canvas, in reference pixels (origin bottom
// left), by the layout's anchor rules: for behaviours that fit something into the
// room the screen's elements leave (the window backend lays out the real thing).
#include "platform/maths.h"

class Canvas;
class GameObject;

namespace canvasrect {

struct Box {
  Vec2 min{0, 0}, max{0, 0};
  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
};

// The canvas's size in reference pixels on a screen of `screen` pixels.
Vec2 CanvasSize(const Canvas& canvas, Vec2 screen);
// `object`'s rectangle under `canvas` (a stretched element, or an object without
// one, takes its parent's; local scales and animations are not counted).
Box RectInCanvas(const GameObject& object, const Canvas& canvas, Vec2 canvasSize);

} // namespace canvasrect
