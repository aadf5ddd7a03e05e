// UI layout and hit tests on the screen, headless (no GL needed).
#include "platform/engine.h"
#include "platform/gl/UiLayout.h"
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Gives each test its own engine with one loaded scene that holds nothing but a canvas. Tests hang
// elements on that canvas, build a layout for a screen size in pixels and compare the resulting
// rectangles, with y counted upwards from the bottom edge.
class UiLayoutTest : public ::testing::Test {
protected:
  Engine engine;
  GameObject* canvas = nullptr;
  void SetUp() override {
    // The scene's builder stores the canvas in the fixture, so the pointer is set only once the
    // load below has run it.
    engine.scenes().Register(0, "Ui", [this](Scene& s) {
      canvas = s.CreateRoot("Canvas");
      canvas->AddComponent<Canvas>();
    });
    engine.scenes().LoadSceneNow(0);
  }
  // The anchor is a fraction of the parent's rectangle, {0, 0} being its bottom left and {1, 1}
  // its top right. Position runs from there to the element's pivot, and both position and size are
  // in canvas units, not pixels. The pivot keeps its default, the centre, unless a test changes
  // it.
  template <class T> T* Add(GameObject* parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size) {
    GameObject* o = parent->CreateChild(name);
    T* e = o->AddComponent<T>();
    e->anchor = anchor;
    e->position = pos;
    e->size = size;
    return e;
  }
  // Finds a node by the identity of its object; null means the layout holds none for it. The
  // result points into the layout's own nodes, so the tests look it up again after each Build.
  const gl::UiNode* NodeOf(const gl::UiLayout& layout, const GameObject* o) {
    for (const auto& n : layout.nodes())
      if (n.object == o) return &n;
    return nullptr;
  }
};

TEST_F(UiLayoutTest, ReferenceCanvasFitsTheScreenAndAnchorsFollowItsEdges) {
  auto* corner = Add<Image>(canvas, "TopRight", {1, 1}, {-50, -50}, {60, 60});
  auto* center = Add<Image>(canvas, "Center", {0.5f, 0.5f}, {0, 0}, {100, 40});
  gl::UiLayout layout;
  // The scale is the smaller of width / 960 and height / 540, so the whole reference canvas fits.
  // For 1920 x 720 that is min(2, 1.333) = 1.333, the height deciding; for 800 x 800 it is
  // min(0.833, 1.481) = 0.833, the width deciding.
  struct Case {
    Vec2 screen;
    float scale;
  } cases[] = {{{960, 540}, 1.0f},
               {{1280, 720}, 4.0f / 3.0f},
               {{1920, 720}, 4.0f / 3.0f},
               {{800, 800}, 800.0f / 960.0f}};
  for (const Case& c : cases) {
    layout.Build(engine, c.screen);
    const auto* n = NodeOf(layout, &corner->gameObject());
    ASSERT_NE(n, nullptr);
    // Offsets from the edge scale with the canvas: at 1280 x 720 the centre stands 50 * 4/3 = 66.7
    // pixels in from the right and from the top.
    EXPECT_NEAR(n->rect.center().x, c.screen.x - 50 * c.scale, 0.01f) << c.screen.x;
    EXPECT_NEAR(n->rect.center().y, c.screen.y - 50 * c.scale, 0.01f);
    EXPECT_NEAR(n->rect.size().x, 60 * c.scale, 0.01f);
    const auto* m = NodeOf(layout, &center->gameObject());
    EXPECT_NEAR(m->rect.center().x, c.screen.x / 2, 0.01f);
    EXPECT_NEAR(m->rect.center().y, c.screen.y / 2, 0.01f);
  }
}

TEST_F(UiLayoutTest, ScalesNestAboutThePivotAndScreenPositionsAreScreenPixels) {
  auto* panel = Add<UiPanel>(canvas, "Panel", {0.5f, 0.5f}, {100, 0}, {200, 100});
  panel->gameObject().SetLocalScale({2, 2, 1});
  auto* child = Add<Image>(&panel->gameObject(), "Child", {0, 0}, {0, 0}, {20, 20});
  child->pivot = {0, 0};
  // Its own offset still counts from the screen point it follows, in canvas units.
  auto* label = Add<Text>(canvas, "Label", {0, 0}, {10, -5}, {80, 20});
  label->screenPosition = true;
  label->screenPoint = {300, 200};
  gl::UiLayout layout;
  layout.Build(engine, {960, 540});
  const auto* p = NodeOf(layout, &panel->gameObject());
  // The panel's own scale doubles its size, 200 to 400, but not its offset from the anchor: its
  // centre stays at 480 + 100 = 580.
  EXPECT_NEAR(p->rect.size().x, 400, 0.01f);
  EXPECT_NEAR(p->rect.center().x, 580, 0.01f);
  const auto* c = NodeOf(layout, &child->gameObject());
  // The panel's bottom-left corner moves out with the scale: 580 - 200, 270 - 100.
  EXPECT_NEAR(c->rect.min.x, 380, 0.01f);
  EXPECT_NEAR(c->rect.min.y, 170, 0.01f);
  EXPECT_NEAR(c->rect.size().x, 40, 0.01f);
  // At 960 x 540 a canvas unit is one pixel, which would hide a mix-up of the two. Here the scale
  // is 2: the point {300, 200} stays as given, while the offset {10, -5} becomes {20, -10} and the
  // width 80 becomes 160.
  layout.Build(engine, {1920, 1080});
  const auto* l = NodeOf(layout, &label->gameObject());
  EXPECT_NEAR(l->rect.center().x, 300 + 2 * 10, 0.01f);
  EXPECT_NEAR(l->rect.center().y, 200 - 2 * 5, 0.01f);
  EXPECT_NEAR(l->rect.size().x, 160, 0.01f);
}

// A text that fits its line narrows to what the window measures, about its pivot, and
// what is anchored to its edge (a plate's flag) follows the words; a line longer than
// the box keeps the box (the renderer cuts it); with nothing to measure by, the box.
TEST_F(UiLayoutTest, AFittedTextNarrowsToItsLineAboutItsPivot) {
  auto* text = Add<Text>(canvas, "Name", {0.5f, 0.5f}, {0, 0}, {140, 24});
  text->fitToLine = true;
  text->fontSize = 18;
  // The flag's right edge is its pivot and hangs 2 units left of the text's left edge, so it shows
  // whether children are placed against the narrowed rectangle or the full box.
  auto* flag = Add<Image>(&text->gameObject(), "Flag", {0, 0.5f}, {-2, 0}, {24, 18});
  flag->pivot = {1, 0.5f};
  struct Case {
    const char* name;
    Vec2 pivot;
    float measured; // screen pixels at the scale below; negative: no measure given
    float left, width;
  } cases[] = {
      // 960 x 540 at scale 2: the box is 280 pixels wide about x = 960.
      {"Herb", {0.5f, 0.5f}, 59.0f, 960 - 30, 60},
      {"Herb", {0.0f, 0.5f}, 59.0f, 960, 60},
      {"Wolfgang Maximilian Amadeus", {0.5f, 0.5f}, 400.0f, 960 - 140, 280},
      {"Herb", {0.5f, 0.5f}, -1.0f, 960 - 140, 280},
  };
  // A new layout for each case keeps the measure of an earlier one from reaching the case that has
  // none.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.pivot.x));
    text->text = c.name;
    text->pivot = c.pivot;
    gl::UiLayout layout;
    int askedSize = 0;
    if (c.measured >= 0)
      layout.SetLineMeasure([&](const std::string&, int px, bool) {
        askedSize = px;
        return c.measured;
      });
    layout.Build(engine, {1920, 1080});
    const auto* t = NodeOf(layout, &text->gameObject());
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(t->rect.min.x, c.left, 0.01f);
    EXPECT_NEAR(t->rect.size().x, c.width, 0.01f);
    if (c.measured >= 0) {
      // The text must be measured at the pixel size it is drawn at, 18 * 2 = 36; a width taken at
      // 18 would be in the wrong units for the rectangle.
      EXPECT_EQ(askedSize, 36) << "measured at another size than it draws";
    }
    const auto* f = NodeOf(layout, &flag->gameObject());
    // The gap of 2 units is 4 pixels at this scale. With the centred "Herb" the text starts at
    // 930, so the flag ends at 926.
    EXPECT_NEAR(f->rect.max.x, t->rect.min.x - 4, 0.01f) << "the flag left the name";
  }
}

TEST_F(UiLayoutTest, HitTestTakesTheTopmostActiveButtonOnly) {
  auto* back = Add<Button>(canvas, "Back", {0.5f, 0.5f}, {0, 0}, {300, 300});
  auto* front = Add<Button>(canvas, "Front", {0.5f, 0.5f}, {0, 0}, {100, 100});
  Add<Image>(canvas, "Decor", {0.5f, 0.5f}, {0, 0}, {50, 50}); // not a raycast target
  // Added last and larger than the others, this one would take every press below if inactive
  // objects were not left out.
  auto* hidden = Add<Button>(canvas, "Hidden", {0.5f, 0.5f}, {0, 0}, {400, 400});
  hidden->gameObject().SetActive(false);
  gl::UiLayout layout;
  layout.Build(engine, {960, 540});
  // Of two siblings the later one lies on top. The point is also inside Decor, which is later
  // still but lets the press through.
  EXPECT_EQ(layout.ButtonAt({480, 270}), front);
  // x = 600 is outside the front button (430 to 530) but inside the back one (330 to 630).
  EXPECT_EQ(layout.ButtonAt({480 + 120, 270}), back);
  EXPECT_EQ(layout.ButtonAt({10, 10}), nullptr);
  // No Build follows this change, so the flag has to be read when the hit test runs. The disabled
  // button still blocks the one behind it: ButtonAt gives null, not the back button, while HitTest
  // still reports a hit.
  front->interactable = false;
  EXPECT_EQ(layout.ButtonAt({480, 270}), nullptr) << "a disabled button still takes the press";
  EXPECT_NE(layout.HitTest({480, 270}), nullptr);
  canvas->SetActive(false);
  // Unlike the flag above, switching the canvas off is checked after a new Build, which leaves out
  // everything beneath it.
  layout.Build(engine, {960, 540});
  EXPECT_EQ(layout.HitTest({480, 270}), nullptr);
}

} // namespace

// A phone held sideways with a notch on the left and the gesture bar along the
// bottom: what is anchored stays clear of both, what is stretched still covers the
// whole screen, and the reference canvas fits what is left.
TEST_F(UiLayoutTest, SafeAreaHoldsAnchoredElementsAndStretchedOnesFillTheScreen) {
  auto* play = Add<Image>(canvas, "Play", {0.5f, 0}, {0, 70}, {220, 70});
  auto* rate = Add<Image>(canvas, "Rate", {0, 0}, {90, 60}, {130, 56});
  auto* backdrop = Add<Image>(canvas, "Backdrop", {0.5f, 0.5f}, {0, 0}, {0, 0});
  backdrop->stretch = true;
  auto* group = Add<UiPanel>(canvas, "Group", {0.5f, 0.5f}, {0, 0}, {0, 0});
  group->stretch = true;
  // Its parent is stretched over the whole screen, yet a child anchored to such a group must still
  // keep to the safe area.
  auto* skill = Add<Image>(&group->gameObject(), "Skill", {1, 0}, {-90, 90}, {110, 110});
  auto* card = Add<UiPanel>(canvas, "Card", {0.5f, 0.5f}, {0, 0}, {400, 300});
  auto* title = Add<Image>(&card->gameObject(), "Title", {0.5f, 1}, {0, -20}, {200, 40});

  const Vec2 screen{2401, 1081}; // 915 x 412 CSS pixels at 2.625
  // The order is left, top, right, bottom, in screen pixels.
  const gl::UiInsets insets{126, 0, 63, 63};
  const gl::UiRect safe{{126, 63}, {screen.x - 63, screen.y}};
  gl::UiLayout layout;
  layout.Build(engine, screen, insets);
  EXPECT_NEAR(layout.safeArea().min.x, 126, 0.01f);
  EXPECT_NEAR(layout.safeArea().min.y, 63, 0.01f);
  EXPECT_NEAR(layout.safeArea().max.x, screen.x - 63, 0.01f);
  // The scale comes from the safe area, not the screen: 2212 x 1018 gives min(2.304, 1.885) =
  // 1.885, where the full screen would give about 2.0.
  const float k = Canvas::ScaleFor(safe.size(), {960, 540});
  auto inside = [](const gl::UiRect& r, const gl::UiRect& outer) {
    return r.min.x >= outer.min.x - 0.01f && r.min.y >= outer.min.y - 0.01f &&
           r.max.x <= outer.max.x + 0.01f && r.max.y <= outer.max.y + 0.01f;
  };
  // The casts give the list one element type, since it mixes images and panels. The stretched
  // elements are left out because they are meant to pass the safe area's edges.
  for (const UiElement* e : {static_cast<UiElement*>(play), static_cast<UiElement*>(rate),
                             static_cast<UiElement*>(skill), static_cast<UiElement*>(card)}) {
    const auto* n = NodeOf(layout, &e->gameObject());
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(inside(n->rect, safe)) << e->gameObject().name() << " leaves the safe area";
    EXPECT_NEAR(n->rect.size().y, e->size.y * k, 0.01f) << e->gameObject().name();
  }
  // Anchored to the safe area's edges as they were to the screen's.
  EXPECT_NEAR(NodeOf(layout, &play->gameObject())->rect.center().y, 63 + 70 * k, 0.01f);
  EXPECT_NEAR(NodeOf(layout, &rate->gameObject())->rect.center().x, 126 + 90 * k, 0.01f);
  EXPECT_NEAR(NodeOf(layout, &skill->gameObject())->rect.center().x, screen.x - 63 - 90 * k, 0.01f);
  // The insets differ left and right, so the safe area's centre is x = 1232 and not the screen's
  // 1200.5.
  EXPECT_NEAR(NodeOf(layout, &card->gameObject())->rect.center().x, safe.center().x, 0.01f);
  // A card's own children follow the card, not the screen.
  EXPECT_NEAR(NodeOf(layout, &title->gameObject())->rect.center().y,
              NodeOf(layout, &card->gameObject())->rect.max.y - 20 * k, 0.01f);
  const auto* b = NodeOf(layout, &backdrop->gameObject());
  EXPECT_NEAR(b->rect.min.x, 0, 0.01f);
  EXPECT_NEAR(b->rect.min.y, 0, 0.01f);
  EXPECT_NEAR(b->rect.max.x, screen.x, 0.01f);
  EXPECT_NEAR(b->rect.max.y, screen.y, 0.01f);
  // A touch lands where the button is drawn.
  auto* press = play->gameObject().AddComponent<Button>();
  // The button was added after the last Build, so the layout has to be built again before a hit
  // test can find it.
  layout.Build(engine, screen, insets);
  EXPECT_EQ(layout.ButtonAt(NodeOf(layout, &play->gameObject())->rect.center()), press);
  EXPECT_EQ(layout.ButtonAt({screen.x * 0.5f, 30}), nullptr) << "the gesture bar takes no press";
}

TEST_F(UiLayoutTest, NoInsetsIsTheWholeScreenAndJunkInsetsLeaveAUsableOne) {
  auto* corner = Add<Image>(canvas, "BottomLeft", {0, 0}, {50, 50}, {60, 60});
  const Vec2 screen{1280, 720};
  gl::UiLayout plain, zero, junk;
  plain.Build(engine, screen);
  zero.Build(engine, screen, {0, 0, 0, 0});
  const auto* a = NodeOf(plain, &corner->gameObject());
  const auto* b = NodeOf(zero, &corner->gameObject());
  // Compared exactly, not within a tolerance: leaving the insets out and passing zeros must give
  // the very same rectangle.
  EXPECT_EQ(a->rect.min, b->rect.min);
  EXPECT_EQ(a->rect.max, b->rect.max);
  EXPECT_NEAR(a->rect.center().x, 50 * 4.0f / 3.0f, 0.01f);
  // A NaN or negative inset counts as none, and an oversized or infinite one is held to a third of
  // the screen. That leaves 853.3 of 1280 pixels across and 480 of 720 up, so the scale stays
  // above zero.
  junk.Build(engine, screen, {NAN, -40, 1e9f, INFINITY});
  const gl::UiRect& safe = junk.safeArea();
  EXPECT_EQ(safe.min.x, 0.0f);
  EXPECT_NEAR(safe.size().x, screen.x * 2 / 3, 0.01f);
  EXPECT_NEAR(safe.size().y, screen.y * 2 / 3, 0.01f);
  const auto* c = NodeOf(junk, &corner->gameObject());
  // A NaN that slipped into the safe area would spread through the scale into every rectangle, so
  // an element's final position is checked as well.
  EXPECT_TRUE(std::isfinite(c->rect.min.x) && std::isfinite(c->rect.min.y));
  EXPECT_TRUE(safe.Contains(c->rect.center()));
}
