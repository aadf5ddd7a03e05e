#pragma once
// Sprite lookup for the window: generated art first, then the country flags
// installed as "<asset dir>/flags/flag_<code>.png". Results are kept per name.
#include <filesystem>
#include <memory>
#include <string_view>

class Texture;

namespace art {

std::shared_ptr<Texture> LoadSprite(std::string_view name);
// Reads a PNG (any format SDL2_image knows) into an RGBA texture; null on failure.
std::shared_ptr<Texture> LoadImageFile(const std::filesystem::path& file);

} // namespace art
