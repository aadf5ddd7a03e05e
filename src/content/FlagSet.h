#pragma once
// The flag set the scene configures on its CountryFlags object.
//
// Order: alphabetical by country code, except the fallback flag "us", which is
// fixed at position 55 (the position the lookup falls back to). The set holds
// every country the language table pairs with a language, plus a few more so the
// bots' random flags look varied. The images are built into
// <build>/assets/flags/<code>.png by cmake/Flags.cmake, which reads the codes
// from FlagSet.cpp, and installed as <prefix>/share/catarena/flags (assets.h finds
// whichever applies).
#include "platform/image.h"
#include "platform/ui.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

class Texture;

namespace flagset {
extern const std::array<std::string_view, 64> kCodes;
inline constexpr int kFallbackPosition = 55;

// Sprites "flag_<code>" in set order.
std::vector<Sprite> MakeFlagSet();
// Where the built image of a flag lives.
std::filesystem::path ImagePath(std::string_view code);
// The image behind a sprite "flag_<code>", loaded once and shared (RGBA, top row
// first) by the platform's decoder (Engine::imageDecoder); null for other sprite names
// or a missing file. For the UI's sprite resolver.
std::shared_ptr<Texture> FlagTexture(std::string_view spriteName, ImageDecoder decoder);
} // namespace flagset

class CountryFlags;
class GameObject;
// Puts the CountryFlags behaviour with this set on `object`.
CountryFlags* AddCountryFlags(GameObject& object);
