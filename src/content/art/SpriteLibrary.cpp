#include "content/art/SpriteLibrary.h"

#include "content/FlagSet.h"

#include "content/art/UiSprites.h"
#include "platform/log.h"
#include "platform/render.h"

#include <map>
#include <mutex>
#include <set>
#include <string>

namespace art {

std::shared_ptr<Texture> LoadSprite(std::string_view name, ImageDecoder images) {
  if (auto generated = SpriteTexture(name)) return generated;
  // Flags come from the flag set built with the game ("flag_<code>").
  if (auto flag = flagset::FlagTexture(name, images)) return flag;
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
