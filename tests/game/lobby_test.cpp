// The lobby as the player meets it: the flag picture beside the name field, and
// the rate button when the store page cannot be opened.
#include "MatchFixture.h"

#include "content/FlagSet.h"
#include "hud/CountryFlags.h"

#include <set>

namespace {
// Edges in canvas units with y growing upward, so bottom is the smaller y and top the larger.
struct Rect {
  float left, bottom, right, top;
  bool Overlaps(const Rect& o) const {
    // Strict comparisons: two rectangles that only share an edge, such as one ending at x 100 and
    // the next starting there, do not overlap.
    return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
  }
};

// The element's rectangle in the 960 x 540 reference canvas. Every ancestor up to
// the canvas has to fill its parent (the lobby's groups do).
Rect ReferenceRect(GameObject* o) {
  const UiElement* e = o ? o->GetComponent<UiElement>() : nullptr;
  if (!e) return {0, 0, 0, 0};
  for (GameObject* p = o->parent(); p && !p->GetComponent<Canvas>(); p = p->parent()) {
    const UiPanel* panel = p->GetComponent<UiPanel>();
    EXPECT_TRUE(panel && panel->stretch) << p->name() << " does not fill its parent";
  }
  const Vec2 canvas{960, 540};
  // Worked through: anchor and pivot (0.5, 0.5), position (100, 0) and size (80, 40) give a lower
  // left corner of (540, 250), so the rectangle ends at (620, 290).
  const Vec2 at = e->anchor * canvas + e->position - e->pivot * e->size;
  return {at.x, at.y, at.x + e->size.x, at.y + e->size.y};
}

class LobbyTest : public MatchFixture {
protected:
  GameObject* Flag() const { return Named("LobbyFlag"); }
  Sprite Shown() const { return Flag()->GetComponent<Image>()->sprite; }
};
} // namespace

TEST_F(LobbyTest, TheFlagStartsAtTheDeviceLanguageAndChangesOnItsButton) {
  // Set before Boot because the opening flag is expected right after it, with no click in between.
  device().language = "Vietnamese";
  Boot();
  ASSERT_NE(Flag(), nullptr);
  EXPECT_TRUE(Flag()->activeInHierarchy());
  EXPECT_EQ(Shown(), Sprite{"flag_vn"});

  const Rect flag = ReferenceRect(Flag());
  EXPECT_GE(flag.left, 0.0f);
  EXPECT_LE(flag.right, 960.0f);
  EXPECT_GE(flag.bottom, 0.0f);
  EXPECT_LE(flag.top, 540.0f);
  EXPECT_GT(flag.right - flag.left, flag.top - flag.bottom) << "a flag is wider than tall";
  for (const char* other : {"InputName", "Title", "BtnSetting"})
    EXPECT_FALSE(flag.Overlaps(ReferenceRect(Named(other)))) << "covers " << other;

  const std::set<std::string_view> codes(flagset::kCodes.begin(), flagset::kCodes.end());
  std::set<std::string> seen;
  // Each click must land on a known code. Pictures may repeat, so eight clicks need just four
  // different ones to pass.
  for (int i = 0; i < 8; ++i) {
    Click("LobbyFlag");
    EXPECT_TRUE(codes.count(CountryFlags::FlagCode(Shown()))) << Shown().name;
    seen.insert(Shown().name);
  }
  EXPECT_GT(seen.size(), 3u) << "random flags, not one picture";

  // With a stored guide value the start button opens the match itself instead of the guide.
  engine->store().SetString("guide", "guided");
  Click("BtnStart");
  EXPECT_FALSE(Flag()->activeInHierarchy()) << "part of the lobby, not of the match";
}

TEST_F(LobbyTest, TheRateButtonSaysSoWhenTheStorePageCannotOpen) {
  for (bool opens : {true, false}) {
    SCOPED_TRACE(opens ? "store page opens" : "no browser");
    // A new engine for each pass: the second one again expects exactly one opened page and must
    // not inherit toasts.
    MakeEngine();
    device().openUrlWorks = opens;
    Boot();
    Click("BtnRate");
    ASSERT_EQ(device().openedUrls.size(), 1u);
    if (opens) {
      EXPECT_TRUE(device().toasts.empty());
    } else {
      EXPECT_EQ(device().toasts, std::vector<std::string>{"Could not open the store page"});
    }
  }
}
