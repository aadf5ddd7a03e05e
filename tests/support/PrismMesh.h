#pragma once
// The same solid as a PrismShape made of triangles, wound counter-clockwise seen from
// outside: what a prism replaces, for tests that compare the two.
#include "platform/physics.h"

#include <memory>

inline std::shared_ptr<CollisionMesh> PrismMesh(const PrismShape& prism) {
  auto m = std::make_shared<CollisionMesh>();
  const auto& outline = prism.outline();
  const auto n = static_cast<uint32_t>(outline.size());
  for (const Vec2& p : outline) m->vertices.push_back({p.x, prism.top(), p.y});
  for (const Vec2& p : outline) m->vertices.push_back({p.x, prism.bottom(), p.y});
  const auto& top = prism.topTriangles();
  for (size_t i = 0; i + 2 < top.size(); i += 3) {
    m->indices.insert(m->indices.end(), {top[i], top[i + 1], top[i + 2]});
    m->indices.insert(m->indices.end(), {n + top[i], n + top[i + 2], n + top[i + 1]});
  }
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t j = (i + 1) % n;
    m->indices.insert(m->indices.end(), {i, j, n + j, i, n + j, n + i});
  }
  return m;
}
