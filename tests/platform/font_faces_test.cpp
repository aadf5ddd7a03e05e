// A font chain whose files arrive while the game runs, as the page's do: a character no
// face has is told to the lacking listener and drawn as a box; once the file is there
// (ForgetMissing) the same text shapes with it, and a file written over one already read
// (the page's full UI face over its subset) is read again.
#include "platform/sdl/FontFaces.h"
#include "platform/sdl/TextShaper.h"
#include "support/TestScratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kComfortaa = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf";
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr uint32_t kShin = 0x05E9; // Hebrew: in DejaVu Sans, not in Comfortaa

std::vector<uint32_t> told;
void Tell(uint32_t codepoint) { told.push_back(codepoint); }

class ArrivingFonts : public ::testing::Test {
protected:
  // The chain: the UI face (written here by the test), then a face that stays missing.
  std::string ui = (testsupport::TestScratchDir() / "ui.ttf").string();
  std::string never = (testsupport::TestScratchDir() / "never.ttf").string();
  std::vector<sdl::FontFile> chain{{ui.c_str(), nullptr}, {never.c_str(), nullptr}};

  void SetUp() override {
    if (!fs::exists(kComfortaa) || !fs::exists(kDejaVu))
      GTEST_SKIP() << "fonts-comfortaa or fonts-dejavu-core missing";
    told.clear();
  }
  void Put(const char* source) {
    fs::copy_file(source, ui + ".part", fs::copy_options::overwrite_existing);
    fs::rename(ui + ".part", ui);
  }
};

TEST_F(ArrivingFonts, LackingCharactersAreToldAndShapeOnceTheirFileArrives) {
  Put(kComfortaa);
  sdl::FontFaces faces(chain);
  faces.SetLackingListener(&Tell);
  ASSERT_TRUE(faces.Init());
  sdl::TextShaper shaper(faces);

  // Latin is in the UI face: nothing to tell.
  EXPECT_EQ(shaper.Shape("Kitty", 24, false).missing, 0);
  EXPECT_TRUE(told.empty());

  // A Hebrew name: boxes, and every letter no face has is told.
  const std::string name = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"; // שלום
  EXPECT_EQ(shaper.Shape(name, 24, false).missing, 4);
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.front(), kShin);
  EXPECT_EQ(faces.FirstCovering(kShin, false), -1);

  // The fuller face is written over the one read: nothing changes until the game is told...
  Put(kDejaVu);
  EXPECT_FALSE(faces.Covers(0, false, kShin));
  // ...then the file is read again and the name shapes in it.
  faces.ForgetMissing();
  shaper.Trim(0);
  EXPECT_TRUE(faces.Covers(0, false, kShin));
  EXPECT_EQ(faces.FirstCovering(kShin, false), 0);
  EXPECT_EQ(shaper.Shape(name, 24, false).missing, 0);
  EXPECT_EQ(shaper.Shape("Kitty", 24, false).missing, 0);
}

TEST_F(ArrivingFonts, MissingFileIsTriedAgainAndAGoneFileKeepsItsFace) {
  sdl::FontFaces faces(chain);
  faces.SetLackingListener(&Tell);
  // No face at all yet: the chain does not start.
  EXPECT_FALSE(faces.Init());

  Put(kComfortaa);
  EXPECT_EQ(faces.FirstCovering('A', false), -1); // the missing file is not looked for again by itself
  faces.ForgetMissing();
  EXPECT_EQ(faces.FirstCovering('A', false), 0);

  // A file that goes away after it was read keeps the face read from it.
  fs::remove(ui);
  faces.ForgetMissing();
  EXPECT_EQ(faces.FirstCovering('A', false), 0);
}

TEST_F(ArrivingFonts, WithoutAListenerNothingIsTold) {
  Put(kComfortaa);
  sdl::FontFaces faces(chain);
  ASSERT_TRUE(faces.Init());
  EXPECT_EQ(faces.FirstCovering(kShin, false), -1);
  EXPECT_TRUE(told.empty());
}

} // namespace
