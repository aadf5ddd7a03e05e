// The scratch folders the tests write into: one per test run, gone after a pass,
// kept after a failure. Checked on child runs of this very binary.
#include "support/TestScratch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr const char* kChildEnv = "CATARENA_SCRATCH_CHILD";

// Runs this test as a child process (failing or not) and returns its folder.
fs::path ChildFolder(const fs::path& report, bool fail) {
  const std::string cmd =
      std::string(kChildEnv) + "='" + report.string() + "' " + (fail ? "CATARENA_SCRATCH_FAIL=1 " : "") +
      "'" + fs::read_symlink("/proc/self/exe").string() +
      "' --gtest_filter=TestScratch.EachRunHasItsOwnFolderGoneAfterAPassKeptAfterAFailure >/dev/null 2>&1";
  const int rc = std::system(cmd.c_str());
  EXPECT_EQ(rc != 0, fail);
  std::ifstream in(report);
  std::string dir;
  std::getline(in, dir);
  return dir;
}

TEST(TestScratch, EachRunHasItsOwnFolderGoneAfterAPassKeptAfterAFailure) {
  if (const char* report = std::getenv(kChildEnv)) {
    // The child: leaves a file in its folder, names the folder, fails when asked to.
    const fs::path& dir = testsupport::TestScratchDir();
    EXPECT_EQ(&testsupport::TestScratchDir(), &dir);
    std::ofstream(dir / "left.txt") << "something to clean up";
    std::ofstream(report) << dir.string();
    if (std::getenv("CATARENA_SCRATCH_FAIL")) ADD_FAILURE() << "failing on purpose";
    return;
  }
  const fs::path& mine = testsupport::TestScratchDir();
  ASSERT_TRUE(fs::is_directory(mine));
  const fs::path passed = ChildFolder(mine / "passed", false);
  const fs::path failed = ChildFolder(mine / "failed", true);
  ASSERT_FALSE(passed.empty());
  ASSERT_FALSE(failed.empty());
  EXPECT_NE(passed, failed) << "two runs of one test shared a folder";
  EXPECT_NE(passed, mine);
  EXPECT_FALSE(fs::exists(passed)) << "the passing run left its folder";
  EXPECT_TRUE(fs::exists(failed / "left.txt")) << "the failing run did not keep its folder";
  std::error_code ec;
  fs::remove_all(failed, ec);
}

} // namespace
