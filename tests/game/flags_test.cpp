/*
 * Checks the way from a device language to a flag picture. A system locale becomes a language
 * name, the name finds a language code in the tables, the code is paired with a country, and the
 * country picks a sprite whose image is loaded from a built file. The list of flag sprites is
 * static and shared, so the fixture rebuilds it around each test, as some of them shrink or clear
 * it. The locale tests change environment variables instead and put them back when they end.
 */
#include "content/FlagSet.h"
#include "hud/CountryFlags.h"
#include "platform/engine.h"
#include "platform/image.h"
#include "platform/random.h"
#include "platform/render.h"
#include "platform/sdl/ImageFiles.h"
#include "platform/sdl/Locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char can hold.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

class FlagsTest : public ::testing::Test {
protected:
  void SetUp() override { CountryFlags::flagSpr = flagset::MakeFlagSet(); }
  // Rebuilt after the test as well, so a shortened list does not reach tests outside this fixture.
  void TearDown() override { CountryFlags::flagSpr = flagset::MakeFlagSet(); }
};

TEST_F(FlagsTest, DeviceLanguagesResolveToCountryCodes) {
  struct Case {
    const char* language;
    const char* country;
  };
  // The first table name that contains the language wins, whatever the case of its letters. Its
  // code is then looked up among the country pairs, and a miss at either step ends at "us".
  const Case cases[] = {
      {"English", "us"},
      {"Vietnamese", "vn"},
      {"German", "de"},
      {"Japanese", "jp"},
      {"Korean", "kr"},
      {"Hebrew", "il"},
      {"Ukrainian", "ua"},
      {"Swedish", "se"},
      {"Basque", "es"},
      {"Afrikaans", "za"},
      {"Greek", "gr"},
      {"english", "us"},
      {"Catalan", "es"},  // inside "Catalan; Valencian"
      {"Chinese", "cn"},  // through zh
      {"Chichewa", "us"}, // "Chichewa;" gives ny, which has no country
      // no table name contains these: "en", then us
      {"ChineseSimplified", "us"},
      {"ChineseTraditional", "us"},
      {"SerboCroatian", "us"},
      {"Slovenian", "us"},
      {"Unknown", "us"},
      // a code without a country pair
      {"Norwegian", "us"}, // the first "Norwegian" is nb
      {"Polish", "us"},
      {"Hungarian", "us"},
      {"Latvian", "us"},
      {"Faroese", "us"},
      {"Nynorsk", "no"}, // "Norwegian Nynorsk" is nn, paired with NO
  };
  for (const Case& c : cases) EXPECT_EQ(CountryFlags::GetCountryCode(c.language), c.country) << c.language;
}

// Names and codes are parallel lists: an entry's index in one is its index in the other. Order
// matters as well, since "Norwegian" stands at both 108 and 113 and a search from the front stops
// at nb.
TEST_F(FlagsTest, LanguageTablesKeepTheirOddEntries) {
  const auto& names = CountryFlags::LIST_LANG;
  const auto& codes = CountryFlags::LANG_LANG_CODE;
  EXPECT_EQ(names[0], "Abkhaz");
  EXPECT_EQ(names[25], "Catalan; Valencian");
  EXPECT_EQ(names[28], "Chichewa;");
  EXPECT_EQ(codes[28], "ny");
  EXPECT_EQ(names[108], "Norwegian");
  EXPECT_EQ(codes[108], "nb");
  EXPECT_EQ(names[113], "Norwegian");
  EXPECT_EQ(codes[113], "no");
  EXPECT_EQ(names[181], "Zhuang, Chuang");
  EXPECT_EQ(codes[181], "za");
  std::set<std::string_view> unique(codes.begin(), codes.end());
  EXPECT_EQ(unique.size(), codes.size());
  for (std::string_view code : codes) EXPECT_TRUE(code.size() == 2 && Lower(code) == code) << code;
  EXPECT_EQ(unique.count("dz") + unique.count("zu"), 0u);
}

TEST_F(FlagsTest, EveryPairedCountryHasABuiltFlag) {
  const auto& pairs = CountryFlags::COUNTRY;
  // The list is flat, a language code followed by its country, hence the step of 2. The country is
  // lowered because flag names compare case-sensitively.
  for (size_t k = 0; k < pairs.size(); k += 2) {
    const std::string country = Lower(pairs[k + 1]);
    const Sprite flag = CountryFlags::GetFlag(country);
    // GetFlag answers an unknown code with a fallback sprite, so only comparing the code shows
    // that the flag was really found.
    EXPECT_EQ(CountryFlags::FlagCode(flag), country) << pairs[k];
    EXPECT_TRUE(std::filesystem::is_regular_file(flagset::ImagePath(country))) << flagset::ImagePath(country);
  }
  // Covers the whole set, including flags that no language is paired with.
  for (std::string_view code : flagset::kCodes)
    EXPECT_TRUE(std::filesystem::is_regular_file(flagset::ImagePath(code))) << code;
  const std::set<std::string_view> unique(flagset::kCodes.begin(), flagset::kCodes.end());
  EXPECT_EQ(unique.size(), flagset::kCodes.size());
}

TEST_F(FlagsTest, FlagSpritesLoadTheirBuiltImages) {
  // Through the desktop's decoder, as its window reads them.
  const std::shared_ptr<Texture> vn = flagset::FlagTexture("flag_vn", DecodeImageFile);
  ASSERT_NE(vn, nullptr);
  EXPECT_GE(vn->width, 16);
  EXPECT_GE(vn->height, 11);
  EXPECT_EQ(vn->rgba.size(), static_cast<size_t>(vn->width * vn->height * 4));
  EXPECT_EQ(flagset::FlagTexture("flag_vn", DecodeImageFile), vn); // loaded once
  EXPECT_EQ(flagset::FlagTexture("flag_xx", DecodeImageFile), nullptr);
  // A real picture name without the flag prefix is refused, even though such a sprite exists
  // elsewhere.
  EXPECT_EQ(flagset::FlagTexture("icon_coin", DecodeImageFile), nullptr);
}

TEST_F(FlagsTest, UnknownCodesGetTheFlagAtPosition55) {
  // Guards the direct index on the next line.
  ASSERT_GT(CountryFlags::flagSpr.size(), 55u);
  const Sprite fallback = CountryFlags::flagSpr[55];
  EXPECT_EQ(fallback, Sprite{"flag_us"});
  EXPECT_EQ(CountryFlags::GetFlag("xx"), fallback);
  EXPECT_EQ(CountryFlags::GetFlag(""), fallback);
  EXPECT_EQ(CountryFlags::GetFlag("VN"), fallback); // names compare case-sensitively
  EXPECT_EQ(CountryFlags::GetFlag("vn"), Sprite{"flag_vn"});
}

TEST_F(FlagsTest, SmallOrEmptySetsAnswerWithoutReadingPastTheEnd) {
  // With two entries there is no position 55 to fall back on, so an unknown code must give an
  // empty sprite, while a code in the set is still found.
  CountryFlags::flagSpr = {Sprite{"flag_de"}, Sprite{"flag_fr"}};
  EXPECT_EQ(CountryFlags::GetFlag("fr"), Sprite{"flag_fr"});
  EXPECT_EQ(CountryFlags::GetFlag("vn"), Sprite{});
  CountryFlags::flagSpr.clear();
  Random random(3);
  EXPECT_EQ(CountryFlags::GetRandomFlag(random), Sprite{});
}

TEST_F(FlagsTest, RandomFlagsComeFromTheWholeSet) {
  // The seed is fixed, so whether 2000 draws reach every flag does not change from run to run.
  Random random(11);
  std::set<std::string> seen;
  const std::set<std::string_view> set(flagset::kCodes.begin(), flagset::kCodes.end());
  for (int i = 0; i < 2000; ++i) {
    const Sprite flag = CountryFlags::GetRandomFlag(random);
    ASSERT_TRUE(set.count(CountryFlags::FlagCode(flag))) << flag.name;
    seen.insert(flag.name);
  }
  EXPECT_EQ(seen.size(), flagset::kCodes.size());
}

TEST_F(FlagsTest, TheSceneObjectInstallsItsSetAndReadsTheDeviceLanguage) {
  // Emptied first, so that the full set found later can only have come from loading the scene.
  CountryFlags::flagSpr.clear();
  auto device = std::make_unique<RecordingDevice>();
  // The engine takes ownership below, but the object itself stays where it is, so this reference
  // is good for as long as the engine lives.
  RecordingDevice& recording = *device;
  recording.language = "Vietnamese";
  Engine engine({}, {.device = std::move(device)});
  engine.scenes().Register(1, "flags", [](Scene& scene) { AddCountryFlags(*scene.CreateRoot("Flags")); });
  ASSERT_NE(engine.scenes().LoadSceneNow(1), nullptr);
  EXPECT_EQ(CountryFlags::flagSpr.size(), flagset::kCodes.size());
  EXPECT_EQ(CountryFlags::GetFlag(), Sprite{"flag_vn"});
  recording.language = "Slovenian"; // read again on every call
  EXPECT_EQ(CountryFlags::GetFlag(), Sprite{"flag_us"});
  EXPECT_FALSE(CountryFlags::GetRandomFlag().name.empty());
}

TEST(LocaleTest, SystemLocalesMapOntoDeviceLanguages) {
  struct Case {
    const char* locale;
    const char* language;
  };
  // The encoding after "." and the modifier after "@" do not affect the result, and "-" separates
  // like "_". For Chinese the region or script decides: CN and SG are simplified, TW, HK and Hant
  // traditional, and a bare zh stays "Chinese". A real code such as eo still gives "Unknown" when
  // no device language matches it.
  const Case cases[] = {
      {"de_DE.UTF-8", "German"},
      {"en_US", "English"},
      {"en_GB@euro", "English"},
      {"pt-BR", "Portuguese"},
      {"fr", "French"},
      {"vi_VN.UTF-8", "Vietnamese"},
      {"nb_NO", "Norwegian"},
      {"nn", "Norwegian"},
      {"sr_RS@latin", "SerboCroatian"},
      {"hr_HR", "SerboCroatian"},
      {"sl_SI", "Slovenian"},
      {"iw_IL", "Hebrew"},
      {"zh_CN.UTF-8", "ChineseSimplified"},
      {"zh_SG", "ChineseSimplified"},
      {"zh_TW", "ChineseTraditional"},
      {"zh-Hant-HK", "ChineseTraditional"},
      {"zh_HK", "ChineseTraditional"},
      {"zh", "Chinese"},
      {"C", "Unknown"},
      {"C.UTF-8", "Unknown"},
      {"POSIX", "Unknown"},
      {"", "Unknown"},
      {"xx_YY", "Unknown"},
      {"eo", "Unknown"},
  };
  for (const Case& c : cases) EXPECT_EQ(LanguageFromLocale(c.locale), c.language) << c.locale;
}

// Restores one environment variable when it goes out of scope.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied into a string at once, since the pointer from getenv may stop being valid when the
    // variable is changed below.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // An empty optional means the variable did not exist, which differs from existing with an
    // empty value, so it is removed and not set to "".
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

private:
  // Only the pointer is kept, so the name must outlive this object, as a string literal does.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(LocaleTest, LanguageOptionOrSystemLocale) {
  // The option is tried as a language name first, in any case of letters, then as a locale;
  // "Klingon" is neither.
  EXPECT_EQ(ResolveLanguage("german"), "German");
  EXPECT_EQ(ResolveLanguage("ChineseTraditional"), "ChineseTraditional");
  EXPECT_EQ(ResolveLanguage("ja_JP"), "Japanese");
  EXPECT_EQ(ResolveLanguage("Klingon"), "Unknown");

  // Cleared because a value here would take precedence over the two variables below.
  ScopedEnv all("LC_ALL", nullptr);
  ScopedEnv messages("LC_MESSAGES", "C");
  ScopedEnv lang("LANG", "it_IT.UTF-8");
  EXPECT_EQ(ResolveLanguage(""), "Italian"); // "C" counts as not set
  // The second guard on the same variable is destroyed first and returns it to unset; the first
  // guard then brings back the value from before the test.
  ScopedEnv allSet("LC_ALL", "ko_KR.UTF-8");
  EXPECT_EQ(SystemLanguage(), "Korean");
}

} // namespace
