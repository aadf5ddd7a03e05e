#pragma once
// The device language on the desktop: the system locale mapped onto the language
// names the flag lookup knows ("English", "ChineseSimplified", ..., "Unknown").
#include <string>
#include <string_view>

// "de_DE.UTF-8", "pt-BR", "zh_TW", "nb" -> "German", "Portuguese", "ChineseTraditional",
// "Norwegian". Anything else (including "C" and "POSIX") gives "Unknown".
std::string LanguageFromLocale(std::string_view locale);

// The system's language: LC_ALL, LC_MESSAGES, LANG (the first one set to a real
// locale), then SDL's preferred locales; "Unknown" when none maps.
std::string SystemLanguage();

// What --language NAME means: one of the known names (any case), else a locale
// ("fr_FR"); empty asks the system.
std::string ResolveLanguage(std::string_view option);
