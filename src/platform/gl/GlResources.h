#pragma once
// GPU copies of the shared CPU assets (meshes and textures), made on first use
// and refreshed when the asset's version grows. Keys are the asset's address;
// a weak reference tells a reused address from the original.
#include <cstdint>
#include <memory>
#include <unordered_map>

class Mesh;
class Texture;

namespace gl {

struct GpuMesh {
  unsigned vao = 0;
  unsigned vbo = 0;
  unsigned ibo = 0;
  int indexCount = 0;
};

class GlResources {
public:
  GlResources();
  ~GlResources();
  GlResources(const GlResources&) = delete;
  GlResources& operator=(const GlResources&) = delete;

  // Binds the instance buffer's attributes (4..7) to the mesh's VAO when first made.
  const GpuMesh& MeshFor(const std::shared_ptr<Mesh>& mesh, unsigned instanceBuffer);
  // sRGB textures are colour art (decoded to linear by the sampler); others are
  // sampled as stored (UI, glyphs).
  unsigned TextureFor(const std::shared_ptr<Texture>& texture, bool srgb);
  unsigned whiteTexture() const { return white_; }

  // Frees GPU copies whose asset is gone.
  void Sweep();

private:
  struct MeshEntry {
    std::weak_ptr<Mesh> asset;
    GpuMesh gpu;
    uint64_t version = ~0ull;
  };
  struct TextureEntry {
    std::weak_ptr<Texture> asset;
    unsigned id = 0;
    uint64_t version = ~0ull;
    int width = 0, height = 0;
  };
  std::unordered_map<const Mesh*, MeshEntry> meshes_;
  std::unordered_map<const Texture*, TextureEntry> textures_[2];
  unsigned white_ = 0;
};

} // namespace gl
