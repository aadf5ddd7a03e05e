/*
 * Turns one ordered list of country codes into the flag sprites the scene uses and, later, into
 * their images. MakeFlagSet writes each code into a sprite name, and FlagTexture cuts it back out
 * to find the PNG, so the "flag_" prefix must be the same in both. AddCountryFlags hands the set
 * over in list order, so a position in kCodes is also the position in flagRef.
 */
#include "content/FlagSet.h"

#include "hud/CountryFlags.h"
#include "platform/assets.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/scene.h"

#include <map>
#include <string>

namespace flagset {

// Compares the two numbers only; that entry 55 is "us" rests on the order of the list below.
static_assert(kFallbackPosition == CountryFlags::kFallbackIndex);

// cmake/Flags.cmake rasterises exactly the codes between the two markers.
// flag-set-begin
const std::array<std::string_view, 64> kCodes{
    "al", "ar", "at", "au", "ba", "be", "bg", "br", //  0
    "by", "ca", "ch", "cl", "cn", "co", "cz", "de", //  8
    "dk", "ee", "eg", "es", "fi", "fr", "gb", "ge", // 16
    "gr", "hr", "hu", "id", "ie", "il", "in", "ir", // 24
    "is", "it", "jp", "ke", "kh", "kr", "la", "lt", // 32
    "ma", "mx", "my", "ng", "nl", "no", "nz", "ph", // 40
    "pl", "pt", "ro", "ru", "sa", "se", "sg", "us", // 48: 55 is the fallback
    "si", "sk", "so", "th", "tr", "ua", "vn", "za", // 56
};
// flag-set-end

std::vector<Sprite> MakeFlagSet() {
  std::vector<Sprite> set;
  set.reserve(kCodes.size());
  for (std::string_view code : kCodes) set.push_back(Sprite{"flag_" + std::string(code)});
  return set;
}

std::filesystem::path ImagePath(std::string_view code) {
  return assets::Dir() / "flags" / (std::string(code) + ".png");
}

std::shared_ptr<Texture> FlagTexture(std::string_view spriteName, ImageDecoder decoder) {
  constexpr std::string_view kPrefix = "flag_";
  // substr clamps, so a name shorter than the prefix simply fails the comparison; "flag_de" passes
  // and leaves "de".
  if (spriteName.substr(0, kPrefix.size()) != kPrefix) return nullptr;
  const std::string code(spriteName.substr(kPrefix.size()));
  // Misses are remembered too, so a missing flag is looked for once.
  static std::map<std::string, std::shared_ptr<Texture>, std::less<>> cache;
  if (auto it = cache.find(code); it != cache.end()) return it->second;
  // The reference stays valid because std::map does not move its nodes.
  std::shared_ptr<Texture>& slot = cache[code];
  slot = LoadImage(decoder, ImagePath(code));
  if (!slot) spdlog::warn("flags: cannot load '{}'", ImagePath(code).string());
  return slot;
}

} // namespace flagset

CountryFlags* AddCountryFlags(GameObject& object) {
  auto* flags = object.AddComponent<CountryFlags>();
  flags->flagRef = flagset::MakeFlagSet();
  return flags;
}
