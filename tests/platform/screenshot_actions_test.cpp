/*
 * Runs ParseScreenshotActions over two tables of scripts, one of items it must accept and one of
 * items it must refuse. An item is a verb, an optional argument after ':' and a frame after the
 * last '@', and ';' separates items. Both tests hold a LogCapture during the parse, so the
 * warnings count as part of the result: none for a good item, one for a bad item.
 */
#include "app/desktop/ScreenshotActions.h"

#include "platform/log.h"

#include <gtest/gtest.h>

namespace {

using Kind = ScreenshotAction::Kind;

TEST(ScreenshotActionsTest, EachVerbReadsItsArgument) {
  const struct {
    const char* script;
    Kind kind;
    int frame;
    // Holds the argument as written, even when it is also read as numbers: "drag:-120,64.5@90"
    // gives this text and the offset {-120, 64.5}.
    std::string text;
    // Set by drag, tap and resize, zero for the other verbs. A missing second number reads as 0,
    // so "drag:40@91" gives {40, 0}.
    Vec2 offset;
    Vec3 point;
  } cases[] = {
      {"toast:Hello there@5", Kind::Toast, 5, "Hello there", {0, 0}, {0, 0, 0}},
      {"back@30", Kind::Back, 30, "", {0, 0}, {0, 0, 0}},
      {"click:BtnStart@10", Kind::Click, 10, "BtnStart", {0, 0}, {0, 0, 0}},
      {"drag:-120,64.5@90", Kind::Drag, 90, "-120,64.5", {-120, 64.5f}, {0, 0, 0}},
      {"drag:40@91", Kind::Drag, 91, "40", {40, 0}, {0, 0, 0}},
      {"release@200", Kind::Release, 200, "", {0, 0}, {0, 0, 0}},
      {"tap:480,270@12", Kind::Tap, 12, "480,270", {480, 270}, {0, 0, 0}},
      {"resize:800,600@3", Kind::Resize, 3, "800,600", {800, 600}, {0, 0, 0}},
      {"key:Return@7", Kind::Key, 7, "Return", {0, 0}, {0, 0, 0}},
      {"hold:Right@8", Kind::Hold, 8, "Right", {0, 0}, {0, 0, 0}},
      {"pad:dpright@9", Kind::Pad, 9, "dpright", {0, 0}, {0, 0, 0}},
      {"marker:1.5,-2,10@4", Kind::Marker, 4, "1.5,-2,10", {0, 0}, {1.5f, -2, 10}},
      {"landmark@6", Kind::Landmark, 6, "", {0, 0}, {0, 0, 0}},
      {"win@100", Kind::Win, 100, "", {0, 0}, {0, 0, 0}},
      {"lose@101", Kind::Lose, 101, "", {0, 0}, {0, 0, 0}},
      {"hide:Canvas@2", Kind::Hide, 2, "Canvas", {0, 0}, {0, 0, 0}},
      {"shot:before_bump-1@60", Kind::Shot, 60, "before_bump-1", {0, 0}, {0, 0, 0}},
      {"bump:edge@61", Kind::Bump, 61, "edge", {0, 0}, {0, 0, 0}},
      {"toast:at home@ the end@15", Kind::Toast, 15, "at home@ the end", {0, 0}, {0, 0, 0}}, // the last '@'
  };
  for (const auto& c : cases) {
    // A new capture for each row, so a warning from one script can't fail the next.
    LogCapture log;
    const auto actions = ParseScreenshotActions(c.script);
    // Must stop the test here, since actions[0] doesn't exist in an empty result.
    ASSERT_EQ(actions.size(), 1u) << c.script;
    const ScreenshotAction& a = actions[0];
    EXPECT_EQ(a.kind, c.kind) << c.script;
    EXPECT_EQ(a.frame, c.frame) << c.script;
    EXPECT_EQ(a.text, c.text) << c.script;
    EXPECT_EQ(a.offset, c.offset) << c.script;
    EXPECT_EQ(a.point, c.point) << c.script;
    EXPECT_TRUE(log.Lines().empty()) << c.script;
  }
}

TEST(ScreenshotActionsTest, AnActionThatCannotBeReadIsLeftOutWithAWarning) {
  const struct {
    const char* item;
    const char* warning;
  } cases[] = {
      {"jump@5", "screenshot: unknown action 'jump@5'"},
      {"Back@5", "screenshot: unknown action 'Back@5'"},
      {"shot:../escape@5",
       "screenshot: a shot is named by letters, digits, '_' and '-' only: 'shot:../escape@5'"},
      {"shot:@5", "screenshot: a shot is named by letters, digits, '_' and '-' only: 'shot:@5'"},
      {"back", "screenshot: an action needs the frame it happens at, as in 'back@30': 'back'"},
  };
  for (const auto& c : cases) {
    LogCapture log;
    // Between two good actions: the bad one goes, the others stay in their order.
    const std::string script = std::string("back@1;") + c.item + ";release@2;";
    // With "jump@5" the script is "back@1;jump@5;release@2;", and two actions are left: the ';' at
    // the end adds none.
    const auto actions = ParseScreenshotActions(script.c_str());
    ASSERT_EQ(actions.size(), 2u) << c.item;
    EXPECT_EQ(actions[0].kind, Kind::Back) << c.item;
    EXPECT_EQ(actions[1].kind, Kind::Release) << c.item;
    // Exactly one line, so the empty end of the script must not warn either.
    EXPECT_EQ(log.Lines().size(), 1u) << c.item;
    EXPECT_TRUE(log.Contains(c.warning)) << c.item;
  }
  // A null script is valid input and means no actions.
  EXPECT_TRUE(ParseScreenshotActions(nullptr).empty());
}

} // namespace
