/*
 * Maps locale strings to fixed language names, reading the environment and SDL's preferred locales
 * when no name is given. ResolveLanguage tries the option against kNames, then as a locale; an
 * empty option goes to SystemLanguage. Both rely on LanguageFromLocale, which cuts the string into
 * language and remainder, leaves Chinese to its own rules and looks the other codes up in
 * kLanguages. Comparisons of codes and names ignore ASCII case, and a string that maps to nothing
 * gives "Unknown" rather than an error.
 */
#include "platform/sdl/Locale.h"

#include <SDL.h>

#include <array>
#include <cstdlib>
#include <utility>

namespace {

// ISO 639 codes (and the legacy ones some systems still report) to the device names.
constexpr std::array<std::pair<std::string_view, std::string_view>, 46> kLanguages{{
    {"af", "Afrikaans"},     {"ar", "Arabic"},        {"eu", "Basque"},        {"be", "Belarusian"},
    {"bg", "Bulgarian"},     {"ca", "Catalan"},       {"cs", "Czech"},         {"da", "Danish"},
    {"nl", "Dutch"},         {"en", "English"},       {"et", "Estonian"},      {"fo", "Faroese"},
    {"fi", "Finnish"},       {"fr", "French"},        {"de", "German"},        {"el", "Greek"},
    {"he", "Hebrew"},        {"iw", "Hebrew"},        {"hu", "Hungarian"},     {"is", "Icelandic"},
    {"id", "Indonesian"},    {"in", "Indonesian"},    {"it", "Italian"},       {"ja", "Japanese"},
    {"ko", "Korean"},        {"lv", "Latvian"},       {"lt", "Lithuanian"},    {"nb", "Norwegian"},
    {"nn", "Norwegian"},     {"no", "Norwegian"},     {"pl", "Polish"},        {"pt", "Portuguese"},
    {"ro", "Romanian"},      {"ru", "Russian"},       {"sh", "SerboCroatian"}, {"sr", "SerboCroatian"},
    {"hr", "SerboCroatian"}, {"bs", "SerboCroatian"}, {"sk", "Slovak"},        {"sl", "Slovenian"},
    {"es", "Spanish"},       {"sv", "Swedish"},       {"th", "Thai"},          {"tr", "Turkish"},
    {"uk", "Ukrainian"},     {"vi", "Vietnamese"},
}};

// The names ResolveLanguage accepts as they stand. Unlike kLanguages it holds the three Chinese
// names and "Unknown", so those can be asked for directly, and it lists a name once where several
// codes share it.
constexpr std::array<std::string_view, 43> kNames{"Afrikaans",
                                                  "Arabic",
                                                  "Basque",
                                                  "Belarusian",
                                                  "Bulgarian",
                                                  "Catalan",
                                                  "Chinese",
                                                  "Czech",
                                                  "Danish",
                                                  "Dutch",
                                                  "English",
                                                  "Estonian",
                                                  "Faroese",
                                                  "Finnish",
                                                  "French",
                                                  "German",
                                                  "Greek",
                                                  "Hebrew",
                                                  "Hungarian",
                                                  "Icelandic",
                                                  "Indonesian",
                                                  "Italian",
                                                  "Japanese",
                                                  "Korean",
                                                  "Latvian",
                                                  "Lithuanian",
                                                  "Norwegian",
                                                  "Polish",
                                                  "Portuguese",
                                                  "Romanian",
                                                  "Russian",
                                                  "SerboCroatian",
                                                  "Slovak",
                                                  "Slovenian",
                                                  "Spanish",
                                                  "Swedish",
                                                  "Thai",
                                                  "Turkish",
                                                  "Ukrainian",
                                                  "Vietnamese",
                                                  "ChineseSimplified",
                                                  "ChineseTraditional",
                                                  "Unknown"};

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

bool ContainsNoCase(std::string_view text, std::string_view part) {
  if (part.size() > text.size()) return false;
  for (size_t i = 0; i + part.size() <= text.size(); ++i)
    if (EqualsNoCase(text.substr(i, part.size()), part)) return true;
  return false;
}

// A locale worth mapping: set, and not the portable "C"/"POSIX" one.
bool IsRealLocale(std::string_view locale) {
  // Drops the codeset and modifier before comparing, so "C.UTF-8" is turned down just as "C" is.
  const std::string_view base = locale.substr(0, locale.find_first_of(".@"));
  return !base.empty() && base != "C" && base != "POSIX";
}

std::string Chinese(std::string_view rest) {
  // Script first (zh_Hant_HK), then the regions that write traditional characters.
  if (ContainsNoCase(rest, "hant")) return "ChineseTraditional";
  if (ContainsNoCase(rest, "hans")) return "ChineseSimplified";
  // A script tag has been ruled out by now, so "zh-Hans-HK" stays simplified while "zh_HK" is
  // traditional.
  for (std::string_view region : {"tw", "hk", "mo"})
    if (ContainsNoCase(rest, region)) return "ChineseTraditional";
  // A bare "zh" names no script or region; a remainder not matched above, such as "CN", counts as
  // simplified.
  if (rest.empty()) return "Chinese";
  return "ChineseSimplified";
}

} // namespace

// "pt_BR.UTF-8" is cut to the tag "pt_BR", then split into "pt" and "BR"; only Chinese uses the
// second part, so the result here is "Portuguese".
std::string LanguageFromLocale(std::string_view locale) {
  if (!IsRealLocale(locale)) return "Unknown";
  // language[_territory][.codeset][@modifier], with '-' as in BCP 47 tags.
  const std::string_view tag = locale.substr(0, locale.find_first_of(".@"));
  const size_t split = tag.find_first_of("_-");
  const std::string_view language = tag.substr(0, split);
  // Without a separator split is npos, and npos + 1 wraps to 0: substr would return the whole tag,
  // and a bare "zh" would come out as simplified instead of "Chinese".
  const std::string_view rest = split == std::string_view::npos ? std::string_view() : tag.substr(split + 1);
  if (EqualsNoCase(language, "zh")) return Chinese(rest);
  for (const auto& [code, name] : kLanguages)
    if (EqualsNoCase(language, code)) return std::string(name);
  return "Unknown";
}

std::string SystemLanguage() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // The first real locale decides, even when it maps to "Unknown"; SDL is asked only if all
    // three variables are unset, empty or portable. LC_ALL=C with LANG=de_DE and no LC_MESSAGES
    // gives "German".
    if (value && IsRealLocale(value)) return LanguageFromLocale(value);
  }
  std::string language = "Unknown";
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    // The array ends at an entry whose language is null, and is freed as one block after the loop.
    for (const SDL_Locale* l = locales; l->language; ++l) {
      std::string tag = l->language;
      // The country matters for Chinese: "zh" with "TW" becomes "zh_TW". SDL may leave it null.
      if (l->country) tag += std::string("_") + l->country;
      language = LanguageFromLocale(tag);
      // The list runs in order of preference, so the first entry that maps wins: "ga" then "fr"
      // gives "French".
      if (language != "Unknown") break;
    }
    SDL_free(locales);
  }
  return language;
}

std::string ResolveLanguage(std::string_view option) {
  if (option.empty()) return SystemLanguage();
  // Names go before locales, and the table's spelling is returned: "german" gives "German".
  for (std::string_view name : kNames)
    if (EqualsNoCase(option, name)) return std::string(name);
  return LanguageFromLocale(option);
}
