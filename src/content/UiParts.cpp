/*
 * Builds the widgets of the UI layout as named children of an object the caller passes in. A
 * builder creates the child, lets Place add one UI component with its anchor, position and size,
 * then sets the look and returns a plain pointer for further changes. Bigger pieces are put
 * together from the same builders: a button's caption is a Label, and the pencil and the lightning
 * are Pictures.
 */
#include "content/UiParts.h"

#include "platform/scene.h"

namespace {
const Vec4 kButtonColor{1.0f, 0.72f, 0.3f, 1.0f};
const Vec4 kFieldColor{1.0f, 1.0f, 1.0f, 1.0f}; // opaque: the arena never shows through a text field
const Vec4 kTextColor{1.0f, 1.0f, 1.0f, 1.0f};
const Vec4 kOutline{0.12f, 0.1f, 0.2f, 0.8f};

// T must have anchor, position and size members; whatever else it has, such as a pivot, keeps its
// default.
template <class T> T* Place(GameObject& object, Vec2 anchor, Vec2 position, Vec2 size) {
  auto* element = object.AddComponent<T>();
  element->anchor = anchor;
  element->position = position;
  element->size = size;
  return element;
}
} // namespace

namespace ui {

GameObject* Panel(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                  bool stretch) {
  GameObject* object = parent.CreateChild(name);
  auto* panel = Place<UiPanel>(*object, anchor, position, size);
  panel->stretch = stretch;
  return object;
}

GameObject* Group(GameObject& parent, const std::string& name) {
  return Panel(parent, name, {}, {}, {}, true);
}

Text* Label(GameObject& parent, const std::string& name, const std::string& text, Vec2 anchor, Vec2 position,
            Vec2 size, float fontSize) {
  GameObject* object = parent.CreateChild(name);
  auto* label = Place<Text>(*object, anchor, position, size);
  label->text = text;
  label->fontSize = fontSize;
  label->color = kTextColor;
  label->outlineColor = kOutline;
  label->bold = true;
  return label;
}

Image* Picture(GameObject& parent, const std::string& name, const Sprite& sprite, Vec2 anchor, Vec2 position,
               Vec2 size, Vec4 color) {
  GameObject* object = parent.CreateChild(name);
  auto* image = Place<Image>(*object, anchor, position, size);
  image->sprite = sprite;
  image->color = color;
  return image;
}

Button* Press(GameObject& parent, const std::string& name, const std::string& caption, Vec2 anchor,
              Vec2 position, Vec2 size, std::function<void()> onClick) {
  GameObject* object = parent.CreateChild(name);
  auto* button = Place<Button>(*object, anchor, position, size);
  button->color = kButtonColor;
  button->onClick = std::move(onClick);
  // The caption is a child as large as the button, centred, with letters half the button's height:
  // a button 60 high gets a 30 font. An empty caption makes no child at all.
  if (!caption.empty()) Label(*object, "Caption", caption, {0.5f, 0.5f}, {0, 0}, size, size.y * 0.5f);
  return button;
}

InputField* Field(GameObject& parent, const std::string& name, const std::string& placeholder, Vec2 anchor,
                  Vec2 position, Vec2 size) {
  GameObject* object = parent.CreateChild(name);
  auto* field = Place<InputField>(*object, anchor, position, size);
  field->placeholder = placeholder;
  field->characterLimit = 16;
  field->color = kFieldColor;
  field->raycastTarget = true;
  return field;
}

Image* EditMark(InputField& field) {
  const float h = field.size.y;
  // For a field 40 high the mark is 32 wide and its centre lies 26 past the right edge; the offset
  // grows with the height, so a taller field does not cover its mark.
  Image* mark = Picture(field.gameObject(), "EditMark", Sprite{"icon_pencil"}, {1.0f, 0.5f},
                        {h * 0.5f + 6.0f, 0}, {h * 0.8f, h * 0.8f});
  OnViewLayer(mark->gameObject());
  return mark;
}

GameObject* SkillPicture(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position,
                         float size) {
  GameObject* object = parent.CreateChild(name);
  auto* pill = Place<Image>(*object, anchor, position, {size, size});
  pill->color = kButtonColor;
  pill->cornerRadius = 18.0f;
  const float icon = size * 100.0f / 110.0f; // as the match's button holds it
  Picture(*object, "Icon", Sprite{"icon_skill"}, {0.5f, 0.5f}, {0, 0}, {icon, icon});
  // Must come after the icon is added, since the walk reaches just the children that exist by
  // then.
  OnViewLayer(*object);
  return object;
}

void OnViewLayer(GameObject& object) {
  object.SetLayer(kViewLayer);
  for (int i = 0; i < object.childCount(); ++i) OnViewLayer(*object.GetChild(i));
}

} // namespace ui
