#pragma once
// Shared by the fuzz targets: a scratch folder of this process (in memory when the
// machine has /dev/shm, so store syncs cost nothing), a quiet log, and file helpers.
#include "platform/log.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace fuzzing {

inline const std::filesystem::path& Scratch() {
  static const std::filesystem::path dir = [] {
    std::error_code ec;
    // scripts/fuzz.sh gives a folder it removes afterwards: a run that ends on its time
    // limit leaves without the exit handlers.
    const char* given = std::getenv("CATARENA_FUZZ_SCRATCH");
    std::filesystem::path base = given && *given ? std::filesystem::path(given)
                                 : std::filesystem::is_directory("/dev/shm", ec)
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    std::filesystem::path d = base / ("catarena-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(d, ec);
    std::atexit([] {
      std::error_code e;
      std::filesystem::remove_all(Scratch(), e);
    });
    return d;
  }();
  return dir;
}

// A fresh, empty folder under the scratch folder.
inline std::filesystem::path FreshFolder(const char* name) {
  const std::filesystem::path d = Scratch() / name;
  std::error_code ec;
  std::filesystem::remove_all(d, ec);
  std::filesystem::create_directories(d, ec);
  return d;
}

inline void WriteFile(const std::filesystem::path& file, const uint8_t* data, size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Warnings about bad input are the expected path; printing them only slows the run.
// CATARENA_FUZZ_LOG=1 shows them.
inline void QuietLog() {
  const char* show = std::getenv("CATARENA_FUZZ_LOG");
  SetLogLevel(show && *show == '1' ? "trace" : "off");
}

// A broken promise: libFuzzer keeps the input that made it.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

} // namespace fuzzing
