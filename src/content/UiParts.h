#pragma once
// Small builders for the UI layout in the 960 x 540 reference canvas.
#include "platform/maths.h"
#include "platform/ui.h"

#include <functional>
#include <string>

class GameObject;

namespace ui {
// A layout node at `position` from the anchor; `stretch` fills the parent.
GameObject* Panel(GameObject& parent, const std::string& name, Vec2 anchor = {0.5f, 0.5f},
                  Vec2 position = {0, 0}, Vec2 size = {100, 40}, bool stretch = false);
// A full-parent group with nothing to draw (screens and button groups).
GameObject* Group(GameObject& parent, const std::string& name);
Text* Label(GameObject& parent, const std::string& name, const std::string& text, Vec2 anchor, Vec2 position,
            Vec2 size, float fontSize = 24);
Image* Picture(GameObject& parent, const std::string& name, const Sprite& sprite, Vec2 anchor, Vec2 position,
               Vec2 size, Vec4 color = {1, 1, 1, 1});
// A rounded button with a caption; `onClick` runs the bound operation.
Button* Press(GameObject& parent, const std::string& name, const std::string& caption, Vec2 anchor,
              Vec2 position, Vec2 size, std::function<void()> onClick);
InputField* Field(GameObject& parent, const std::string& name, const std::string& placeholder, Vec2 anchor,
                  Vec2 position, Vec2 size);
// A pencil just outside a text field's right end: the field takes typing.
Image* EditMark(InputField& field);
// The skill button as the match shows it (the pill and its lightning), for pictures.
GameObject* SkillPicture(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position, float size);
// Puts a subtree on the view layer: it only shows, and the state hash leaves it out.
void OnViewLayer(GameObject& object);
} // namespace ui
