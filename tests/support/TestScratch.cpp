/*
 * Makes the running test's scratch folder on first request and ties its life to gtest's
 * end-of-test event. One process-wide path holds the state: empty means no folder yet, and later
 * calls return it as it stands. A listener, added with the first folder, deletes or keeps that
 * folder and empties the path, so the next test starts afresh.
 */
#include "support/TestScratch.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace testsupport {
namespace {

namespace fs = std::filesystem;

fs::path& CurrentDir() {
  static fs::path dir;
  return dir;
}

// Removes the folder of a test that ended well, keeps and names the folder of one
// that failed.
class ScratchCleaner : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo& test) override {
    fs::path& dir = CurrentDir();
    if (dir.empty()) return;
    if (test.result()->Failed()) {
      std::printf("scratch folder kept: %s\n", dir.c_str());
    } else {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
    dir.clear();
  }
};

fs::path TempRoot() {
  const char* tmp = std::getenv("TMPDIR");
  if (tmp && *tmp) return tmp;
  std::error_code ec;
  fs::path root = fs::temp_directory_path(ec);
  return ec ? fs::path("/tmp") : root;
}

// "Suite.Name" with anything but letters, digits and '_' replaced (parameterised
// names carry '/').
std::string FolderLabel(const testing::TestInfo* test) {
  std::string label = test ? std::string(test->test_suite_name()) + "." + test->name() : "no_test";
  for (char& c : label)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.') c = '_';
  // With the prefix and the six-character suffix the name is at most 9 + 120 + 7 = 136 bytes,
  // below the usual 255-byte limit.
  return label.substr(0, 120);
}

} // namespace

const fs::path& TestScratchDir() {
  fs::path& dir = CurrentDir();
  if (!dir.empty()) return dir;
  // A static initialiser runs once per process, so later tests add no second listener; gtest owns
  // the appended object and deletes it.
  static const bool listening = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new ScratchCleaner);
    return true;
  }();
  (void)listening;
  std::string pattern =
      (TempRoot() /
       ("catarena_" + FolderLabel(testing::UnitTest::GetInstance()->current_test_info()) + "_XXXXXX"))
          .string();
  // mkdtemp overwrites the six X's in place, so `pattern` then holds the real path.
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a scratch folder from " << pattern;
    pattern.replace(pattern.size() - 6, 6, std::to_string(getpid()));
    std::error_code ec;
    fs::create_directories(pattern, ec);
  }
  dir = pattern;
  return dir;
}

} // namespace testsupport
