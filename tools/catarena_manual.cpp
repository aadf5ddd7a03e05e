// Build-time tool: the command line's words (src/app/CommandLineHelp.cpp) as pages.
//   catarena-manual man VERSION DATE   the manual page catarena.6 (roff) on stdout
//   catarena-manual markdown           the README's "Command line" section on stdout
// `catarena --help` shows the same tables; tests/cli/manual_page.sh checks that the
// README holds what `markdown` prints.
#include "app/CommandLineHelp.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using commandhelp::Scope;

// The order of the option groups in both the manual page and the Markdown. An option whose scope
// is not listed here is printed in neither.
constexpr Scope kScopes[] = {Scope::Common, Scope::Screenshot, Scope::Sim, Scope::Info};

// Splits at spaces alone, and a run of spaces gives no empty word: "a  b" yields "a" and "b". The
// words are views into `text`, which must outlive them.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    // Without a further space `find` gives npos; the clamp ends the last word at the text's end,
    // and `i` then steps past it and stops the loop.
    const size_t end = std::min(text.find(' ', i), text.size());
    if (end > i) words.push_back(text.substr(i, end - i));
    i = end + 1;
  }
  return words;
}

bool IsOption(std::string_view word) { return word.size() > 1 && word[0] == '-' && word[1] == '-'; }
// A value's name in a usage line: N, FILE, lobby|match|shop|end.
bool IsValue(std::string_view word) {
  // Checked before the capitals, so lower-case choices such as lobby|shop count as a value. An
  // option holding a bar passes too, which is why RoffUsage also asks IsOption.
  if (word.find('|') != std::string_view::npos) return true;
  for (char c : word)
    if (!std::isupper(static_cast<unsigned char>(c))) return false;
  return !word.empty();
}

// --- roff (man(7))

// Text as roff reads it literally: backslashes escaped, hyphens as minus signs when
// `minus` (options are typed with ASCII hyphens), no control character at a line's start.
std::string Escape(std::string_view text, bool minus) {
  // Leaves a leading dot or quote alone: RoffProse passes single characters from the middle of a
  // word, where that guard has no place. Roff adds it for whole pieces.
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-' && minus)
      out += "\\-";
    else
      out += c;
  }
  return out;
}
std::string Roff(std::string_view text, bool minus = false) {
  std::string out = Escape(text, minus);
  // A line beginning with a dot or an apostrophe would be taken as a request and not printed. The
  // zero-width \& goes in front, so ".5" becomes "\&.5" and looks the same on the page.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

// Prose with its --options in bold (a trailing comma, colon or bracket stays roman).
std::string RoffProse(std::string_view text) {
  std::string out;
  for (std::string_view word : Words(text)) {
    if (!out.empty()) out += ' ';
    // Backticks are handled before dashes, so an option inside them is set in bold once. Each
    // backtick flips `open`: "`x`," becomes "\fBx\fR,". Hyphens anywhere in such a word turn into
    // minus signs.
    if (word.find('`') != std::string_view::npos) { // `literal` in bold
      bool open = false;
      for (char c : word) {
        if (c == '`')
          out += (open = !open) ? "\\fB" : "\\fR";
        else
          out += Escape(std::string_view(&c, 1), true);
      }
      continue;
    }
    const size_t start = word.find("--");
    if (start == std::string_view::npos) {
      out += Roff(word);
      continue;
    }
    // The option runs over letters, digits and hyphens, so "(--seed)," splits into "(", "--seed"
    // and "),". The middle piece alone is bold and has its hyphens escaped.
    size_t end = start;
    while (end < word.size() && (std::isalnum(static_cast<unsigned char>(word[end])) || word[end] == '-'))
      ++end;
    out += Roff(word.substr(0, start)) + "\\fB" + Roff(word.substr(start, end - start), true) + "\\fR" +
           Roff(word.substr(end));
  }
  // Still needed after the calls to Roff, since the backtick branch uses Escape: a first word such
  // as .`x` would leave a bare dot at the start. Text already guarded begins with a backslash and
  // is not guarded twice.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

// A usage line: the program and options in bold, values in italics, brackets roman.
std::string RoffUsage(std::string_view usage) {
  std::string out;
  for (std::string_view word : Words(usage)) {
    if (!out.empty()) out += ' ';
    std::string_view open, close;
    // One bracket is taken off each end on its own, because an optional part may span words:
    // "[--seed S]" arrives as "[--seed" and "S]" and comes out as "[\fB\-\-seed\fR \fIS\fR]".
    // Words gives no empty word, so front() is valid; a lone "[" is empty by the next line, hence
    // its check.
    if (word.front() == '[') open = "[", word.remove_prefix(1);
    if (!word.empty() && word.back() == ']') close = "]", word.remove_suffix(1);
    const bool italic = IsValue(word) && !IsOption(word);
    out += std::string(open) + (italic ? "\\fI" : "\\fB") + Roff(word, true) + "\\fR" + std::string(close);
  }
  return out;
}

// "-h,--help" and its value as the option's heading: "-h, --help", "--seed S".
std::string OptionTag(const commandhelp::Option& o) {
  std::string tag;
  std::string_view names = o.name;
  while (!names.empty()) {
    const size_t comma = std::min(names.find(','), names.size());
    if (!tag.empty()) tag += ", ";
    tag += "\\fB" + Roff(names.substr(0, comma), true) + "\\fR";
    // The last name has no comma after it, and removing more characters than the view holds is
    // undefined; the clamp empties the view instead and ends the loop.
    names.remove_prefix(std::min(comma + 1, names.size()));
  }
  if (!o.value.empty()) tag += " \\fI" + Roff(o.value) + "\\fR";
  return tag;
}

// Writes the page from top to bottom, mixing table text with fixed text. Table text goes through
// the Roff helpers; the fixed strings carry their escapes by hand, where a doubled backslash in
// the source is a single one for roff.
void Manual(std::string_view version, std::string_view date) {
  std::ostream& out = std::cout;
  out << ".\\\" catarena.6, made by catarena-manual from src/app/CommandLineHelp.cpp at build time.\n"
      << ".TH CATARENA 6 \"" << Roff(date) << "\" \"catarena " << Roff(version) << "\" \"Games\"\n"
      << ".\\\" Options are not to be split at the end of a line.\n"
      << ".nh\n"
      << ".ad l\n"
      << ".SH NAME\n"
      << "catarena \\- " << Roff(commandhelp::kSummary) << "\n"
      << ".SH SYNOPSIS\n";
  bool first = true;
  for (const commandhelp::Command& c : commandhelp::Commands()) {
    // roff joins consecutive text lines into one paragraph, so a break goes before each usage line
    // except the first.
    if (!first) out << ".br\n";
    first = false;
    out << RoffUsage(c.usage) << "\n";
  }
  out << ".SH DESCRIPTION\n"
      << "A single-player 3D arena brawler. You steer a round cat on a shrinking floating platform by\n"
      << "dragging; twelve named bots with country flags roam the platform and try to bump you off.\n"
      << "Knock them into the void to grow bigger, faster and stronger: the last cat standing wins.\n"
      << "Coins from every match buy hats, scarves and noses.\n"
      << ".PP\n"
      << "Steer with the mouse (hold the left button and drag toward where the cat should run), a\n"
      << "finger, the arrow keys or WASD, or a gamepad's left stick. Space fires the skill, Enter\n"
      << "presses play, Escape goes back (twice within two seconds quits), F11 or Alt+Enter turns\n"
      << "fullscreen on and off.\n"
      << ".SH COMMANDS\n";
  // .TP takes the next line as the tag and what follows as its indented text, so the usage has to
  // stay on one line. The full stop is added here, so the table's descriptions should end without
  // one.
  for (const commandhelp::Command& c : commandhelp::Commands())
    out << ".TP\n" << RoffUsage(c.usage) << "\n" << RoffProse(c.what) << ".\n";
  out << ".SH OPTIONS\n";
  for (Scope scope : kScopes) {
    out << ".SS \"" << Roff(commandhelp::Heading(scope)) << "\"\n";
    // The whole table is scanned for each scope, so options keep their table order within a group
    // wherever they stand in the table.
    for (const commandhelp::Option& o : commandhelp::Options())
      if (o.scope == scope) out << ".TP\n" << OptionTag(o) << "\n" << RoffProse(o.what) << ".\n";
  }
  out << ".SH FILES\n"
      << ".TP\n"
      << "\\fI~/.local/share/catarena/catarena/settings.db\\fR\n"
      << "The settings store (coins, skins, the player's name, the window's place), in the data folder\n"
      << "(see \\fB\\-\\-data\\-dir\\fR). A damaged store is moved aside and a fresh one started.\n"
      << ".TP\n"
      << "\\fI/usr/share/catarena/\\fR\n"
      << "The flag images, found beside the program's own folder.\n"
      << ".SH ENVIRONMENT\n"
      << ".TP\n"
      << ".B CATARENA_ASSET_DIR\n"
      << "A folder to read the flag images from instead of the installed ones.\n"
      << ".TP\n"
      << ".B XDG_DATA_HOME\n"
      << "Where the data folder lies (default \\fI~/.local/share\\fR); ignored when relative.\n"
      << ".SH EXIT STATUS\n"
      << "0 when the run did what it was asked, 1 when it could not (for example, no screenshot\n"
      << "written), 2 for a command line it does not understand.\n"
      << ".SH EXAMPLES\n"
      << ".TP\n"
      << "\\fBcatarena sim \\-\\-matches 100 \\-\\-seed 1 \\-\\-jobs 4\\fR\n"
      << "A hundred headless matches on four cores; the same lines on every run.\n"
      << ".TP\n"
      << "\\fBxvfb\\-run catarena \\-\\-screenshot shop.png \\-\\-frames 60 \\-\\-scene shop\\fR\n"
      << "A picture of the shop without a desktop.\n";
}

// --- Markdown (the README)

// Table text: options as code, pipes escaped.
std::string MarkdownCell(std::string_view text) {
  std::string out;
  for (std::string_view word : Words(text)) {
    if (!out.empty()) out += ' ';
    const size_t start = word.find("--");
    std::string w;
    if (start == std::string_view::npos) {
      w = std::string(word);
    } else {
      size_t end = start;
      while (end < word.size() && (std::isalnum(static_cast<unsigned char>(word[end])) || word[end] == '-'))
        ++end;
      w = std::string(word.substr(0, start)) + "`" + std::string(word.substr(start, end - start)) + "`" +
          std::string(word.substr(end));
    }
    // Bars are escaped after the code marks are placed, inside code as well, because a Markdown
    // table splits its cells at a bare bar even within backticks: "lobby|shop" becomes
    // "lobby\|shop".
    for (char c : w) {
      if (c == '|') out += '\\';
      out += c;
    }
  }
  return out;
}
std::string MarkdownCode(std::string_view text) {
  // Puts the whole text into one code span, unlike MarkdownCell, which marks just the option
  // within a word.
  std::string out = "`";
  for (char c : text) {
    if (c == '|') out += '\\';
    out += c;
  }
  return out + "`";
}

void Markdown() {
  std::ostream& out = std::cout;
  out << "| command | what it does |\n| --- | --- |\n";
  for (const commandhelp::Command& c : commandhelp::Commands())
    out << "| " << MarkdownCode(c.usage) << " | " << MarkdownCell(c.what) << " |\n";
  for (Scope scope : kScopes) {
    out << "\n" << commandhelp::Heading(scope) << ":\n\n| option | what it does |\n| --- | --- |\n";
    for (const commandhelp::Option& o : commandhelp::Options()) {
      if (o.scope != scope) continue;
      std::string name(o.name);
      // Closes and reopens the code span around the comma, relying on MarkdownCode for the outer
      // backticks: "-h,--help" ends up as "`-h`, `--help`". A value is appended afterwards and so
      // shares the last name's span.
      if (const size_t comma = name.find(','); comma != std::string::npos) name.replace(comma, 1, "`, `");
      out << "| " << MarkdownCode(o.value.empty() ? name : name + " " + std::string(o.value)) << " | "
          << MarkdownCell(o.what) << " |\n";
    }
  }
}

} // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  // The argument count must match exactly, so a missing date or a surplus word gives the usage
  // message and status 2 with nothing written to stdout.
  if (mode == "man" && argc == 4) {
    Manual(argv[2], argv[3]);
  } else if (mode == "markdown" && argc == 2) {
    Markdown();
  } else {
    std::cerr << "usage: catarena-manual man VERSION DATE | catarena-manual markdown\n";
    return 2;
  }
  // Status 1 reports a write failure the stream has recorded, distinct from the 2 for a wrong
  // command line.
  return std::cout.good() ? 0 : 1;
}
