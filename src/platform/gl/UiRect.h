#pragma once
// A rectangle of the UI in screen pixels (origin bottom left, y up).
#include "platform/maths.h"

namespace gl {

struct UiRect {
  Vec2 min{0, 0};
  Vec2 max{0, 0};
  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
  bool Contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y; }
};

} // namespace gl
