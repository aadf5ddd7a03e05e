#include "app/AppOptions.h"
#include "app/CommandLineHelp.h"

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
      "");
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
      "");
}

// The help's layout: options in a column this wide, lines no longer than kHelpWidth.
constexpr size_t kHelpColumn = 26, kHelpWidth = 80;

// The help says what a value is in words (commandhelp's table), not by the checks'
// own names ("INT in [1 - 64]").
CLI::Validator Quiet(CLI::Validator check) {
  check.description("");
  return check;
}

using commandhelp::Scope;

// An option as the table describes it, for CLI11.
struct Described {
  std::string name, value, what;
};
Described Describe(std::string_view name, Scope scope) {
  const commandhelp::Option* o = commandhelp::Find(name, scope);
  if (!o) return {std::string(name), "", ""}; // tests/cli/manual_page.sh finds it missing
  return {std::string(o->name), std::string(o->value),
          commandhelp::Wrap(commandhelp::Plain(o->what), kHelpWidth - kHelpColumn, 0)};
}
template <class T> CLI::Option* AddOption(CLI::App& app, std::string_view name, Scope scope, T& target) {
  const Described d = Describe(name, scope);
  return app.add_option(d.name, target, d.what)->type_name(d.value);
}
CLI::Option* AddFlag(CLI::App& app, std::string_view name, Scope scope, bool& target) {
  const Described d = Describe(name, scope);
  return app.add_flag(d.name, target, d.what);
}

// The ways to run the program, after the options.
std::string CommandsFooter() {
  std::string out = "Commands:\n";
  for (const commandhelp::Command& c : commandhelp::Commands()) {
    out += "  " + std::string(c.usage) + "\n      ";
    out += commandhelp::Wrap(commandhelp::Plain(c.what), kHelpWidth, 6) + "\n";
  }
  return out;
}

bool UsageError(const std::string& message, int& exitCode) {
  std::cerr << "catarena: " << message << "\nRun with --help for more information.\n";
  exitCode = 2;
  return false;
}

} // namespace

bool ParseCommandLine(int argc, char** argv, AppOptions& o, int& exitCode) {
  CLI::App app{std::string("catarena: ") + std::string(commandhelp::kSummary)};
  app.get_formatter()->column_width(kHelpColumn);
  const Described help = Describe("-h,--help", Scope::Info), version = Describe("--version", Scope::Info);
  app.set_help_flag(help.name, help.what);
  app.set_version_flag(version.name, std::string("catarena ") + CATARENA_VERSION, version.what);
  app.footer(CommandsFooter());
  app.require_subcommand(0, 1);

  uint64_t seed = 0;
  float fixedDt = 0;
  auto addCommon = [&](CLI::App& a) {
    AddOption(a, "--seed", Scope::Common, seed)->check(SeedNumber());
    AddOption(a, "--fixed-dt", Scope::Common, fixedDt)
        ->check(Seconds(AppOptions::kMinFixedDt, AppOptions::kMaxFixedDt));
    AddOption(a, "--data-dir", Scope::Common, o.dataDir);
    AddOption(a, "--language", Scope::Common, o.language);
    AddFlag(a, "--offline", Scope::Common, o.offline);
    AddOption(a, "--log-level", Scope::Common, o.logLevel)
        ->check(Quiet(CLI::IsMember({"trace", "debug", "info", "warn", "error", "critical", "off"})));
    AddOption(a, "--promo-config", Scope::Common, o.promoConfig)->check(Quiet(CLI::ExistingFile));
  };
  addCommon(app);
  AddOption(app, "--screenshot", Scope::Screenshot, o.screenshotFile);
  AddOption(app, "--frames", Scope::Screenshot, o.screenshotFrames)->check(Quiet(CLI::PositiveNumber));
  AddOption(app, "--scene", Scope::Screenshot, o.screenshotScene)
      ->check(Quiet(CLI::IsMember({"lobby", "match", "shop", "end"})));

  CLI::App* sim = app.add_subcommand("sim", "headless matches, or N frames and a state hash");
  addCommon(*sim);
  CLI::Option* simFrames =
      AddOption(*sim, "--frames", Scope::Sim, o.frames)->check(Quiet(CLI::PositiveNumber));
  AddOption(*sim, "--matches", Scope::Sim, o.matches)->check(Quiet(CLI::PositiveNumber));
  AddOption(*sim, "--jobs", Scope::Sim, o.jobs)->check(Quiet(CLI::Range(1, 64)));
  AddFlag(*sim, "--json", Scope::Sim, o.json);
  AddFlag(*sim, "--monkey", Scope::Sim, o.monkey);
  AddFlag(*sim, "--persist", Scope::Sim, o.persist)
      ->needs(sim->get_option("--data-dir"))
      ->excludes(simFrames);
  AddOption(*sim, "--ack-file", Scope::Sim, o.ackFile)->needs("--persist");
  AddOption(*sim, "--max-game-seconds", Scope::Sim, o.maxGameSeconds)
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
