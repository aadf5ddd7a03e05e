#include "app/AppOptions.h"

#include "platform/log.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <sstream>

namespace {

// A seed is a whole number that fits 64 bits, written in decimal. CLI11 alone would
// clamp "-1" or "18446744073709551616" to the largest seed and play on a seed
// nobody asked for.
CLI::Validator SeedNumber() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        uint64_t value = 0;
        const char* end = text.data() + text.size();
        const auto [ptr, ec] = std::from_chars(text.data(), end, value);
        if (text.empty() || ec != std::errc() || ptr != end)
          return "expected a whole number from 0 to " + std::to_string(std::numeric_limits<uint64_t>::max()) +
                 ", got '" + text + "'";
        return {};
      },
      "SEED");
}

// Seconds within [low, high]. NaN passes a "> 0" test and an overflowing float
// turns into infinity, so both are refused here, before any conversion.
CLI::Validator Seconds(double low, double high) {
  return CLI::Validator(
      [low, high](std::string& text) -> std::string {
        // strtod, not from_chars: libc++ 14 (the browser build's) has no floating from_chars.
        // The whole text must be the number; no leading blanks, no trailing bytes.
        char* end = nullptr;
        errno = 0;
        const double value = text.empty() || std::isspace(static_cast<unsigned char>(text[0]))
                                 ? std::nan("")
                                 : std::strtod(text.c_str(), &end);
        if (text.empty() || errno != 0 || end != text.c_str() + text.size() || !std::isfinite(value) ||
            value < low || value > high) {
          std::ostringstream why;
          why << "expected seconds from " << low << " to " << high << ", got '" << text << "'";
          return why.str();
        }
        return {};
      },
      "SECONDS");
}

bool UsageError(const std::string& message, int& exitCode) {
  std::cerr << "catarena: " << message << "\nRun with --help for more information.\n";
  exitCode = 2;
  return false;
}

} // namespace

bool ParseCommandLine(int argc, char** argv, AppOptions& o, int& exitCode) {
  CLI::App app{"catarena: bump the other cats off the shrinking platform"};
  app.set_version_flag("--version", std::string("catarena ") + CATARENA_VERSION);
  app.require_subcommand(0, 1);

  uint64_t seed = 0;
  float fixedDt = 0;
  auto addCommon = [&](CLI::App& a) {
    a.add_option("--seed", seed, "seed of the random source (default: from the clock)")->check(SeedNumber());
    a.add_option("--fixed-dt", fixedDt,
                 "frame time in seconds, 0.0001 to 1 (default: measured in a window, 1/60 headless)")
        ->check(Seconds(AppOptions::kMinFixedDt, AppOptions::kMaxFixedDt));
    a.add_option("--data-dir", o.dataDir, "folder of the settings store and videos");
    a.add_option("--language", o.language, "device language name, e.g. English");
    a.add_flag("--offline", o.offline, "behave as if no network were reachable");
    a.add_option("--log-level", o.logLevel, "trace, debug, info, warn, error, critical or off")
        ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "critical", "off"}));
    a.add_option("--promo-config", o.promoConfig, "promo configuration JSON file (sim: with --persist)")
        ->check(CLI::ExistingFile);
  };
  addCommon(app);
  app.add_option("--screenshot", o.screenshotFile, "render in a window and write the last frame as PNG");
  app.add_option("--frames", o.screenshotFrames, "frames to render before the screenshot")
      ->check(CLI::PositiveNumber);
  app.add_option("--scene", o.screenshotScene, "what the screenshot shows")
      ->check(CLI::IsMember({"lobby", "match", "shop", "end"}));

  CLI::App* sim = app.add_subcommand("sim", "headless matches with the autopilot");
  addCommon(*sim);
  CLI::Option* simFrames =
      sim->add_option("--frames", o.frames, "run the scenes for this many frames instead of whole matches")
          ->check(CLI::PositiveNumber);
  sim->add_option("--matches", o.matches, "matches to play")->check(CLI::PositiveNumber);
  sim->add_option("--jobs", o.jobs, "matches played in parallel")->check(CLI::Range(1, 64));
  sim->add_flag("--json", o.json, "one JSON object per line");
  sim->add_flag("--monkey", o.monkey, "random drags, buttons and frame times");
  sim->add_flag("--persist", o.persist, "play on the data folder's settings store (one job)")
      ->needs(sim->get_option("--data-dir"))
      ->excludes(simFrames);
  sim->add_option("--ack-file", o.ackFile, "with --persist: append every store write to this file, synced")
      ->needs("--persist");
  sim->add_option("--max-game-seconds", o.maxGameSeconds,
                  "game seconds after which a match is a timeout, up to 86400")
      ->check(Seconds(AppOptions::kMinGameSecondsCap, AppOptions::kMaxGameSecondsCap));

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    exitCode = app.exit(e);
    return false;
  } catch (const CLI::CallForVersion& e) {
    exitCode = app.exit(e);
    return false;
  } catch (const CLI::ParseError& e) {
    return UsageError(e.what(), exitCode);
  }
  auto given = [&](const char* name) { return app.count(name) > 0 || sim->count(name) > 0; };
  if (given("--seed")) o.seed = seed;
  if (given("--fixed-dt")) o.fixedDt = fixedDt;
  if (sim->parsed()) {
    o.mode = AppOptions::Mode::Sim;
    // Everything is checked here, before anything touches the disk.
    if (o.persist && o.dataDir.empty())
      return UsageError("--persist plays on the store of --data-dir: give it a folder, not ''", exitCode);
    if (o.persist && o.jobs > 1)
      return UsageError("--persist plays one match at a time on one store: drop --jobs", exitCode);
    // Without --persist every match is a fresh install in memory, with no data folder
    // to read a promo configuration for.
    if (!o.promoConfig.empty() && !o.persist)
      return UsageError("--promo-config needs --persist in sim (other runs play a fresh install in memory)",
                        exitCode);
  } else if (app.count("--screenshot") > 0) {
    // Without a file name this would be a window to play in, which is not what was asked.
    if (o.screenshotFile.empty()) return UsageError("--screenshot needs a file to write, not ''", exitCode);
    o.mode = AppOptions::Mode::Screenshot;
  }
  return true;
}
