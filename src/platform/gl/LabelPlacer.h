#pragma once
// Keeps floating name plates clear of each other, frame after frame. Each plate has a
// home (where its point puts it) and carries a nudge and an opacity from the frame
// before. Where two plates meet, the lower one in rank, or at equal rank the farther
// (its share grows with its depth), moves aside the shortest way out it has room for, within a
// few plate sizes of its home; a plate still on top of one that outranks it fades. The
// nudges ease toward where they should be at a bounded speed and drift home when there
// is room, so a plate never jumps between frames. Nothing is allocated.
#include "platform/gl/UiRect.h"

#include <span>

namespace gl {

struct Plate {
  UiRect home;        // screen pixels, without the nudge
  int rank = 0;       // higher keeps its place
  float depth = 0.0f; // world units in front of the camera: nearer keeps its place
  float scale = 1.0f; // reference pixels to screen pixels: distances and speeds follow it
  Vec2 nudge{0, 0};   // in: last frame's; out: this frame's
  float fade = 1.0f;  // in: last frame's opacity; out: this frame's
  Vec2 want{0, 0};    // scratch: where the nudge should be
  UiRect placed() const { return {home.min + nudge, home.max + nudge}; }
};

struct PlacerSettings {
  float gap = 3.0f;        // reference pixels kept between plates
  float maxUp = 1.3f;      // furthest nudges, in plate heights and widths: up,
  float maxDown = 0.45f;   // down (toward the cat),
  float maxSide = 0.35f;   // and to either side
  float speed = 150.0f;    // reference pixels per second the nudge may move at most
  float homing = 2.0f;     // per second: how fast a nudge drifts home when there is room
  float fadeRate = 5.0f;   // opacity per second
  float minOpacity = 0.3f; // of a plate covered by one that outranks it
  int passes = 4;          // separation sweeps per frame
};

// Moves the plates' nudges and opacities on by `dt` seconds (0: nothing moves).
void PlacePlates(std::span<Plate> plates, float dt, const PlacerSettings& settings = {});

// Whether a outranks b: higher rank, or at equal rank nearer.
inline bool Outranks(const Plate& a, const Plate& b) {
  return a.rank != b.rank ? a.rank > b.rank : a.depth < b.depth;
}

} // namespace gl
