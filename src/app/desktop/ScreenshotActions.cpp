/*
 * Turns the screenshot script into the list of actions that the window runner plays by frame
 * number. The text is cut at each ';', each piece is split into verb, argument and frame, and the
 * verb's table row picks how the argument is read. A piece that fails is skipped, so one bad
 * action does not cost the others. The result keeps script order, which is also the order in which
 * actions of one frame play.
 */
#include "app/desktop/ScreenshotActions.h"

#include "platform/log.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string_view>

namespace {

using Kind = ScreenshotAction::Kind;

// What an argument is read into, besides the text itself.
enum class Argument { Text, Pair, Point, ShotName };

struct Verb {
  std::string_view name;
  Kind kind;
  Argument argument;
};

// A verb must match its row exactly, case included; a Kind without a row here cannot be scripted.
constexpr Verb kVerbs[] = {
    {"toast", Kind::Toast, Argument::Text},       {"back", Kind::Back, Argument::Text},
    {"click", Kind::Click, Argument::Text},       {"release", Kind::Release, Argument::Text},
    {"key", Kind::Key, Argument::Text},           {"hold", Kind::Hold, Argument::Text},
    {"pad", Kind::Pad, Argument::Text},           {"drag", Kind::Drag, Argument::Pair},
    {"tap", Kind::Tap, Argument::Pair},           {"resize", Kind::Resize, Argument::Pair},
    {"landmark", Kind::Landmark, Argument::Text}, {"win", Kind::Win, Argument::Text},
    {"lose", Kind::Lose, Argument::Text},         {"hide", Kind::Hide, Argument::Text},
    {"shot", Kind::Shot, Argument::ShotName},     {"bump", Kind::Bump, Argument::Text},
    {"marker", Kind::Marker, Argument::Point},
};

// "x,y": a missing second number reads as 0.
Vec2 ReadPair(const std::string& arg) {
  const size_t comma = arg.find(',');
  return {static_cast<float>(std::atof(arg.c_str())),
          comma == std::string::npos ? 0.0f : static_cast<float>(std::atof(arg.c_str() + comma + 1))};
}

// Reading stops at the first part that fails, and the rest stay 0: "1,2" gives (1, 2, 0).
Vec3 ReadPoint(const std::string& arg) {
  Vec3 p{0, 0, 0};
  std::stringstream xyz(arg);
  char comma = ',';
  xyz >> p.x >> comma >> p.y >> comma >> p.z;
  return p;
}

// A shot's name becomes a file name beside the screenshot: nothing that leaves the folder.
bool PlainName(const std::string& arg) {
  // "../x" fails on its '.' and '/'. The cast matters because isalnum is undefined for negative
  // chars.
  return !arg.empty() && arg.size() <= 64 && std::all_of(arg.begin(), arg.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
  });
}

} // namespace

std::vector<ScreenshotAction> ParseScreenshotActions(const char* script) {
  std::vector<ScreenshotAction> out;
  if (!script) return out;
  std::stringstream all(script);
  std::string item;
  while (std::getline(all, item, ';')) {
    if (item.empty()) continue;
    // The last '@' counts, so the text may hold one: "toast:a@b@30" shows "a@b" at frame 30.
    const size_t at = item.rfind('@');
    if (at == std::string::npos) {
      spdlog::warn("screenshot: an action needs the frame it happens at, as in 'back@30': '{}'", item);
      continue;
    }
    const std::string body = item.substr(0, at);
    // The first ':' ends the verb, so later ones stay in the text; with none, substr takes the
    // whole body as the verb.
    const size_t colon = body.find(':');
    const std::string verb = body.substr(0, colon);
    const auto known =
        std::find_if(std::begin(kVerbs), std::end(kVerbs), [&](const Verb& v) { return v.name == verb; });
    if (known == std::end(kVerbs)) {
      spdlog::warn("screenshot: unknown action '{}'", item);
      continue;
    }
    ScreenshotAction a{known->kind, std::atoi(item.c_str() + at + 1), "", {0, 0}, {0, 0, 0}};
    a.text = colon == std::string::npos ? "" : body.substr(colon + 1);
    switch (known->argument) {
    case Argument::Text:
      break;
    case Argument::Pair:
      a.offset = ReadPair(a.text);
      break;
    case Argument::Point:
      a.point = ReadPoint(a.text);
      break;
    case Argument::ShotName:
      if (!PlainName(a.text)) {
        spdlog::warn("screenshot: a shot is named by letters, digits, '_' and '-' only: '{}'", item);
        // Continues the while loop, not the switch, so the refused shot is never appended.
        continue;
      }
      break;
    }
    out.push_back(a);
  }
  return out;
}
