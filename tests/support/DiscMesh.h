#pragma once
// A closed disc platform for physics and navigation fixtures: top at y = 0, one unit
// thick, triangles wound counter-clockwise seen from outside.
#include "platform/physics.h"

#include <cmath>
#include <cstdint>
#include <memory>

inline std::shared_ptr<CollisionMesh> DiscMesh(float radius, int segments) {
  auto m = std::make_shared<CollisionMesh>();
  m->vertices = {{0, 0, 0}, {0, -1, 0}};
  for (int i = 0; i < segments; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(segments);
    m->vertices.push_back({radius * std::cos(a), 0, radius * std::sin(a)});
    m->vertices.push_back({radius * std::cos(a), -1, radius * std::sin(a)});
  }
  for (int i = 0; i < segments; ++i) {
    const uint32_t t0 = 2 + 2 * static_cast<uint32_t>(i), b0 = t0 + 1;
    const uint32_t t1 = 2 + 2 * static_cast<uint32_t>((i + 1) % segments), b1 = t1 + 1;
    m->indices.insert(m->indices.end(), {0, t1, t0});  // top, facing up
    m->indices.insert(m->indices.end(), {1, b0, b1});  // bottom, facing down
    m->indices.insert(m->indices.end(), {t0, t1, b1}); // side, facing out
    m->indices.insert(m->indices.end(), {t0, b1, b0});
  }
  return m;
}
