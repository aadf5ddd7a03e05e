#pragma once
// What the command line asked for.
#include <cstdint>
#include <optional>
#include <string>

struct AppOptions {
  enum class Mode { Window, Sim, Screenshot };
  Mode mode = Mode::Window;

  // common
  std::optional<uint64_t> seed; // none: from the clock
  std::optional<float> fixedDt; // seconds per frame; none: measured (window) or 1/60 (headless)
  std::string dataDir;          // empty: the platform's per-user folder
  std::string language;         // empty: from the system locale
  bool offline = false;
  std::string logLevel = "info";
  std::string promoConfig;

  // sim
  int frames = 0; // > 0: run the scenes this many frames instead of whole matches
  int matches = 1;
  int jobs = 1;
  bool json = false;
  bool monkey = false;
  bool persist = false;        // matches play on --data-dir's store, not in memory
  std::string ackFile;         // with persist: store writes acknowledged in this file
  double maxGameSeconds = 300; // a match still running then is a timeout

  // screenshot
  std::string screenshotFile;
  int screenshotFrames = 120;
  std::string screenshotScene = "lobby";

  // Ranges the command line accepts. Below the smallest frame time a match would
  // take practically for ever; above a second per frame the physics is meaningless.
  static constexpr double kMinFixedDt = 0.0001, kMaxFixedDt = 1.0;
  static constexpr double kMinGameSecondsCap = 0.001, kMaxGameSecondsCap = 86400.0;
};

// Parses argv. On --help/--version prints and sets exitCode 0; on bad input prints one
// line and the usage hint to stderr and sets exitCode 2. Returns false when the
// program should exit with exitCode.
bool ParseCommandLine(int argc, char** argv, AppOptions& options, int& exitCode);
