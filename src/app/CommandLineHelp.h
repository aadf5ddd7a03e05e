#pragma once
// The command line's own words, written once: `catarena --help` (CommandLine.cpp),
// the manual page catarena.6 and the README's "Command line" section (both printed by
// tools/catarena_manual.cpp) are made from these tables, so the three cannot drift.
// A word written as --name is an option and a `word` in backticks is literal (a file,
// a field); each page sets them in its own type (--help as plain text).
#include <span>
#include <string>
#include <string_view>

namespace commandhelp {

// One way of running the program.
struct Command {
  std::string_view usage; // "catarena sim --frames N --seed S"
  std::string_view what;
};

// Where an option is understood.
enum class Scope {
  Common,     // the game, the screenshot and sim
  Screenshot, // the window's screenshot mode
  Sim,        // catarena sim
  Info,       // --help and --version
};

struct Option {
  std::string_view name;  // "--seed", "-h,--help"
  std::string_view value; // what follows it ("S"); empty for a switch
  std::string_view what;
  Scope scope;
};

inline constexpr std::string_view kSummary = "bump the other cats off the shrinking platform";

std::span<const Command> Commands();
std::span<const Option> Options();
// The row of `name` understood in `scope` (Common options are understood everywhere);
// null when the table has none.
const Option* Find(std::string_view name, Scope scope);
// The heading of a scope's options ("Common options", ...).
std::string_view Heading(Scope scope);

// `text` broken into lines of at most `width` columns. Every line starts at column
// `indent`: the caller has written the first one's indent, the later ones start with
// `indent` spaces. A word longer than a line stands alone.
std::string Wrap(std::string_view text, size_t width, size_t indent);
// `text` without its backticks, as plain text shows it.
std::string Plain(std::string_view text);

} // namespace commandhelp
