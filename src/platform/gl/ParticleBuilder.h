#pragma once
// Turns a particle effect's state (kind, colour, count, elapsed time, seed) into
// camera-facing quads. The motion is a pure function of that state, so pooled
// effects need no per-particle storage.
#include "platform/maths.h"

#include <vector>

class ParticleEffect;
class Trail;

namespace gl {

struct ParticleQuadVertex {
  Vec3 position;
  Vec2 uv;
  Vec4 color;
};

struct ParticleFrame {
  Vec3 origin;
  Vec3 forward; // the effect object's forward (speed trails stream behind it)
  float scale = 1.0f;
  Vec3 cameraRight;
  Vec3 cameraUp;
};

// Quads are soft round blobs: the fragment shader fades with the distance from the
// middle of their texture square. A quad whose texture coordinates run only across
// (u fixed at 0.5) is a band with soft edges and a bright middle line instead; rings,
// streaks and trails are made of those.

// Appends four vertices per live particle; stops at `maxVertices`. Returns the
// number of particles added.
int AppendParticles(const ParticleEffect& effect, const ParticleFrame& frame,
                    std::vector<ParticleQuadVertex>& out, size_t maxVertices);

// Appends a trail's ribbon, facing the viewer at `eye`; `scale` multiplies its width.
// Returns the number of quads added.
int AppendTrail(const Trail& trail, const Vec3& eye, float scale, std::vector<ParticleQuadVertex>& out,
                size_t maxVertices);

} // namespace gl
