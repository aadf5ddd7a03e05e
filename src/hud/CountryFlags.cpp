/*
 * Turns the device's language name into a country code and that code into a flag sprite, or picks
 * a flag at random. OnCreate has to run first: it fills a static flag set and notes the engine,
 * and the getters work from those statics. GetFlag chains the lookups: language name to language
 * code through two parallel tables, language code to country through COUNTRY, country to sprite by
 * the sprite's name. Each lookup has its own fallback, so an unrecognised language still yields a
 * flag when the set is large enough. Destroying the installing component drops the engine but
 * keeps the flags.
 */
#include "hud/CountryFlags.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/random.h"

#include <cstddef>

// Shared by all instances and replaced as a whole on each OnCreate, so the last component created
// decides the set. It is empty until then, which the getters have to allow for.
std::vector<Sprite> CountryFlags::flagSpr;
// Not owned. It is null before the first OnCreate and again once the installing component is
// destroyed, so test it before each use.
Engine* CountryFlags::engine_ = nullptr;
// Only compared with `this`, never dereferenced. It tells the destructor whether the component
// going away is the one whose engine is in use.
const CountryFlags* CountryFlags::installer_ = nullptr;

// ISO 639-1 without dz and zu. "Chichewa;" keeps its semicolon and "Norwegian"
// stands twice (nb first), as device names are matched against these by substring.
const std::array<std::string_view, 182> CountryFlags::LIST_LANG{"Abkhaz",
                                                                "Afar",
                                                                "Afrikaans",
                                                                "Akan",
                                                                "Albanian",
                                                                "Amharic",
                                                                "Arabic",
                                                                "Aragonese",
                                                                "Armenian",
                                                                "Assamese",
                                                                "Avaric",
                                                                "Avestan",
                                                                "Aymara",
                                                                "Azerbaijani",
                                                                "Bambara",
                                                                "Bashkir",
                                                                "Basque",
                                                                "Belarusian",
                                                                "Bengali",
                                                                "Bihari",
                                                                "Bislama",
                                                                "Bosnian",
                                                                "Breton",
                                                                "Bulgarian",
                                                                "Burmese",
                                                                "Catalan; Valencian",
                                                                "Chamorro",
                                                                "Chechen",
                                                                "Chichewa;",
                                                                "Chinese",
                                                                "Chuvash",
                                                                "Cornish",
                                                                "Corsican",
                                                                "Cree",
                                                                "Croatian",
                                                                "Czech",
                                                                "Danish",
                                                                "Divehi",
                                                                "Dutch",
                                                                "English",
                                                                "Esperanto",
                                                                "Estonian",
                                                                "Ewe",
                                                                "Faroese",
                                                                "Fijian",
                                                                "Finnish",
                                                                "French",
                                                                "Fula",
                                                                "Galician",
                                                                "Georgian",
                                                                "German",
                                                                "Greek",
                                                                "Guaraní",
                                                                "Gujarati",
                                                                "Haitian",
                                                                "Hausa",
                                                                "Hebrew",
                                                                "Herero",
                                                                "Hindi",
                                                                "Hiri Motu",
                                                                "Hungarian",
                                                                "Interlingua",
                                                                "Indonesian",
                                                                "Interlingue",
                                                                "Irish",
                                                                "Igbo",
                                                                "Inupiaq",
                                                                "Ido",
                                                                "Icelandic",
                                                                "Italian",
                                                                "Inuktitut",
                                                                "Japanese",
                                                                "Javanese",
                                                                "Kalaallisut",
                                                                "Kannada",
                                                                "Kanuri",
                                                                "Kashmiri",
                                                                "Kazakh",
                                                                "Khmer",
                                                                "Kikuyu",
                                                                "Kinyarwanda",
                                                                "Kirghiz",
                                                                "Komi",
                                                                "Kongo",
                                                                "Korean",
                                                                "Kurdish",
                                                                "Kwanyama",
                                                                "Latin",
                                                                "Luxembourgish",
                                                                "Luganda",
                                                                "Limburgish",
                                                                "Lingala",
                                                                "Lao",
                                                                "Lithuanian",
                                                                "Luba-Katanga",
                                                                "Latvian",
                                                                "Manx",
                                                                "Macedonian",
                                                                "Malagasy",
                                                                "Malay",
                                                                "Malayalam",
                                                                "Maltese",
                                                                "Māori",
                                                                "Marathi",
                                                                "Marshallese",
                                                                "Mongolian",
                                                                "Nauru",
                                                                "Navajo",
                                                                "Norwegian",
                                                                "North Ndebele",
                                                                "Nepali",
                                                                "Ndonga",
                                                                "Norwegian Nynorsk",
                                                                "Norwegian",
                                                                "Nuosu",
                                                                "South Ndebele",
                                                                "Occitan",
                                                                "Ojibwe",
                                                                "Church Slavic",
                                                                "Oromo",
                                                                "Oriya",
                                                                "Ossetian",
                                                                "Panjabi",
                                                                "Pāli",
                                                                "Persian",
                                                                "Polish",
                                                                "Pashto",
                                                                "Portuguese",
                                                                "Quechua",
                                                                "Romansh",
                                                                "Kirundi",
                                                                "Romanian",
                                                                "Russian",
                                                                "Sanskrit",
                                                                "Sardinian",
                                                                "Sindhi",
                                                                "Northern Sami",
                                                                "Samoan",
                                                                "Sango",
                                                                "Serbian",
                                                                "Scottish Gaelic",
                                                                "Shona",
                                                                "Sinhala",
                                                                "Slovak",
                                                                "Slovene",
                                                                "Somali",
                                                                "Southern Sotho",
                                                                "Spanish",
                                                                "Sundanese",
                                                                "Swahili",
                                                                "Swati",
                                                                "Swedish",
                                                                "Tamil",
                                                                "Telugu",
                                                                "Tajik",
                                                                "Thai",
                                                                "Tigrinya",
                                                                "Tibetan Standard",
                                                                "Turkmen",
                                                                "Tagalog",
                                                                "Tswana",
                                                                "Tonga",
                                                                "Turkish",
                                                                "Tsonga",
                                                                "Tatar",
                                                                "Twi",
                                                                "Tahitian",
                                                                "Uighur",
                                                                "Ukrainian",
                                                                "Urdu",
                                                                "Uzbek",
                                                                "Venda",
                                                                "Vietnamese",
                                                                "Volapük",
                                                                "Walloon",
                                                                "Welsh",
                                                                "Wolof",
                                                                "Western Frisian",
                                                                "Xhosa",
                                                                "Yiddish",
                                                                "Yoruba",
                                                                "Zhuang, Chuang"};

// Runs parallel to LIST_LANG: entry i here is the code of name i there, so insert, remove or move
// entries in both at the same place. The first "Norwegian" lines up with "nb" and the second with
// "no". The compiler rejects too many entries for the fixed size, but too few pass silently and
// leave empty views at the end.
const std::array<std::string_view, 182> CountryFlags::LANG_LANG_CODE{
    "ab", "aa", "af", "ak", "sq", "am", "ar", "an", "hy", "as", "av", "ae", "ay", "az", "bm", "ba", "eu",
    "be", "bn", "bh", "bi", "bs", "br", "bg", "my", "ca", "ch", "ce", "ny", "zh", "cv", "kw", "co", "cr",
    "hr", "cs", "da", "dv", "nl", "en", "eo", "et", "ee", "fo", "fj", "fi", "fr", "ff", "gl", "ka", "de",
    "el", "gn", "gu", "ht", "ha", "he", "hz", "hi", "ho", "hu", "ia", "id", "ie", "ga", "ig", "ik", "io",
    "is", "it", "iu", "ja", "jv", "kl", "kn", "kr", "ks", "kk", "km", "ki", "rw", "ky", "kv", "kg", "ko",
    "ku", "kj", "la", "lb", "lg", "li", "ln", "lo", "lt", "lu", "lv", "gv", "mk", "mg", "ms", "ml", "mt",
    "mi", "mr", "mh", "mn", "na", "nv", "nb", "nd", "ne", "ng", "nn", "no", "ii", "nr", "oc", "oj", "cu",
    "om", "or", "os", "pa", "pi", "fa", "pl", "ps", "pt", "qu", "rm", "rn", "ro", "ru", "sa", "sc", "sd",
    "se", "sm", "sg", "sr", "gd", "sn", "si", "sk", "sl", "so", "st", "es", "su", "sw", "ss", "sv", "ta",
    "te", "tg", "th", "ti", "bo", "tk", "tl", "tn", "to", "tr", "ts", "tt", "tw", "ty", "ug", "uk", "ur",
    "uz", "ve", "vi", "vo", "wa", "cy", "wo", "fy", "xh", "yi", "yo", "za"};

namespace {
// Optional in a sprite's name: FlagCode strips it when present and otherwise takes the whole name
// as the code.
constexpr std::string_view kSpritePrefix = "flag_";

// ASCII only: the tables' accented letters stay as they are, as they never take
// part in a match with the device's names.
std::string Lower(std::string_view text) {
  // Works on a copy, since a string_view gives read-only access and the tables must keep their
  // spelling.
  std::string out(text);
  // Letters move by the fixed distance between the cases: 'N' is 78, and 78 - 65 + 97 = 110, which
  // is 'n'. Other bytes pass through, so "Catalan; Valencian" becomes "catalan; valencian" with
  // its semicolon and space intact.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}
} // namespace

// Clears the shared engine pointer only on behalf of the component that set it. Afterwards
// GetCountryCode() falls back to its "Unknown" name and GetRandomFlag() returns an empty sprite,
// while GetFlag with a given code still searches the kept set.
CountryFlags::~CountryFlags() {
  // With two components, A created before B, B's OnCreate has taken over the statics. Destroying A
  // must then leave them alone, or B would lose its engine while still alive.
  if (installer_ != this) return;
  // The set itself stays installed (plain values); only the engine goes away.
  installer_ = nullptr;
  engine_ = nullptr;
}

// Installs this component's flags for every later lookup. The set, engine and installer are
// written together so that they describe the same component; the destructor relies on that
// pairing.
void CountryFlags::OnCreate() {
  flagSpr = flagRef;
  engine_ = &engine();
  installer_ = this;
  // Index kFallbackIndex exists only in a set of at least kFallbackIndex + 1 flags, so a size
  // equal to the index is already too small. This only warns: the set stays installed, exact
  // matches still work, and GetFlag repeats the test before it indexes.
  if (static_cast<int>(flagSpr.size()) <= kFallbackIndex)
    spdlog::warn("CountryFlags: {} flags installed, the fallback needs {}", flagSpr.size(),
                 kFallbackIndex + 1);
}

// Without an engine there is no device to ask, so the name "Unknown" stands in. No entry of
// LIST_LANG contains it, so the lookup goes on with "en" as for any unrecognised language.
std::string CountryFlags::GetCountryCode() {
  return GetCountryCode(engine_ ? engine_->device().Language() : std::string("Unknown"));
}

// Goes in two steps, name to language code and then language code to country. "Norwegian" becomes
// "norwegian", first matches the entry paired with "nb", and "nb" is then looked up in COUNTRY.
// The result is always lower case, which GetFlag's exact comparison depends on.
std::string CountryFlags::GetCountryCode(std::string_view deviceLanguage) {
  const std::string lang = Lower(deviceLanguage);
  // Stays in force when no name matches, so an unrecognised language takes the same route through
  // COUNTRY as English.
  std::string code = "en";
  for (size_t i = 0; i < LIST_LANG.size(); ++i) {
    // The device's name is sought inside the table's name, not the other way round. "Catalan" is
    // thus found in "Catalan; Valencian", but a device name longer than the entry, such as one
    // with a region added, does not match.
    if (Lower(LIST_LANG[i]).find(lang) != std::string::npos) {
      code = Lower(LANG_LANG_CODE[i]);
      // The first match wins, so the order of LIST_LANG matters. "Malay" is also part of
      // "Malayalam" and gets "ms" only because its own entry comes earlier; going on would end
      // with "ml".
      break;
    }
  }
  // COUNTRY is a flat list of pairs, the language code at even positions and its country right
  // after it. Testing k + 1 keeps the second read inside the table even if the last pair is
  // incomplete, and the first pair for a language wins.
  for (size_t k = 0; k + 1 < COUNTRY.size(); k += 2)
    if (Lower(COUNTRY[k]) == code) return Lower(COUNTRY[k + 1]);
  // Reached when the language code has no pair in COUNTRY, including a code that LANG_LANG_CODE
  // does supply.
  return "us";
}

// The flag for the device's language. The language is asked for anew on each call and nothing is
// cached, so the answer follows the engine and set installed at that moment.
Sprite CountryFlags::GetFlag() { return GetFlag(GetCountryCode()); }

// Expects a lower-case code without the prefix: "us" finds a sprite named "flag_us" or "us", while
// "US" or "flag_us" finds neither. With duplicates, the earliest in the set is returned.
Sprite CountryFlags::GetFlag(std::string_view countryCode) {
  for (const Sprite& flag : flagSpr)
    if (FlagCode(flag) == countryCode) return flag;
  // An unmatched code gets the fallback flag without a log entry, so a caller can't tell from the
  // result that its code was unknown.
  if (static_cast<int>(flagSpr.size()) > kFallbackIndex) return flagSpr[kFallbackIndex];
  // A set too small for the fallback: show no flag rather than read past its end.
  spdlog::warn("CountryFlags: no flag '{}' and no fallback in a set of {}", countryCode, flagSpr.size());
  // A default-made Sprite, which callers have to be ready for. An empty set ends here too, as the
  // loop finds nothing and the size test fails.
  return {};
}

// Draws from the engine's own generator, so it needs the installing component to be alive even
// though the flags outlast it. Use the overload with a Random when there may be no engine.
Sprite CountryFlags::GetRandomFlag() {
  if (!engine_) {
    spdlog::warn("CountryFlags: no flag set installed");
    return {};
  }
  return GetRandomFlag(engine_->random());
}

// Takes the caller's generator and touches only the flag set, so it works without an engine. Each
// call is a separate draw, and the same flag can come up twice in a row.
Sprite CountryFlags::GetRandomFlag(Random& random) {
  // Has to come before the draw: an empty set has no valid index, not even 0.
  if (flagSpr.empty()) {
    spdlog::warn("CountryFlags: no flag set installed");
    return {};
  }
  // Relies on Range leaving out its upper bound: with 3 flags the call is Range(0, 3) and the
  // index must be 0, 1 or 2.
  return flagSpr[static_cast<size_t>(random.Range(0, static_cast<int>(flagSpr.size())))];
}

// Gives the part of the sprite's name that is compared with a country code: "flag_us" and "us"
// both give "us". The result is a view and not a copy, so it must not be used after the characters
// of flag.name are gone or changed.
std::string_view CountryFlags::FlagCode(const Sprite& flag) {
  std::string_view name = flag.name;
  // substr cuts its length to what is there, so a name shorter than the prefix simply compares
  // unequal and stays whole. That same comparison guards remove_prefix, which must not be asked to
  // drop more characters than the view holds. Case counts here: "Flag_us" keeps its prefix.
  if (name.substr(0, kSpritePrefix.size()) == kSpritePrefix) name.remove_prefix(kSpritePrefix.size());
  return name;
}
