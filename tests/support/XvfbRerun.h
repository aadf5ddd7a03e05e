#pragma once
// For tests that need a real window: without a display the running test starts
// itself again under xvfb-run, and the child's result is the test's result.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace testsupport {

// True when the test ran in a child under Xvfb (the caller then returns at once).
inline bool RanUnderXvfb() {
  if (std::getenv("DISPLAY")) return false;
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
    ADD_FAILURE() << "no display and xvfb-run is not installed";
    return true;
  }
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string(info->test_suite_name()) + "." + info->name();
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string cmd = "SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1280x720x24' '" + self +
                          "' --gtest_filter=" + filter + " 2>&1";
  FILE* child = popen(cmd.c_str(), "r");
  if (!child) {
    ADD_FAILURE() << "cannot start " << cmd;
    return true;
  }
  std::string output;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, child)) output.append(buffer, n);
  const int status = pclose(child);
  EXPECT_EQ(status, 0) << output;
  return true;
}

} // namespace testsupport
