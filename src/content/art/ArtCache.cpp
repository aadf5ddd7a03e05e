/*
 * Keeps painted textures on disk and falls back to painting when a file does not match. LazyArt
 * ties it together: the texture's painter asks ReadCachedArt first, and only on a miss paints and
 * calls WriteCachedArt. Both sides derive the path from FileOf and the key from KeyOf, so a change
 * to either function turns existing files into misses. The folder is the shared state, copied out
 * under its mutex; while it is empty, reading and writing do nothing.
 */
#include "content/art/ArtCache.h"

#include "content/art/ArtKey.h"
#include "platform/log.h"
#include "platform/render.h"

#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <system_error>
#include <vector>

namespace art {
namespace {

constexpr char kMagic[8] = {'c', 'a', 't', 'a', 'r', 't', '0', '1'};

// Written to the file as it lies in memory, followed directly by the pixels, so the numbers have
// the byte order of the machine.
struct Header {
  char magic[8];
  uint64_t key;
  uint32_t width;
  uint32_t height;
  uint64_t checksum;
};
// 8 + 8 + 4 + 4 + 8 bytes: the fields leave no padding, so no undefined bytes reach the file.
static_assert(sizeof(Header) == 32);

std::mutex folderMutex;
std::filesystem::path folder; // guarded by folderMutex

// FNV-1a over 64-bit words.
uint64_t Checksum(const std::vector<uint8_t>& bytes) {
  uint64_t h = 14695981039346656037ull;
  size_t i = 0;
  // Whole words first, then the remaining bytes one by one: 20 bytes are two words and four single
  // steps. The copy into w avoids an unaligned read.
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t w = 0;
    std::memcpy(&w, bytes.data() + i, 8);
    h = (h ^ w) * 1099511628211ull;
  }
  for (; i < bytes.size(); ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

// What made the pixels: the art code (hashed at build time), the C library whose
// maths it calls (the version it was built against), and the art's own name and size.
uint64_t KeyOf(std::string_view name, int width, int height) {
  uint64_t h = CATARENA_ART_KEY;
  auto mix = [&h](std::string_view s) {
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    // A closing mark after each string, so that "ab" then "c" does not mix like "a" then "bc".
    h = (h ^ 0xff) * 1099511628211ull;
  };
#if defined(__GLIBC__)
  // The version becomes one number: 2.31 gives "2031".
  mix(std::to_string(__GLIBC__ * 1000 + __GLIBC_MINOR__));
#endif
  mix(name);
  for (uint64_t v : {static_cast<uint64_t>(width), static_cast<uint64_t>(height)})
    h = (h ^ v) * 1099511628211ull;
  return h;
}

// Names are ours ("skin_Ginger", "icon_coin"); anything else is kept out of paths.
std::filesystem::path FileOf(const std::filesystem::path& dir, std::string_view name) {
  std::string file;
  // Different names can end up at one path ("a.b" and "a b" both give "a_b"), but KeyOf mixes the
  // unchanged name, so one is not taken for the other.
  for (char c : name) file += (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') ? c : '_';
  return dir / (file + ".art");
}

} // namespace

void SetArtCacheFolder(const std::filesystem::path& dir) {
  std::lock_guard lock(folderMutex);
  folder = dir;
}

std::filesystem::path ArtCacheFolder() {
  std::lock_guard lock(folderMutex);
  return folder;
}

std::filesystem::path DesktopArtCacheFolder() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && std::filesystem::path(xdg).is_absolute()) return std::filesystem::path(xdg) / "catarena" / "art";
  const char* home = std::getenv("HOME");
  if (home && std::filesystem::path(home).is_absolute())
    return std::filesystem::path(home) / ".cache" / "catarena" / "art";
  return {};
}

bool ReadCachedArt(std::string_view name, Texture& texture) {
  const std::filesystem::path dir = ArtCacheFolder();
  if (dir.empty() || texture.width <= 0 || texture.height <= 0) return false;
  const std::filesystem::path path = FileOf(dir, name);
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const size_t bytes = static_cast<size_t>(texture.width) * static_cast<size_t>(texture.height) * 4u;
  Header h{};
  // Read into a buffer of its own, so the texture is left as it was whenever the answer is false.
  std::vector<uint8_t> pixels(bytes);
  const bool read = in.read(reinterpret_cast<char*>(&h), sizeof h) &&
                    in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(bytes));
  // The file must end exactly after the pixels: for 64 x 64 that is 32 + 16384 bytes. A shorter
  // one fails the read, a longer one fails here.
  const bool whole = read && in.peek() == std::char_traits<char>::eof();
  if (!whole || std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 ||
      h.key != KeyOf(name, texture.width, texture.height) ||
      h.width != static_cast<uint32_t>(texture.width) || h.height != static_cast<uint32_t>(texture.height) ||
      h.checksum != Checksum(pixels)) {
    // Stale (other art code) or damaged: painted again and written over.
    spdlog::info("art cache: {} is out of date or damaged, painting it again", path.string());
    return false;
  }
  texture.rgba = std::move(pixels);
  texture.Touch();
  return true;
}

void WriteCachedArt(std::string_view name, const Texture& texture) {
  const std::filesystem::path dir = ArtCacheFolder();
  const size_t bytes = static_cast<size_t>(texture.width) * static_cast<size_t>(texture.height) * 4u;
  if (dir.empty() || texture.width <= 0 || texture.height <= 0 || texture.rgba.size() != bytes) return;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::filesystem::path path = FileOf(dir, name);
  // Written beside and renamed over: a reader (another window starting) never sees half a file.
  static std::atomic<unsigned> serial{0};
  static const unsigned process = std::random_device{}(); // another window may be writing too
  std::filesystem::path part = path;
  // The part file lies in the same folder as its target, so the rename does not cross file
  // systems. The random number tells processes apart, the serial the writes within one.
  part += fmt::format(".{:08x}-{}.part", process, serial++);
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.key = KeyOf(name, texture.width, texture.height);
  h.width = static_cast<uint32_t>(texture.width);
  h.height = static_cast<uint32_t>(texture.height);
  h.checksum = Checksum(texture.rgba);
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    out.write(reinterpret_cast<const char*>(texture.rgba.data()), static_cast<std::streamsize>(bytes));
    // One test covers the opening, both writes and the flush, because a stream that has failed
    // stays failed. The block around it closes the file before the rename.
    if (!out.flush()) {
      out.close();
      std::filesystem::remove(part, ec);
      spdlog::warn("art cache: cannot write {}; the art is painted again next time", path.string());
      return;
    }
  }
  std::filesystem::rename(part, path, ec);
  if (ec) {
    std::filesystem::remove(part, ec);
    spdlog::warn("art cache: cannot write {}; the art is painted again next time", path.string());
  }
}

std::shared_ptr<Texture> LazyArt(std::string name, int width, int height,
                                 std::function<void(Texture&)> paint) {
  auto t = std::make_shared<Texture>();
  t->width = width;
  t->height = height;
  t->remakeable = true; // the cache (or the painting) gives the same pixels again
  // Reading needs just the width and height, so it comes before Resize gives the painter its
  // pixels to fill. Writing comes last, as it refuses a texture whose pixel count does not fit its
  // size.
  t->painter = [name = std::move(name), paint = std::move(paint)](Texture& texture) {
    if (ReadCachedArt(name, texture)) return;
    texture.Resize(texture.width, texture.height);
    paint(texture);
    texture.Touch();
    WriteCachedArt(name, texture);
  };
  return t;
}

} // namespace art
