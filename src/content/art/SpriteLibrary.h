#pragma once
// Sprite lookup for the window: generated art first, then the country flags
// installed as "<asset dir>/flags/flag_<code>.png". Results are kept per name.
#include "platform/image.h"

#include <filesystem>
#include <memory>
#include <string_view>

class Texture;

namespace art {

// `images` reads the flags (Engine::imageDecoder).
std::shared_ptr<Texture> LoadSprite(std::string_view name, ImageDecoder images);

} // namespace art
