/*
 * Turns mesh and texture assets into GL objects on demand and keeps them in maps keyed by asset
 * address, next to shader programs kept by name. MeshFor and TextureFor return the stored object
 * while the entry's weak pointer and version still match the asset. A new asset held in memory is
 * fingerprinted and may take over the GL objects of a freed one, which saves the upload when the
 * content is equal. Sweep deletes what was not taken over. BeginPrograms starts builds that
 * ProgramsReady polls and Program collects. The GL context must be current from constructor to
 * destructor.
 */
#include "platform/gl/GlResources.h"

#include "platform/gl/GlShaders.h"
#include "platform/gl/MipChain.h"
#include "platform/render.h"

#include "platform/gl/GlApi.h"
#ifdef __EMSCRIPTEN__
#include <emscripten/html5_webgl.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace gl {
namespace {

// FNV-1a over 64-bit words: fingerprints are taken once per new asset, so a
// texture's megabyte costs well under a millisecond.
void MixWords(uint64_t& h, const void* data, size_t bytes) {
  // Whole words go first, then the leftover bytes one by one: 20 bytes make two word steps and
  // four byte steps. Copying with memcpy lets the data start at any alignment.
  const auto* p = static_cast<const unsigned char*>(data);
  size_t i = 0;
  for (; i + 8 <= bytes; i += 8) {
    uint64_t w = 0;
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * 1099511628211ull;
  }
  for (; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
}

constexpr uint64_t kFnvBasis = 14695981039346656037ull;

// GL_COMPLETION_STATUS_KHR (KHR_ and ARB_parallel_shader_compile), which GLES 3.0's
// header does not have.
constexpr GLenum kCompletionStatus = 0x91B1;

} // namespace

uint64_t ContentFingerprint(const Mesh& mesh) {
  uint64_t h = kFnvBasis;
  // The counts are mixed in first, so the same bytes divided differently between vertices and
  // indices give another hash.
  const uint64_t sizes[2] = {mesh.vertices.size(), mesh.indices.size()};
  MixWords(h, sizes, sizeof sizes);
  MixWords(h, mesh.vertices.data(), mesh.vertices.size() * sizeof(Vertex));
  MixWords(h, mesh.indices.data(), mesh.indices.size() * sizeof(uint32_t));
  return h | 1u; // never 0: 0 means "not known"
}

uint64_t ContentFingerprint(const Texture& texture) {
  uint64_t h = kFnvBasis;
  // An 8x2 and a 4x4 image both hold 64 bytes, so the size must be part of the hash to tell them
  // apart.
  const int64_t sizes[2] = {texture.width, texture.height};
  MixWords(h, sizes, sizeof sizes);
  MixWords(h, texture.rgba.data(), texture.rgba.size());
  return h | 1u;
}

GlResources::GlResources() {
  // The same query under either name (and value).
#ifdef __EMSCRIPTEN__
  completionStatus_ = emscripten_webgl_enable_extension(emscripten_webgl_get_current_context(),
                                                        "KHR_parallel_shader_compile");
#else
  completionStatus_ = epoxy_has_gl_extension("GL_KHR_parallel_shader_compile") ||
                      epoxy_has_gl_extension("GL_ARB_parallel_shader_compile");
#endif
  // One opaque white texel, which TextureFor returns when it has nothing else to give. The default
  // minifying filter expects mipmap levels; with only level 0 the texture would be incomplete, so
  // the filter is set to nearest.
  const uint32_t pixel = 0xffffffffu;
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// A program still in pending_ also owns its two shader objects, so those entries are freed apart
// from the finished ones. No name is in both maps, so nothing is deleted twice.
GlResources::~GlResources() {
  for (auto& [name, p] : pending_) {
    glDeleteProgram(p.program);
    glDeleteShader(p.vertex);
    glDeleteShader(p.fragment);
  }
  for (auto& [name, program] : programs_)
    if (program) glDeleteProgram(program);
  for (auto& [key, e] : meshes_) {
    glDeleteVertexArrays(1, &e.gpu.vao);
    glDeleteBuffers(1, &e.gpu.vbo);
    glDeleteBuffers(1, &e.gpu.ibo);
  }
  for (auto& map : textures_)
    for (auto& [key, e] : map) glDeleteTextures(1, &e.id);
  glDeleteTextures(1, &white_);
}

// Returns the stored program, or finishes one that BeginPrograms started, or compiles it on the
// spot. A result of 0 is stored too, so a name that failed is not built again on every call, and
// callers must expect 0.
unsigned GlResources::Program(std::string_view name) {
  auto it = programs_.find(std::string(name));
  if (it != programs_.end()) return it->second;
  const ShaderSource& source = FindShader(name);
  unsigned program = 0;
  if (auto begun = pending_.find(std::string(name)); begun != pending_.end()) {
    program = FinishProgram(begun->second, source.name);
    pending_.erase(begun);
  } else {
    program = CompileProgram(source, kContextDialect);
  }
  if (program) ++counts_.programsMade;
  programs_.emplace(std::string(name), program);
  return program;
}

// Names that are already built or already begun are skipped, so calling this again starts nothing
// twice.
void GlResources::BeginPrograms() {
  for (const ShaderSource& source : ShaderSources())
    if (!programs_.count(source.name) && !pending_.count(source.name))
      pending_.emplace(source.name, BeginProgram(source, kContextDialect));
}

// Without the extension there is no way to ask without waiting, so the answer is true and Program
// does any waiting itself. It is also true when nothing is pending.
bool GlResources::ProgramsReady() const {
  if (!completionStatus_) return true;
  for (const auto& [name, p] : pending_) {
    GLint done = 0;
    glGetProgramiv(p.program, kCompletionStatus, &done);
    if (!done) return false;
  }
  return true;
}

// The vertex array records, for each attribute, the buffer bound at the time of its pointer call.
// That is why vbo is bound for attributes 0 to 3 and instanceBuffer for 4 to 7. The instance
// buffer is thus fixed when the mesh is made: later MeshFor calls that find or adopt this vertex
// array do not apply a different one.
void GlResources::MakeMesh(GpuMesh& gpu, unsigned instanceBuffer) {
  glGenVertexArrays(1, &gpu.vao);
  glGenBuffers(1, &gpu.vbo);
  glGenBuffers(1, &gpu.ibo);
  ++counts_.meshesMade;
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  // A matrix attribute takes four consecutive vec4 slots, one per quarter of Mat4. The divisor of
  // 1 moves them on once per instance instead of once per vertex.
  for (int i = 0; i < 4; ++i) {
    glEnableVertexAttribArray(static_cast<GLuint>(4 + i));
    glVertexAttribPointer(static_cast<GLuint>(4 + i), 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                          reinterpret_cast<void*>(sizeof(Vec4) * static_cast<size_t>(i)));
    glVertexAttribDivisor(static_cast<GLuint>(4 + i), 1);
  }
  // The index buffer binding is part of the vertex array's state, so this must happen while
  // gpu.vao is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
}

bool GlResources::AdoptMesh(const Mesh* key, MeshEntry& into, uint64_t content) {
  // A freed copy of the same content first (no upload); else any freed copy (no
  // new objects, the buffers are filled again).
  auto donor = meshes_.end();
  // Only entries whose asset is gone can give up their buffers. An equal fingerprint ends the
  // search; otherwise the first freed entry found is kept as the fallback.
  for (auto it = meshes_.begin(); it != meshes_.end(); ++it) {
    if (it->first == key || !it->second.gpu.vao || !it->second.asset.expired()) continue;
    if (it->second.content == content) {
      donor = it;
      break;
    }
    if (donor == meshes_.end()) donor = it;
  }
  if (donor == meshes_.end()) return false;
  into.gpu = donor->second.gpu;
  into.content = donor->second.content;
  // The GL objects now belong to `into`, so the donor entry is dropped without deleting them.
  meshes_.erase(donor);
  return true;
}

// The mesh must not be null. The returned reference points into the map entry, which stays as long
// as the asset lives.
const GpuMesh& GlResources::MeshFor(const std::shared_ptr<Mesh>& mesh, unsigned instanceBuffer) {
  auto& e = meshes_[mesh.get()];
  if (e.asset.lock() != mesh) {
    // A new asset (or a new one at a freed one's address): it may carry what a
    // freed copy already holds.
    e.asset = mesh;
    e.condemned = false;
    const uint64_t content = ContentFingerprint(*mesh);
    if (e.gpu.vao && e.content == content) {
      e.version = mesh->version;
      ++counts_.reused;
      return e.gpu;
    }
    // This value marks the entry as not holding the mesh's data yet. Adoption may bring buffers
    // with other content, and then the comparison below fails and the upload further down refills
    // them.
    e.version = ~0ull;
    if (!e.gpu.vao && AdoptMesh(mesh.get(), e, content) && e.content == content) {
      e.version = mesh->version;
      ++counts_.reused;
      return e.gpu;
    }
    e.content = content;
  } else if (e.version == mesh->version && e.gpu.vao) {
    return e.gpu;
  } else if (e.version != ~0ull) {
    e.content = ContentFingerprint(*mesh); // changed in place
  }
  if (!e.gpu.vao) MakeMesh(e.gpu, instanceBuffer);
  // The vertex array has to be bound before the index buffer, or the index binding would change
  // whichever vertex array was current. glBufferData sets a new size each time, so adopted buffers
  // of any length will do.
  glBindVertexArray(e.gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, e.gpu.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(Vertex)),
               mesh->vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.gpu.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)),
               mesh->indices.data(), GL_STATIC_DRAW);
  ++counts_.meshUploads;
  e.gpu.indexCount = static_cast<int>(mesh->indices.size());
  e.version = mesh->version;
  return e.gpu;
}

bool GlResources::AdoptTexture(std::unordered_map<const Texture*, TextureEntry>& map, const Texture* key,
                               TextureEntry& into, uint64_t content) {
  auto donor = map.end();
  for (auto it = map.begin(); it != map.end(); ++it) {
    const TextureEntry& d = it->second;
    if (it->first == key || !d.id || !d.asset.expired()) continue;
    if (d.content == content) {
      donor = it;
      break;
    }
    // The fallback must match in size, while a content match is taken at once and its size is
    // compared by the caller.
    if (donor == map.end() && d.width == key->width && d.height == key->height) donor = it;
  }
  if (donor == map.end()) return false;
  into.id = donor->second.id;
  into.width = donor->second.width;
  into.height = donor->second.height;
  into.content = donor->second.content;
  // Erasing another element of an unordered_map leaves references valid, so `into`, itself an
  // entry of this map, can still be used afterwards.
  map.erase(donor);
  return true;
}

unsigned GlResources::TextureFor(const std::shared_ptr<Texture>& texture, bool srgb) {
  if (!texture || texture->width <= 0 || texture->height <= 0) return white_;
  const bool external = static_cast<bool>(texture->gpuSource);
  // The two maps are separate because the internal format differs, so one asset used both ways has
  // two GL textures.
  auto& map = textures_[srgb ? 1 : 0];
  // Drawn as uploaded: art whose memory copy was let go needs no pixels here.
  if (auto known = map.find(texture.get()); known != map.end() && known->second.id &&
                                            known->second.version == texture->version &&
                                            known->second.asset.lock() == texture)
    return known->second.id;
  // This comes before the map lookup that creates entries, so an asset without pixels leaves no
  // empty entry behind.
  if (!external && !texture->EnsurePixels()) return white_;
  auto& e = map[texture.get()];
  bool filled = false;  // the GL texture holds pixels of this size (sub-image updates suffice)
  bool inPlace = false; // the same asset's pixels changed (a video frame)
  if (e.asset.lock() != texture) {
    e.asset = texture;
    e.condemned = false;
    // Pixels from outside memory have no fingerprint to match a freed copy by.
    const uint64_t content = external ? 0 : ContentFingerprint(*texture);
    // An entry that already has a texture, left by a freed asset at the same address, keeps it and
    // looks for no donor.
    if (!e.id && !external) AdoptTexture(map, texture.get(), e, content);
    if (!external && e.id && e.content == content && e.width == texture->width &&
        e.height == texture->height) {
      e.version = texture->version;
      ++counts_.reused;
      texture->ReleasePixels();
      return e.id;
    }
    filled = e.id && e.width == texture->width && e.height == texture->height;
    // External sources store 0 here, which no fingerprint equals, so their textures are never
    // mistaken for matching content.
    e.content = content;
  } else if (e.version == texture->version && e.id) {
    return e.id;
  } else {
    // Sub-image updates need storage of exactly this size. A picture going from 640x360 to
    // 1280x720 makes filled false and gets new storage.
    filled = e.version != ~0ull && e.width == texture->width && e.height == texture->height;
    inPlace = true;
    e.content = 0; // changed in place (a video frame): not worth a fingerprint per frame
  }
  if (!e.id) {
    glGenTextures(1, &e.id);
    ++counts_.texturesMade;
  }
  glBindTexture(GL_TEXTURE_2D, e.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (external) {
    // Nothing to show yet (the source has no frame): a texture with no pixels stays
    // unused, and the next draw asks again.
    if (!texture->gpuSource(!filled, srgb) && !filled) return white_;
  } else if (filled && inPlace) {
    // Only level 0 is replaced here; glGenerateMipmap below brings the smaller levels into line
    // with it.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture->width, texture->height, GL_RGBA, GL_UNSIGNED_BYTE,
                    texture->rgba.data());
  } else {
    UploadWithLevels(*texture, srgb);
    texture->ReleasePixels(); // the GPU holds them now (when they can be made again)
  }
  ++counts_.textureUploads;
  // A texture changed in place (a video's frames) has the GPU remake its levels; art
  // uploaded once comes with its own (MipChain.h).
  if (external || inPlace) glGenerateMipmap(GL_TEXTURE_2D);
  // This filter needs every level down to 1x1, which either UploadWithLevels or glGenerateMipmap
  // has supplied by now.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // World art wraps (skins meet at the back seam); UI art must not bleed.
  const GLint wrap = srgb ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  // Recorded only after the pixels are in place; the early return above skips this, so the entry
  // does not pass for up to date.
  e.width = texture->width;
  e.height = texture->height;
  e.version = texture->version;
  return e.id;
}

// Fills the texture currently bound to GL_TEXTURE_2D. Sizes halve, rounding down but not below 1:
// 8x2 is followed by 4x1, 2x1 and 1x1.
void GlResources::UploadWithLevels(const Texture& texture, bool srgb) {
  const GLint format = srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8;
  int w = texture.width, h = texture.height;
  glTexImage2D(GL_TEXTURE_2D, 0, format, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texture.rgba.data());
  const uint8_t* above = texture.rgba.data();
  for (int level = 1; w > 1 || h > 1; ++level) {
    // Each level is computed from the one above, so two buffers take turns: with a single one, the
    // output would overwrite its own input.
    std::vector<uint8_t>& next = level % 2 ? levelA_ : levelB_;
    // Takes the size of the level above, so it must run before w and h are halved.
    DownsampleLevel(above, w, h, srgb, next);
    w = std::max(1, w / 2);
    h = std::max(1, h / 2);
    glTexImage2D(GL_TEXTURE_2D, level, format, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
    above = next.data();
  }
}

// A freed asset's objects survive one sweep and go in the next: the first marks the entry, the
// second deletes it. In between, a new asset can still adopt them, and MeshFor or TextureFor
// clears the mark when a new asset takes over the entry at the same address.
void GlResources::Sweep() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    MeshEntry& e = it->second;
    if (!e.asset.expired()) {
      e.condemned = false;
      ++it;
    } else if (!e.condemned) {
      e.condemned = true;
      ++it;
    } else {
      glDeleteVertexArrays(1, &e.gpu.vao);
      glDeleteBuffers(1, &e.gpu.vbo);
      glDeleteBuffers(1, &e.gpu.ibo);
      it = meshes_.erase(it);
    }
  }
  for (auto& map : textures_) {
    for (auto it = map.begin(); it != map.end();) {
      TextureEntry& e = it->second;
      if (!e.asset.expired()) {
        e.condemned = false;
        ++it;
      } else if (!e.condemned) {
        e.condemned = true;
        ++it;
      } else {
        glDeleteTextures(1, &e.id);
        it = map.erase(it);
      }
    }
  }
}

} // namespace gl
