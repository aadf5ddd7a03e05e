#include "platform/files.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {
// A data folder with a "Video" folder, and a folder beside it that is not ours.
class FilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    base_ = fs::temp_directory_path() / ("catarena-files-" + std::to_string(::getpid()));
    fs::remove_all(base_);
    root_ = base_ / "data";
    outside_ = base_ / "elsewhere";
    fs::create_directories(root_);
    fs::create_directories(outside_);
    std::ofstream(outside_ / "theirs.mp4") << "not ours";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(base_, ec);
  }
  fs::path base_, root_, outside_;
};
} // namespace

TEST_F(FilesTest, ALinkedVideoFolderLeadingOutIsRefused) {
  fs::create_directory_symlink(outside_, root_ / "Video");
  Files files(root_);
  LogCapture log;
  EXPECT_TRUE(files.Resolve("Video/theirs.mp4").empty());
  EXPECT_FALSE(files.DirectoryExists("Video"));
  EXPECT_TRUE(files.ListFiles("Video").empty());
  EXPECT_FALSE(files.FileExists("Video/theirs.mp4"));
  EXPECT_FALSE(files.DeleteFile("Video/theirs.mp4"));
  EXPECT_TRUE(fs::exists(outside_ / "theirs.mp4"));
  EXPECT_TRUE(
      log.Contains("files: refused path leading out of the data folder through a link 'Video/theirs.mp4'"));
}

TEST_F(FilesTest, DeletingNeverGoesThroughALink) {
  // Links that stay inside the data folder: a linked folder and a linked file.
  fs::create_directories(root_ / "Other");
  std::ofstream(root_ / "Other" / "keep.mp4") << "x";
  std::ofstream(root_ / "promo.json") << "{}";
  fs::create_directory_symlink(root_ / "Other", root_ / "Video");
  fs::create_directories(root_ / "Real");
  fs::create_symlink(root_ / "promo.json", root_ / "Real" / "link.mp4");
  fs::create_symlink(outside_ / "theirs.mp4", root_ / "Real" / "out.mp4");
  std::ofstream(root_ / "Real" / "mine.mp4") << "x";
  Files files(root_);
  EXPECT_FALSE(files.DeleteFile("Video/keep.mp4"));
  EXPECT_TRUE(fs::exists(root_ / "Other" / "keep.mp4"));
  EXPECT_FALSE(files.DeleteFile("Real/link.mp4"));
  EXPECT_TRUE(fs::is_symlink(root_ / "Real" / "link.mp4"));
  EXPECT_FALSE(files.DeleteFile("Real/out.mp4"));
  EXPECT_TRUE(fs::exists(outside_ / "theirs.mp4"));
  // Links are not listed as files of ours; plain files still list and delete.
  EXPECT_EQ(files.ListFiles("Real"), std::vector<std::string>{"mine.mp4"});
  EXPECT_TRUE(files.DeleteFile("Real/mine.mp4"));
  EXPECT_FALSE(fs::exists(root_ / "Real" / "mine.mp4"));
  EXPECT_FALSE(files.DeleteFile("Real")); // a folder is not a file
  EXPECT_FALSE(files.DeleteFile("../elsewhere/theirs.mp4"));
  EXPECT_TRUE(fs::exists(outside_ / "theirs.mp4"));
}

TEST_F(FilesTest, ALinkedDataFolderItselfIsFine) {
  // The data folder may itself sit behind a link (a home folder on another disk).
  fs::create_directory_symlink(root_, base_ / "linked-data");
  fs::create_directories(root_ / "Video");
  std::ofstream(root_ / "Video" / "a.mp4") << "x";
  Files files(base_ / "linked-data");
  EXPECT_TRUE(files.DirectoryExists("Video"));
  EXPECT_EQ(files.ListFiles("Video"), std::vector<std::string>{"a.mp4"});
  EXPECT_TRUE(files.DeleteFile("Video/a.mp4"));
  EXPECT_FALSE(fs::exists(root_ / "Video" / "a.mp4"));
}

TEST(FilesInsideTest, ComparesWholeNames) {
  EXPECT_TRUE(Files::Inside("/tmp/data", "/tmp/data/Video/a.mp4"));
  EXPECT_TRUE(Files::Inside("/tmp/data/", "/tmp/data/Video"));
  EXPECT_FALSE(Files::Inside("/tmp/data", "/tmp/data2/a.mp4"));
  EXPECT_FALSE(Files::Inside("/tmp/data", "/tmp/data/../a.mp4"));
}
