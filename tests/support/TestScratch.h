#pragma once
// The running test's own scratch folder. Made on first use as a fresh folder under
// $TMPDIR (mkdtemp), so two runs at once (two checkouts, or ctest -j) never share
// one. When the test ends without a failure the folder goes; a failed test keeps
// it and says where, so its pictures and logs can be looked at.
#include <filesystem>

namespace testsupport {

// The same folder for every call within one test; a new one for the next test.
const std::filesystem::path& TestScratchDir();

} // namespace testsupport
