#include "platform/gl/LabelPlacer.h"

#include <algorithm>
#include <cmath>

namespace gl {
namespace {

float Area(const UiRect& r) { return std::max(0.0f, r.size().x) * std::max(0.0f, r.size().y); }

float OverlapArea(const UiRect& a, const UiRect& b) {
  const float w = std::min(a.max.x, b.max.x) - std::max(a.min.x, b.min.x);
  const float h = std::min(a.max.y, b.max.y) - std::max(a.min.y, b.min.y);
  return w > 0 && h > 0 ? w * h : 0.0f;
}

float Smoothstep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// How much of a push `a` takes from its meeting with `b` (b takes the rest): none when
// it outranks, all when outranked, and at equal rank a share that grows with its depth,
// so two plates passing each other trade places smoothly.
float ShareOf(const Plate& a, const Plate& b) {
  if (a.rank != b.rank) return a.rank < b.rank ? 1.0f : 0.0f;
  const float da = std::max(a.depth, 0.1f), db = std::max(b.depth, 0.1f);
  return std::clamp(da / (da + db), 0.1f, 0.9f);
}

// How far a plate's nudge may still go along `dir` (a unit axis) before its limits.
float Room(const Plate& p, Vec2 dir, const PlacerSettings& s) {
  const Vec2 size = p.home.size();
  if (dir.y > 0) return s.maxUp * size.y - p.want.y;
  if (dir.y < 0) return p.want.y + s.maxDown * size.y;
  if (dir.x > 0) return s.maxSide * size.x - p.want.x;
  return p.want.x + s.maxSide * size.x;
}

void Clamp(Plate& p, const PlacerSettings& s) {
  const Vec2 size = p.home.size();
  p.want.x = std::clamp(p.want.x, -s.maxSide * size.x, s.maxSide * size.x);
  p.want.y = std::clamp(p.want.y, -s.maxDown * size.y, s.maxUp * size.y);
}

// Pushes a pair apart the shortest way out of their overlap (gap included) that both
// have room for, each by its share; with no such way, the shortest one as far as it goes.
void Separate(Plate& a, Plate& b, const PlacerSettings& s) {
  const float half = 0.5f * s.gap * std::max(a.scale, b.scale);
  const UiRect ra{a.home.min + a.want - half, a.home.max + a.want + half};
  const UiRect rb{b.home.min + b.want - half, b.home.max + b.want + half};
  if (ra.min.x >= rb.max.x || rb.min.x >= ra.max.x || ra.min.y >= rb.max.y || rb.min.y >= ra.max.y) return;
  const float share = ShareOf(a, b);
  // The ways a can go (b goes the other way), up first: a plate right on another goes up.
  const struct {
    Vec2 dir;
    float amount;
  } ways[4] = {{{0, 1}, rb.max.y - ra.min.y},
               {{0, -1}, ra.max.y - rb.min.y},
               {{1, 0}, rb.max.x - ra.min.x},
               {{-1, 0}, ra.max.x - rb.min.x}};
  int best = -1, shortest = 0;
  for (int w = 0; w < 4; ++w) {
    const float amount = ways[w].amount;
    if (amount < ways[shortest].amount) shortest = w;
    const bool fits = Room(a, ways[w].dir, s) >= amount * share - 1e-3f &&
                      Room(b, -ways[w].dir, s) >= amount * (1.0f - share) - 1e-3f;
    if (fits && (best < 0 || amount < ways[best].amount)) best = w;
  }
  if (best < 0) best = shortest;
  a.want += ways[best].dir * (ways[best].amount * share);
  b.want -= ways[best].dir * (ways[best].amount * (1.0f - share));
  Clamp(a, s);
  Clamp(b, s);
}

} // namespace

void PlacePlates(std::span<Plate> plates, float dt, const PlacerSettings& s) {
  if (dt <= 0.0f || plates.empty()) return;
  const float homing = std::exp(-s.homing * dt);
  for (Plate& p : plates) {
    p.want = p.nudge * homing;
    Clamp(p, s);
  }
  for (int pass = 0; pass < s.passes; ++pass)
    for (size_t i = 0; i < plates.size(); ++i)
      for (size_t j = i + 1; j < plates.size(); ++j) Separate(plates[i], plates[j], s);

  for (Plate& p : plates) {
    Vec2 step = p.want - p.nudge;
    const float length = std::sqrt(step.x * step.x + step.y * step.y);
    const float most = s.speed * p.scale * dt;
    if (length > most) step *= most / length;
    p.nudge += step;
  }

  for (size_t i = 0; i < plates.size(); ++i) {
    Plate& p = plates[i];
    const UiRect mine = p.placed();
    const float area = Area(mine);
    float covered = 0.0f;
    for (size_t j = 0; j < plates.size() && area > 0.0f; ++j)
      if (j != i && Outranks(plates[j], p))
        covered = std::max(covered, OverlapArea(mine, plates[j].placed()) / area);
    const float target = 1.0f - Smoothstep(0.08f, 0.4f, covered) * (1.0f - s.minOpacity);
    const float most = s.fadeRate * dt;
    p.fade += std::clamp(target - p.fade, -most, most);
  }
}

} // namespace gl
