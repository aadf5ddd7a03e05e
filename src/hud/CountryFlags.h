#pragma once
// Flag images for the name labels. The player's flag follows the device language
// (language name -> ISO 639-1 code -> ISO 3166-1 country code -> image named after
// it); bots get a random one. Lookups are class-level over shared tables, so the
// lobby and the labels reach them without a reference; the one CountryFlags object
// of the scene installs the configured set when it is created.
#include "platform/scene.h"
#include "platform/ui.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

class Engine;
class Random;

class CountryFlags : public Behaviour {
public:
  ~CountryFlags() override;

  // The installed set, shared by every lookup.
  static std::vector<Sprite> flagSpr;
  // The configured set: sprites "flag_<code>", code a lowercase ISO 3166-1 alpha-2
  // country code; at least kFallbackIndex + 1 images.
  std::vector<Sprite> flagRef;

  static constexpr int kFallbackIndex = 55;

  // 52 pairs laid flat: uppercase language code, then the country chosen for it.
  static constexpr std::array<std::string_view, 104> COUNTRY{
      "AF", "ZA", "AR", "SA", "BE", "BY", "BG", "BG", "BS", "BA", "CA", "ES", "CS", "CZ", "DA",
      "DK", "DE", "DE", "EL", "GR", "EN", "US", "ES", "ES", "ET", "EE", "EU", "ES", "FA", "IR",
      "FI", "FI", "FR", "FR", "GL", "ES", "HE", "IL", "HI", "IN", "HR", "HR", "ID", "ID", "IS",
      "IS", "IT", "IT", "JA", "JP", "KA", "GE", "KM", "KH", "KN", "IN", "KO", "KR", "LO", "LA",
      "LT", "LT", "MI", "NZ", "ML", "IN", "MS", "MY", "NL", "NL", "NN", "NO", "NO", "NO", "PH",
      "PH", "PT", "PT", "RO", "RO", "RU", "RU", "SK", "SK", "SL", "SI", "SO", "SO", "SQ", "AL",
      "SV", "SE", "TA", "IN", "TH", "TH", "TR", "TR", "UK", "UA", "VI", "VN", "ZH", "CN"};

  // English language names; order matters (the first name that matches wins).
  static const std::array<std::string_view, 182> LIST_LANG;
  // ISO 639-1 codes parallel to LIST_LANG.
  static const std::array<std::string_view, 182> LANG_LANG_CODE;

  // Lowercase country code for the device language of the installed engine.
  static std::string GetCountryCode();
  // Lowercase country code for a device language name ("English", "Vietnamese").
  static std::string GetCountryCode(std::string_view deviceLanguage);
  // The flag for the device language.
  static Sprite GetFlag();
  // The first flag named exactly `countryCode`, else the fallback flag.
  static Sprite GetFlag(std::string_view countryCode);
  // A uniformly drawn flag of the installed set (the installed engine's random).
  static Sprite GetRandomFlag();
  static Sprite GetRandomFlag(Random& random);

  // The code a flag sprite is named after ("flag_vn" -> "vn").
  static std::string_view FlagCode(const Sprite& flag);

protected:
  void OnCreate() override;

private:
  // The engine of the object that installed the set: device language and random.
  static Engine* engine_;
  static const CountryFlags* installer_;
};
