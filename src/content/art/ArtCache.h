#pragma once
// Generated art kept on disk between starts, so a start reads its pictures back
// instead of painting them again. A file is found by the art's name and holds the
// key of what made it (the art code's hash, built in, and the version of the C library
// whose maths the painters call), its size and a checksum: a file that is damaged,
// stale or of another size is ignored and painted again. Off until a folder is set
// (the desktop window sets the XDG cache folder; headless runs and tests keep none).
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class Texture;

namespace art {

void SetArtCacheFolder(const std::filesystem::path& folder); // empty: no cache
std::filesystem::path ArtCacheFolder();
// The desktop's place for it: "catarena/art" in the XDG cache home ($XDG_CACHE_HOME when
// absolute, else ~/.cache); empty when neither is known.
std::filesystem::path DesktopArtCacheFolder();

// Fills `texture` (whose width and height say the size wanted) from the cache; false
// when the cache has no good copy.
bool ReadCachedArt(std::string_view name, Texture& texture);
// Keeps the texture's pixels for the next start; a failure is logged and forgotten.
void WriteCachedArt(std::string_view name, const Texture& texture);

// A texture of this size whose pixels are made when it is first drawn: read back from
// the cache, or painted by `paint` (which fills a texture already of this size) and kept.
std::shared_ptr<Texture> LazyArt(std::string name, int width, int height,
                                 std::function<void(Texture&)> paint);

} // namespace art
