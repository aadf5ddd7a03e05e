// Generated art made when first drawn and kept in the art cache: the pixels are the
// ones painted before (fingerprints taken when all art was painted at start), a copy
// read back is the same, a damaged or stale file is painted again and written over,
// and a headless match paints nothing.
#include "MatchFixture.h"
#include "support/TestScratch.h"

#include "content/art/ArtCache.h"
#include "content/art/Paint.h"
#include "content/art/Platforms.h"
#include "content/art/Skins.h"
#include "content/art/UiSprites.h"
#include "platform/render.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace {

// Pixel fingerprints (FNV-1a over the RGBA bytes) of the generated art as it was painted at start,
// before it was made lazily and cached.
struct Golden {
  const char* name;
  int width, height;
  uint64_t fnv;
};
// Both the pixel test and the read-back test walk this table, so each name must be one ArtNamed
// can find. Skins are 256 x 128, floors 512 x 384 and sprites 128 x 128.
const Golden kGolden[] = {
    {"skin_Ginger", 256, 128, 0x6085fb631732ca56ull},
    {"skin_Tuxedo", 256, 128, 0xff5da6482898b331ull},
    {"skin_Calico", 256, 128, 0xda62ec3fe74bf8a8ull},
    {"skin_Leopard", 256, 128, 0x12e51cd6d1a8e498ull},
    {"skin_Siamese", 256, 128, 0x207a6cf27a1e9aa1ull},
    {"skin_Smoky", 256, 128, 0x91e26e1272f22e37ull},
    {"skin_Bubblegum", 256, 128, 0x17fc17cceeff0d51ull},
    {"skin_Starry", 256, 128, 0x893ae5d78c9439bdull},
    {"floor_grass", 512, 384, 0x186767471c4d81afull},
    {"floor_tiles", 512, 384, 0x446524d811d252f6ull},
    {"floor_planks", 512, 384, 0xeea8becba2680507ull},
    {"floor_candy", 512, 384, 0xbeaa2b2b3717f81full},
    {"icon_coin", 128, 128, 0xe4268a090964ff9aull},
    {"icon_music_on", 128, 128, 0xd9046ca661aa04e2ull},
    {"icon_music_off", 128, 128, 0xe3c64b5730edb4cfull},
    {"icon_sound_on", 128, 128, 0x6712a0f2828c1937ull},
    {"icon_sound_off", 128, 128, 0xc48db3fc30d49dc4ull},
    {"icon_skill", 128, 128, 0x8180eab00c80afcfull},
    {"icon_settings", 128, 128, 0x438099876b45788dull},
    {"icon_shop", 128, 128, 0xe482188e5f5c8c38ull},
    {"icon_play", 128, 128, 0x2482c808688ab174ull},
    {"icon_replay", 128, 128, 0xec2d78554d63a08dull},
    {"icon_arrow_left", 128, 128, 0x1fe04eec2e17ac8cull},
    {"icon_arrow_right", 128, 128, 0xa796749a13231e49ull},
    {"icon_close", 128, 128, 0xda1456fca3636543ull},
    {"icon_lock", 128, 128, 0x7384f279ec6b2c39ull},
    {"icon_check", 128, 128, 0x099e4954a5043ab6ull},
    {"icon_crown", 128, 128, 0x2619de9992e38037ull},
    {"icon_paw", 128, 128, 0x8621bc2110bc8d8eull},
    {"icon_star", 128, 128, 0x88f1c1f0deb5d4efull},
    {"icon_gift", 128, 128, 0xb64a24d1f84bdcf5ull},
    {"icon_cat", 128, 128, 0x65327b4b775c5791ull},
    {"icon_plus", 128, 128, 0x827041cb9bb4e6f9ull},
    {"ui_circle", 128, 128, 0xaf8df1abf06814e5ull},
    {"ui_ring", 128, 128, 0x84ab1b39262a5635ull},
    {"ui_rounded", 128, 128, 0x6d35535b9bc99cb5ull},
    {"fx_skill_ready", 128, 128, 0xeb0ec043680ebd75ull},
    {"item_0_0", 128, 128, 0x2ba864857beb99b0ull},
    {"item_0_1", 128, 128, 0x96de21bae9c9434bull},
    {"item_0_2", 128, 128, 0xd018c0f0e2e362eaull},
    {"item_1_0", 128, 128, 0xd5ec572b17c406d9ull},
    {"item_1_1", 128, 128, 0x7451f1e83af1ddbfull},
    {"item_1_2", 128, 128, 0xe266386c644d022dull},
    {"item_2_0", 128, 128, 0x353f703fe4f55107ull},
    {"item_2_1", 128, 128, 0x664f41c40cbb0b5cull},
    {"item_2_2", 128, 128, 0x6473669ebfb4ba3dull},
};

// Each byte is xored in before the multiply, which is the order that makes it FNV-1a. The product
// wraps modulo 2^64, well defined for an unsigned type. An empty picture would give the start
// value unchanged.
uint64_t Fingerprint(const std::vector<uint8_t>& bytes) {
  uint64_t h = 14695981039346656037ull;
  for (uint8_t c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

// The texture the game draws under that name: a body skin, a floor or a UI sprite.
std::shared_ptr<Texture> ArtNamed(const std::string& name) {
  // Skins and floors are matched by material name first. Other names fall through to the sprite
  // lookup, which answers null for a name it does not know.
  for (const auto* list : {&art::BodySkinMaterials(), &art::FloorMaterials()})
    for (const auto& m : *list)
      if (m->name == name) return m->texture;
  return art::SpriteTexture(name);
}

class ArtCacheTest : public ::testing::Test {
protected:
  // The cache folder is set for the whole process, so TearDown puts back the empty path and no
  // later test outside this fixture reads or writes here.
  void SetUp() override { art::SetArtCacheFolder(dir_); }
  void TearDown() override { art::SetArtCacheFolder({}); }
  const std::filesystem::path dir_ = testsupport::TestScratchDir() / "art";
};

// A small picture that counts its paintings.
std::shared_ptr<Texture> Counted(const char* name, int& paintings) {
  // The painter is sampled at pixel centres, so u starts at 0.5 / 4 = 0.125 and v at 0.5 / 3 =
  // 0.167. The next centres are 0.375 and 0.5, so just the first pixel passes the test below and
  // one full painting adds one. The counter is held by reference and must outlive the texture.
  return art::MakeTexture(name, 4, 3, [&paintings](float u, float v) {
    if (u < 0.2f && v < 0.2f) ++paintings;
    return Vec4(u, v, 0.5f, 1.0f);
  });
}

} // namespace

TEST(ArtPixels, EveryPictureIsTheOneThatWasPaintedAtStart) {
  for (const Golden& g : kGolden) {
    const std::shared_ptr<Texture> t = ArtNamed(g.name);
    ASSERT_NE(t, nullptr) << g.name;
    // Holds only while nothing earlier in the process has filled this same texture, so a check
    // that draws art must not run ahead of it.
    EXPECT_TRUE(t->rgba.empty()) << g.name << " was painted before it was drawn";
    ASSERT_TRUE(t->EnsurePixels()) << g.name;
    EXPECT_EQ(t->width, g.width) << g.name;
    EXPECT_EQ(t->height, g.height) << g.name;
    // A picture changed on purpose: take its new fingerprint into kGolden.
    EXPECT_EQ(Fingerprint(t->rgba), g.fnv) << g.name;
  }
  EXPECT_EQ(art::SpriteTexture("icon_never_made"), nullptr);
}

TEST_F(ArtCacheTest, ACopyReadBackIsTheSamePixels) {
  for (const Golden& g : kGolden) {
    const std::shared_ptr<Texture> painted = ArtNamed(g.name);
    ASSERT_TRUE(painted->EnsurePixels()) << g.name;
    // Skins and floors are stored under their own names and sprites behind a prefix: "icon_coin"
    // is read from "sprite_icon_coin". Searching backwards from position 0 can match only at the
    // start, so rfind serves as a starts-with test.
    const std::string file =
        std::string(g.name).rfind("skin_", 0) == 0 || std::string(g.name).rfind("floor_", 0) == 0
            ? g.name
            : "sprite_" + std::string(g.name);
    // The size is filled in before the read, since the call gets nothing but the file name and
    // this texture.
    Texture back;
    back.width = g.width;
    back.height = g.height;
    ASSERT_TRUE(art::ReadCachedArt(file, back)) << g.name;
    EXPECT_EQ(back.rgba, painted->rgba) << g.name;
  }
}

// The two textures share a name but no memory, so the cached file is the one way the second can
// get its pixels without raising the counter.
TEST_F(ArtCacheTest, ALaterStartReadsThePictureInsteadOfPaintingIt) {
  int paintings = 0;
  const auto first = Counted("test_counted", paintings);
  ASSERT_TRUE(first->EnsurePixels());
  EXPECT_EQ(paintings, 1);
  const auto later = Counted("test_counted", paintings);
  ASSERT_TRUE(later->EnsurePixels());
  EXPECT_EQ(paintings, 1) << "painted again though the cache had it";
  EXPECT_EQ(later->rgba, first->rgba);
  // The painter is dropped once the pixels are there, so the repeated call below has to succeed on
  // the pixels alone.
  EXPECT_TRUE(later->painter == nullptr);
  EXPECT_TRUE(later->EnsurePixels()) << "a second call keeps the pixels";
}

// Each way a file goes wrong: the picture is painted again and the file written over.
TEST_F(ArtCacheTest, ADamagedOrStaleFileIsPaintedAgainAndWrittenOver) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  };
  // The undamaged file is 80 bytes: a 32-byte header and 48 bytes of pixels. Offsets 0, 8 and 16
  // lie in the header, while size - 5 = 75 lies in the pixels. That flipped bit leaves the length
  // at 80, so a length check alone would not notice it.
  const Case cases[] = {
      {"empty", [](std::string& b) { b.clear(); }},
      {"header cut short", [](std::string& b) { b.resize(20); }},
      {"pixels cut short", [](std::string& b) { b.pop_back(); }},
      {"a byte too many", [](std::string& b) { b.push_back('x'); }},
      {"a pixel changed", [](std::string& b) { b[b.size() - 5] ^= 0x40; }},
      {"not ours", [](std::string& b) { b[0] = 'X'; }},
      {"made by other art code", [](std::string& b) { b[8] ^= 1; }},
      {"another size", [](std::string& b) { b[16] = 5; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int paintings = 0;
    // This painting writes the file that is then damaged. It counts as 1 only because the file was
    // removed at the end of the case before.
    ASSERT_TRUE(Counted("test_damaged", paintings)->EnsurePixels());
    const std::filesystem::path file = dir_ / "test_damaged.art";
    std::string bytes;
    {
      std::ifstream in(file, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Guards the offsets used by the damage functions: if the layout changes, this stops the test
    // before they hit the wrong field.
    ASSERT_EQ(bytes.size(), 32u + 4 * 3 * 4);
    c.damage(bytes);
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the next read. Truncating matters for the shortened cases, which would otherwise keep the
    // old tail.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

    const auto again = Counted("test_damaged", paintings);
    ASSERT_TRUE(again->EnsurePixels());
    EXPECT_EQ(paintings, 2) << "read a bad file";
    EXPECT_EQ(again->rgba[0], 32) << "the picture itself"; // u = 0.125 of 255, rounded
    // A third texture shows that the repaint was also saved: with the bad file still in place the
    // count would go to 3.
    const auto third = Counted("test_damaged", paintings);
    ASSERT_TRUE(third->EnsurePixels());
    EXPECT_EQ(paintings, 2) << "the bad file was not written over";
    std::filesystem::remove(file);
  }
}

TEST_F(ArtCacheTest, AFolderThatCannotBeWrittenStillGivesThePicture) {
  std::filesystem::create_directories(dir_.parent_path());
  // A regular file now holds the folder's path, so the folder cannot be created and saving the
  // picture must fail.
  std::ofstream(dir_) << "a file where the folder would be";
  int paintings = 0;
  const auto t = Counted("test_unwritable", paintings);
  ASSERT_TRUE(t->EnsurePixels());
  EXPECT_EQ(paintings, 1);
  EXPECT_EQ(t->rgba.size(), 4u * 3 * 4);
  // The blocking file is the one entry expected, so the scratch folder must hold nothing else. A
  // temporary file left by the failed save would make it two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.parent_path()), {}), 1)
      << "left part files behind";
}

class HeadlessArtTest : public MatchFixture {};

// The simulator never draws: a match leaves every world picture unpainted.
TEST_F(HeadlessArtTest, AMatchPaintsNoArt) {
  StartMatch();
  RunSeconds(3);
  // Skins and floors are checked here; the UI sprites are not.
  for (const auto* list : {&art::BodySkinMaterials(), &art::FloorMaterials()})
    for (const auto& m : *list) {
      EXPECT_TRUE(m->texture->rgba.empty()) << m->name;
      // The size is known without painting, so code that needs the dimensions does not force the
      // pixels to be made.
      EXPECT_GT(m->texture->width, 0) << m->name;
    }
}
