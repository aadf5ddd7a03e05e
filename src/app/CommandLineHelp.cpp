/*
 * Holds the program's help texts as two constant tables and gives out lookups and small text
 * helpers over them. The command line parser asks Find for a row, passes its description through
 * Plain and then Wrap, and hands the result to CLI11. The tables are compile-time constants, so
 * the spans and pointers given out stay valid for the whole run and need no setup. Ranges and
 * defaults are written here by hand while the parser's checks and AppOptions hold the real values,
 * so both sides must change together.
 */
#include "app/CommandLineHelp.h"

#include <array>

namespace commandhelp {

namespace {

// The help's footer prints these in table order and wraps each description itself, so the texts
// carry no line breaks of their own.
constexpr std::array kCommands{
    Command{"catarena", "the game in a window (SDL2 + OpenGL); with no display a headless demo match"},
    Command{"catarena sim --matches N --seed S [--jobs J] [--json] [--monkey]",
            "headless matches with the autopilot (or random input with --monkey), one line per match (its "
            "place, kills, the `coins` it paid and the stored `balance` after it, as the end screen showed "
            "them) "
            "and a summary of what was paid; each match plays a fresh install in memory, so the lines do not "
            "depend on J"},
    Command{"catarena sim --frames N --seed S",
            "runs the scenes headless for N frames and prints a state hash"},
    Command{
        "catarena --screenshot FILE --frames N [--scene lobby|match|shop|end]",
        "renders N frames in a window and writes the last as PNG (the end screen needs about 700 frames)"},
};

// A row is identified by name and scope together: --frames stands here twice, with a different
// meaning for a screenshot and for sim. The name must match the parser's string exactly,
// "-h,--help" as a whole, or the option shows up in the help without a description.
constexpr std::array kOptions{
    Option{"--data-dir", "DIR",
           "folder of the settings store and the videos (default: SDL's per-user folder under the XDG data "
           "home, which is ignored when relative)",
           Scope::Common},
    Option{"--seed", "S",
           "seed of the random source, a whole number from 0 to 18446744073709551615 (default: from the "
           "clock); with a fixed frame time a run repeats bit for bit",
           Scope::Common},
    Option{"--fixed-dt", "SECONDS", "frame time, 0.0001 to 1 (default: measured in a window, 1/60 headless)",
           Scope::Common},
    Option{"--language", "NAME", "device language name, e.g. English (default: the system's)", Scope::Common},
    Option{"--offline", "", "behave as if no network were reachable", Scope::Common},
    Option{"--log-level", "LEVEL", "trace, debug, info, warn, error, critical or off (default: info)",
           Scope::Common},
    Option{"--promo-config", "FILE",
           "an existing file, the promo panel's configuration (default: `promo.json` in the data folder, its "
           "videos in `Video/` there); in sim only with --persist",
           Scope::Common},
    Option{"--screenshot", "FILE", "render in a window and write the last frame as PNG", Scope::Screenshot},
    Option{"--frames", "N", "frames to render before the screenshot (default: 120)", Scope::Screenshot},
    Option{"--scene", "NAME", "what the screenshot shows: lobby, match, shop or end (default: lobby)",
           Scope::Screenshot},
    Option{"--matches", "N", "matches to play (default: 1)", Scope::Sim},
    Option{"--frames", "N", "run the scenes for N frames instead of whole matches and print a state hash",
           Scope::Sim},
    Option{"--jobs", "J", "matches played in parallel, 1 to 64 (default: 1)", Scope::Sim},
    Option{"--json", "", "one JSON object per line", Scope::Sim},
    Option{"--monkey", "",
           "random taps, drags, names, back key, trips to the background and frame times instead of the "
           "autopilot",
           Scope::Sim},
    Option{"--persist", "",
           "play on the settings store of --data-dir instead of a fresh one in memory, one match at a time "
           "(no --jobs, no --frames)",
           Scope::Sim},
    Option{"--ack-file", "FILE",
           "with --persist: append every store write to this file, synced; a file that cannot be opened "
           "stops the run before it starts",
           Scope::Sim},
    Option{"--max-game-seconds", "S",
           "game seconds after which a match is a timeout, up to 86400 (default: 300)", Scope::Sim},
    Option{"-h,--help", "", "print this help and exit (after sim: the help of sim's options)", Scope::Info},
    Option{"--version", "", "print the version and exit", Scope::Info},
};

} // namespace

std::span<const Command> Commands() { return kCommands; }
std::span<const Option> Options() { return kOptions; }

const Option* Find(std::string_view name, Scope scope) {
  for (const Option& o : kOptions)
    if (o.name == name && o.scope == scope) return &o;
  // Options shared by all modes have only a Common row: "--seed" asked for in Sim matches nothing
  // above and is found by this second search. The test stops the recursion after one step.
  if (scope != Scope::Common) return Find(name, Scope::Common);
  return nullptr;
}

std::string_view Heading(Scope scope) {
  switch (scope) {
  case Scope::Common:
    return "Common options (the game, the screenshot and sim)";
  case Scope::Screenshot:
    return "Screenshot options";
  case Scope::Sim:
    return "Options of sim";
  case Scope::Info:
    return "Help and version";
  }
  // Reached only by a value outside the enumerators; with no default case, a compiler can warn
  // when a new scope lacks a heading.
  return "";
}

// Drops every backtick, paired or not. Run it before Wrap, so that line widths count only
// characters that are shown.
std::string Plain(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '`') out += c;
  return out;
}

// Fills lines greedily, and runs of spaces shrink to one. With width 5 and indent 0, "aa bb cc"
// puts "aa bb" at column 5, which still fits; "cc" would reach 8 and starts a new line.
std::string Wrap(std::string_view text, size_t width, size_t indent) {
  std::string out;
  size_t column = indent;
  bool lineStarted = false;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t end = text.find(' ', i);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(i, end - i);
    i = end;
    // Only trailing spaces were left; stopping here keeps a stray space or line break off the end.
    if (word.empty()) break;
    // The 1 is the joining space. The first word never breaks, however long, since its line is
    // still empty.
    if (lineStarted && column + 1 + word.size() > width) {
      out += '\n';
      out.append(indent, ' ');
      column = indent;
    } else if (lineStarted) {
      out += ' ';
      ++column;
    }
    out += word;
    // Counts bytes, so text beyond ASCII would wrap earlier than it needs to.
    column += word.size();
    lineStarted = true;
  }
  return out;
}

} // namespace commandhelp
