#pragma once
// GPU objects made once per GL context and kept for its life: the renderers'
// programs (by name) and the GPU copies of the shared CPU assets (meshes and
// textures), made on first use and refreshed when the asset's version grows.
//
// Asset copies are keyed by the asset's address, with a weak reference to tell a
// reused address from the original. A scene reload frees the old scene's assets
// and builds equal ones at new addresses (a floor mesh per map, a video frame): a
// new asset takes over the GPU copy of a freed one with the same content instead
// of making and uploading another, so a replay creates no GL objects.
#include "platform/gl/GlShaders.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class Mesh;
class Texture;

namespace gl {

struct GpuMesh {
  unsigned vao = 0;
  unsigned vbo = 0;
  unsigned ibo = 0;
  int indexCount = 0;
};

// Running totals since the context was made: what was created and what was sent.
struct GpuObjectCounts {
  int programsMade = 0;
  int meshesMade = 0;   // vertex array + buffers
  int texturesMade = 0; // asset textures (not the white texel)
  int meshUploads = 0;
  int textureUploads = 0;
  int reused = 0; // assets that took over a freed asset's copy without an upload
};

class GlResources {
public:
  GlResources();
  ~GlResources();
  GlResources(const GlResources&) = delete;
  GlResources& operator=(const GlResources&) = delete;

  // The named program of the renderer's shader set, compiled on first request (or
  // taken from BeginPrograms'); 0 when it does not compile (asked again, it is not retried).
  unsigned Program(std::string_view name);
  // Asks for the compile and link of every program of the set at once, waiting on none,
  // so the driver works on them while the caller does other things.
  void BeginPrograms();
  // False while the driver says a begun program is still compiling; a driver that cannot
  // tell (no KHR_parallel_shader_compile) is taken as done, and Program waits on it.
  bool ProgramsReady() const;

  // Binds the instance buffer's attributes (4..7) to the mesh's VAO when first made.
  const GpuMesh& MeshFor(const std::shared_ptr<Mesh>& mesh, unsigned instanceBuffer);
  // sRGB textures are colour art (decoded to linear by the sampler); others are
  // sampled as stored (UI, glyphs).
  unsigned TextureFor(const std::shared_ptr<Texture>& texture, bool srgb);
  unsigned whiteTexture() const { return white_; }

  // Frees GPU copies whose asset has been gone since the previous sweep (one sweep
  // of grace, so a reload's new assets can take them over).
  void Sweep();

  const GpuObjectCounts& counts() const { return counts_; }

private:
  struct MeshEntry {
    std::weak_ptr<Mesh> asset;
    GpuMesh gpu;
    uint64_t version = ~0ull;
    uint64_t content = 0; // fingerprint of what was uploaded
    bool condemned = false;
  };
  struct TextureEntry {
    std::weak_ptr<Texture> asset;
    unsigned id = 0;
    uint64_t version = ~0ull;
    uint64_t content = 0;
    int width = 0, height = 0;
    bool condemned = false;
  };
  std::unordered_map<std::string, unsigned> programs_;
  std::unordered_map<std::string, PendingProgram> pending_; // begun, not yet taken
  bool completionStatus_ = false;                           // the driver answers whether a program is done
  std::unordered_map<const Mesh*, MeshEntry> meshes_;
  std::unordered_map<const Texture*, TextureEntry> textures_[2];
  unsigned white_ = 0;
  GpuObjectCounts counts_;

  // Moves the GPU copy of a freed asset with `content` into `into`; false when none.
  bool AdoptMesh(const Mesh* key, MeshEntry& into, uint64_t content);
  bool AdoptTexture(std::unordered_map<const Texture*, TextureEntry>& map, const Texture* key,
                    TextureEntry& into, uint64_t content);
  void MakeMesh(GpuMesh& gpu, unsigned instanceBuffer);
  // Level 0 and every level below it, made on the CPU, into the bound texture.
  void UploadWithLevels(const Texture& texture, bool srgb);
  std::vector<uint8_t> levelA_, levelB_; // scratch for the levels, kept between uploads
};

// Fingerprints of an asset's content (vertices and indices; size and pixels).
uint64_t ContentFingerprint(const Mesh& mesh);
uint64_t ContentFingerprint(const Texture& texture);

} // namespace gl
