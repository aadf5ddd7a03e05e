#pragma once
// Turns a particle effect's state (kind, colour, count, elapsed time, seed) into
// camera-facing quads. The motion is a pure function of that state, so pooled
// effects need no per-particle storage.
#include "platform/maths.h"

#include <vector>

class ParticleEffect;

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

// Appends four vertices per live particle; stops at `maxVertices`. Returns the
// number of particles added.
int AppendParticles(const ParticleEffect& effect, const ParticleFrame& frame,
                    std::vector<ParticleQuadVertex>& out, size_t maxVertices);

} // namespace gl
