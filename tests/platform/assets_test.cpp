#include "platform/assets.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A scratch folder holding the layouts a game binary may find itself in.
class AssetsTest : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("catarena_assets_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path Folder(const std::string& relative) {
    fs::create_directories(root_ / relative);
    return root_ / relative;
  }
  void File(const std::string& relative) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << "x";
  }
  fs::path root_;
};

TEST_F(AssetsTest, InstalledPrefixBuildTreeAndOverride) {
  // An installed game: <prefix>/bin/catarena beside <prefix>/share/catarena.
  Folder("usr/share/catarena/flags");
  EXPECT_EQ(assets::Find(nullptr, root_ / "usr/bin/catarena"), root_ / "usr/share/catarena");
  // The override wins over the installed folder; an empty one is no override.
  const fs::path elsewhere = Folder("elsewhere");
  EXPECT_EQ(assets::Find(elsewhere.c_str(), root_ / "usr/bin/catarena"), elsewhere);
  EXPECT_EQ(assets::Find("", root_ / "usr/bin/catarena"), root_ / "usr/share/catarena");
  // An override that is no folder is passed over, not trusted.
  EXPECT_EQ(assets::Find((root_ / "missing").c_str(), root_ / "usr/bin/catarena"),
            root_ / "usr/share/catarena");

  // A build tree: the game at its root, the tests and benchmarks one folder down.
  File("build/release/CMakeCache.txt");
  Folder("build/release/assets/flags");
  EXPECT_EQ(assets::Find(nullptr, root_ / "build/release/catarena"), root_ / "build/release/assets");
  EXPECT_EQ(assets::Find(nullptr, root_ / "build/release/tests/catarena_tests"),
            root_ / "build/release/assets");
  EXPECT_EQ(assets::Find(nullptr, root_ / "build/release/a/b/c/d/catarena"), fs::path{}) << "too far below";
}

TEST_F(AssetsTest, NothingToFindIsEmpty) {
  // A lone binary, a build tree without built assets, an assets folder that is no
  // build tree's, and no executable path at all.
  EXPECT_EQ(assets::Find(nullptr, root_ / "opt/bin/catarena"), fs::path{});
  File("b/CMakeCache.txt");
  Folder("outer/assets");
  EXPECT_EQ(assets::Find(nullptr, root_ / "b/catarena"), fs::path{});
  EXPECT_EQ(assets::Find(nullptr, root_ / "outer/catarena"), fs::path{});
  EXPECT_EQ(assets::Find(nullptr, fs::path{}), fs::path{});
  // A nearer build tree without assets is not skipped for an outer one that has them.
  File("outer/CMakeCache.txt");
  File("outer/inner/CMakeCache.txt");
  EXPECT_EQ(assets::Find(nullptr, root_ / "outer/inner/catarena"), fs::path{});
}

TEST_F(AssetsTest, TheRunningTestsFindTheBuiltFlags) {
  // This binary runs from the build tree, so the lookup lands on the built assets.
  ASSERT_FALSE(assets::Dir().empty());
  EXPECT_TRUE(fs::is_directory(assets::Dir() / "flags")) << assets::Dir();
}

} // namespace
