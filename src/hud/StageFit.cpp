/*
 * Measures the neighbouring elements on the canvas every frame, derives a box that fits between
 * them and writes it to its own element. Height is settled first, width follows from it, and a
 * narrow space can then cut both.
 */
#include "hud/StageFit.h"

#include "hud/CanvasRect.h"

#include "platform/engine.h"
#include "platform/ui.h"

#include <algorithm>

using canvasrect::Box;
using canvasrect::RectInCanvas;

void StageFit::OnCreate() {
  canvas_ = GetComponentInParent<Canvas>();
  element_ = GetComponent<UiElement>();
}

void StageFit::OnLateUpdate() {
  if (!canvas_ || !element_ || !below || !gameObject().parent()) return;
  const Vec2 screen = engine().screenSize();
  if (screen.x <= 0 || screen.y <= 0) return;
  const Vec2 size = canvasrect::CanvasSize(*canvas_, screen);
  const Canvas& canvas = *canvas_;

  // Without an active element above, the canvas's top edge is the limit.
  float top = size.y;
  for (const GameObject* o : above)
    if (o && o->activeInHierarchy()) {
      top = RectInCanvas(*o, canvas, size).min.y;
      break;
    }
  const Box floor = RectInCanvas(*below, canvas, size);
  const float centre = (floor.min.x + floor.max.x) * 0.5f;
  float bottom = floor.max.y + gap;
  const float room = top - gap - bottom;
  float height = std::min(room, maxHeight);
  // Also catches a negative room.
  if (height < minHeight) return;
  float width = height * widthPerHeight;
  float right = size.x - gap;
  if (beside) right = std::min(right, RectInCanvas(*beside, canvas, size).min.x - gap);
  const float halfRoom = std::min(centre - gap, right - centre);
  // With 90 free on the tighter side and the default shape, width is cut to 180 and height to at
  // most 180 / 1.15 * 1.25, about 196.
  if (width > 2.0f * halfRoom) {
    width = std::max(2.0f * halfRoom, 0.0f);
    height = std::min(height, width / widthPerHeight * 1.25f);
  }
  bottom += (room - height) * lift;

  // Placed from the corner of its parent's rectangle.
  const Box parent = RectInCanvas(*gameObject().parent(), canvas, size);
  element_->stretch = false;
  element_->anchor = {0.0f, 0.0f};
  element_->pivot = {0.5f, 0.0f};
  element_->position = {centre - parent.min.x, bottom - parent.min.y};
  element_->size = {width, height};
}
