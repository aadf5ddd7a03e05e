/*
 * Finds an element's rectangle by recursing up to the canvas or a parentless object, then placing
 * each level inside its parent's.
 */
#include "hud/CanvasRect.h"

#include "platform/scene.h"
#include "platform/ui.h"

namespace canvasrect {

Vec2 CanvasSize(const Canvas& canvas, Vec2 screen) {
  return screen / Canvas::ScaleFor(screen, canvas.referenceSize);
}

Box RectInCanvas(const GameObject& object, const Canvas& canvas, Vec2 canvasSize) {
  if (&object == &canvas.gameObject() || !object.parent()) return {{0, 0}, canvasSize};
  const Box parent = RectInCanvas(*object.parent(), canvas, canvasSize);
  const auto* e = object.GetComponent<UiElement>();
  if (!e || e->stretch) return parent;
  // On one axis, parent 0 to 100, anchor 0.5, position 10, size 20 and pivot 0.5 give 50 to 70.
  const Vec2 at = parent.min + e->anchor * parent.size() + e->position;
  Box box;
  box.min = at - e->pivot * e->size;
  box.max = box.min + e->size;
  return box;
}

} // namespace canvasrect
