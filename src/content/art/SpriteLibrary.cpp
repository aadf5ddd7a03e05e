#include "content/art/SpriteLibrary.h"

#include "content/FlagSet.h"

#include "content/art/UiSprites.h"
#include "platform/log.h"
#include "platform/render.h"

#include <map>
#include <mutex>
#include <string>

namespace art {

std::shared_ptr<Texture> LoadSprite(std::string_view name) {
  if (auto generated = SpriteTexture(name)) return generated;
  // Flags come from the flag set built with the game ("flag_<code>").
  return flagset::FlagTexture(name);
}

} // namespace art
