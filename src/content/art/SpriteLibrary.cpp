#include "content/art/SpriteLibrary.h"

#include "content/FlagSet.h"

#include "content/art/UiSprites.h"
#include "platform/log.h"
#include "platform/render.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace art {

std::shared_ptr<Texture> LoadImageFile(const std::filesystem::path& file) {
  SDL_Surface* s = IMG_Load(file.string().c_str());
  if (!s) return nullptr;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(s);
  if (!rgba) return nullptr;
  auto t = std::make_shared<Texture>();
  t->Resize(rgba->w, rgba->h);
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(&t->rgba[static_cast<size_t>(y) * static_cast<size_t>(rgba->w) * 4],
                static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch,
                static_cast<size_t>(rgba->w) * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  t->Touch();
  return t;
}

std::shared_ptr<Texture> LoadSprite(std::string_view name) {
  if (auto generated = SpriteTexture(name)) return generated;
  // Flags come from the flag set built with the game ("flag_<code>").
  if (auto flag = flagset::FlagTexture(name)) return flag;
  // Said once per name: a screen asks for its sprites every frame.
  static std::mutex mutex;
  static std::set<std::string, std::less<>> missing;
  std::lock_guard lock(mutex);
  if (missing.find(name) == missing.end()) {
    missing.emplace(name);
    spdlog::warn("sprites: no sprite named '{}'", name);
  }
  return nullptr;
}

} // namespace art
