/*
 * Draws the interface icons and effects by name. SpriteTexture looks a name up in its cache; on a
 * miss, Make resolves aliases, checks that a painter exists and returns a lazy texture whose
 * closure paints later. Paint serves both steps: with a null painter it just tests the name,
 * otherwise it draws. Names come from the kSprites table or the pattern item_<slot>_<item>, which
 * Item draws from a switch. The shape functions return signed distances in 0..1 coordinates with y
 * down, and a painter's calls stack up in order, later ones on top.
 */
#include "content/art/UiSprites.h"

#include "content/art/ArtCache.h"
#include "content/art/MeshBuilder.h"
#include "content/art/Paint.h"

#include <cmath>
#include <map>
#include <mutex>

namespace art {
namespace {

// At this size 0.01 in sprite coordinates is 1.28 pixels.
constexpr int kSize = 128;
const Vec4 kWhite{1, 1, 1, 1};
using P = Vec2;

void Coin(Painter& p) {
  p.FillShadowed([](P q) { return SdCircle(q, {0.5f, 0.5f}, 0.42f); }, Rgb(240, 170, 40));
  // The face sits 0.03 above the base's centre, so the dark rim shows thicker at the bottom and
  // the coin seems raised.
  p.Fill([](P q) { return SdCircle(q, {0.5f, 0.47f}, 0.36f); }, Rgb(255, 214, 80));
  p.Fill([](P q) { return SdCircle(q, {0.44f, 0.38f}, 0.12f); }, Rgb(255, 240, 170, 160));
  // Paw print embossed in the middle.
  const Vec4 paw = Rgb(226, 150, 30);
  p.Fill([](P q) { return SdCircle(q, {0.5f, 0.56f}, 0.11f); }, paw);
  // The toe is captured by value, giving each closure its own position.
  for (P toe : {P{0.36f, 0.42f}, P{0.45f, 0.35f}, P{0.55f, 0.35f}, P{0.64f, 0.42f}})
    p.Fill([=](P q) { return SdCircle(q, toe, 0.045f); }, paw);
}

// A union of two heads, two stems and a beam. The right half sits 0.08 higher than the left in all
// its parts, which gives the slant of the beam.
float Note(P q) {
  float d = SdCircle(q, {0.33f, 0.72f}, 0.11f);
  d = std::min(d, SdCircle(q, {0.7f, 0.64f}, 0.11f));
  d = std::min(d, SdBox(q, {0.425f, 0.46f}, {0.035f, 0.27f}, 0.01f));
  d = std::min(d, SdBox(q, {0.795f, 0.38f}, {0.035f, 0.27f}, 0.01f));
  const P beam[4] = {{0.39f, 0.2f}, {0.83f, 0.12f}, {0.83f, 0.24f}, {0.39f, 0.32f}};
  return std::min(d, SdPolygon(q, beam, 4));
}

float Speaker(P q) {
  const P body[6] = {{0.14f, 0.38f}, {0.3f, 0.38f}, {0.52f, 0.2f},
                     {0.52f, 0.8f},  {0.3f, 0.62f}, {0.14f, 0.62f}};
  // Subtracting from the distance grows the outline by 0.02 and rounds its corners; the other
  // polygon shapes use the same trick.
  return SdPolygon(q, body, 6) - 0.02f;
}

void Slash(Painter& p) {
  // A wider translucent stroke goes down first and leaves a dark margin of 0.02 on both sides,
  // separating the slash from the icon under it. Call this after the icon is painted.
  p.Fill([](P q) { return SdSegment(q, {0.16f, 0.14f}, {0.86f, 0.86f}, 0.07f); }, Rgb(40, 30, 60, 90));
  p.Fill([](P q) { return SdSegment(q, {0.16f, 0.14f}, {0.86f, 0.86f}, 0.05f); }, Rgb(255, 96, 110));
}

float Gear(P q) {
  const P c{0.5f, 0.5f};
  const P d = q - c;
  const float a = std::atan2(d.y, d.x);
  // cos(8a) gives eight teeth, with the radius running from 0.34 in the gaps to 0.40 at the tips.
  // The narrow Smooth range flattens both and steepens the flanks.
  const float teeth = 0.34f + 0.06f * Smooth(-0.3f, 0.3f, std::cos(a * 8.0f));
  // Taking the max with a negated circle cuts out the hub hole of radius 0.13.
  return std::max(glm::length(d) - teeth, -(glm::length(d) - 0.13f));
}

float Bolt(P q) {
  const P v[6] = {{0.58f, 0.06f}, {0.24f, 0.56f}, {0.48f, 0.56f},
                  {0.4f, 0.94f},  {0.78f, 0.4f},  {0.53f, 0.4f}};
  return SdPolygon(q, v, 6) - 0.015f;
}

float Chevron(P q, bool left) {
  // The right arrow mirrors the left about x = 0.5: 0.62 and 0.32 become 0.38 and 0.68.
  const float x = left ? 0.62f : 0.38f, tip = left ? 0.32f : 0.68f;
  return std::min(SdSegment(q, {x, 0.22f}, {tip, 0.5f}, 0.075f),
                  SdSegment(q, {tip, 0.5f}, {x, 0.78f}, 0.075f));
}

float CrownShape(P q) {
  const P v[7] = {{0.14f, 0.74f}, {0.1f, 0.3f}, {0.32f, 0.5f}, {0.5f, 0.2f},
                  {0.68f, 0.5f},  {0.9f, 0.3f}, {0.86f, 0.74f}};
  return SdPolygon(q, v, 7) - 0.02f;
}

float CatHead(P q) {
  // The ears are triangles whose lower corners lie inside the head circle or close to it, so the
  // union reads as one outline.
  float d = SdCircle(q, {0.5f, 0.56f}, 0.32f);
  const P l[3] = {{0.2f, 0.48f}, {0.22f, 0.12f}, {0.46f, 0.3f}};
  const P r[3] = {{0.8f, 0.48f}, {0.78f, 0.12f}, {0.54f, 0.3f}};
  d = std::min(d, SdPolygon(q, l, 3) - 0.03f);
  return std::min(d, SdPolygon(q, r, 3) - 0.03f);
}

void Item(Painter& p, int slot, int item) {
  p.Fill([](P q) { return SdCircle(q, {0.5f, 0.5f}, 0.46f); }, Rgb(255, 255, 255, 0));
  // Three items per slot, so slot 1, item 2 is case 5. Both must be 0 to 2, as ItemIndex ensures:
  // an item of 3 would land in the next slot's cases.
  switch (slot * 3 + item) {
  case 0: { // party hat
    const P v[3] = {{0.5f, 0.1f}, {0.76f, 0.8f}, {0.24f, 0.8f}};
    p.FillShadowed([=](P q) { return SdPolygon(q, v, 3) - 0.02f; }, Rgb(255, 120, 150));
    // Intersecting the hat with a horizontal strip makes the bands follow its slanted sides.
    for (float y : {0.34f, 0.58f})
      p.Fill([=](P q) { return std::max(SdPolygon(q, v, 3) - 0.02f, std::abs(q.y - y) - 0.05f); },
             Rgb(255, 226, 110));
    p.Fill([](P q) { return SdCircle(q, {0.5f, 0.11f}, 0.07f); }, Rgb(120, 200, 255));
    break;
  }
  case 1: // top hat
    p.FillShadowed(
        [](P q) {
          return std::min(SdBox(q, {0.5f, 0.76f}, {0.36f, 0.05f}, 0.04f),
                          SdBox(q, {0.5f, 0.46f}, {0.21f, 0.28f}, 0.03f));
        },
        Rgb(64, 60, 80));
    // As wide as the hat's tube, so the band ends flush with it.
    p.Fill([](P q) { return SdBox(q, {0.5f, 0.64f}, {0.21f, 0.05f}, 0.0f); }, Rgb(235, 84, 96));
    break;
  case 2: // beanie
    p.FillShadowed(
        [](P q) {
          // Keeps the half of the circle above y = 0.68. The cut is hidden by the brim painted
          // next, which spans 0.63 to 0.77.
          return std::max(SdCircle(q, {0.5f, 0.68f}, 0.34f), q.y - 0.68f);
        },
        Rgb(80, 196, 180));
    p.Fill([](P q) { return SdBox(q, {0.5f, 0.7f}, {0.36f, 0.07f}, 0.07f); }, Rgb(60, 160, 150));
    p.Fill([](P q) { return SdCircle(q, {0.5f, 0.28f}, 0.1f); }, Rgb(255, 252, 246));
    break;
  case 3: // striped scarf
    p.FillShadowed(
        [](P q) {
          return std::min(SdBox(q, {0.5f, 0.36f}, {0.36f, 0.1f}, 0.1f),
                          SdBox(q, {0.64f, 0.62f}, {0.08f, 0.22f}, 0.06f));
        },
        Rgb(232, 76, 84));
    for (float y : {0.56f, 0.72f})
      p.Fill(
          [=](P q) {
            // The stripes are clipped to the same box as the hanging end; change both together.
            return std::max(SdBox(q, {0.64f, 0.62f}, {0.08f, 0.22f}, 0.06f), std::abs(q.y - y) - 0.035f);
          },
          Rgb(255, 244, 236));
    break;
  case 4: // bell collar
    p.FillShadowed(
        [](P q) {
          // The distance inside the band is no lower than -0.045, so adding 0.2 above y = 0.3
          // makes it positive there and opens the ring at the top.
          return std::abs(SdCircle(q, {0.5f, 0.38f}, 0.3f)) - 0.045f + (q.y < 0.3f ? 0.2f : 0.0f);
        },
        Rgb(84, 140, 240));
    p.FillShadowed([](P q) { return SdCircle(q, {0.5f, 0.7f}, 0.14f); }, Rgb(255, 204, 72));
    p.Fill([](P q) { return SdSegment(q, {0.46f, 0.76f}, {0.54f, 0.76f}, 0.02f); }, Rgb(120, 84, 30));
    break;
  case 5: { // bow tie
    const P l[3] = {{0.5f, 0.5f}, {0.14f, 0.28f}, {0.14f, 0.72f}};
    const P r[3] = {{0.5f, 0.5f}, {0.86f, 0.28f}, {0.86f, 0.72f}};
    p.FillShadowed([=](P q) { return std::min(SdPolygon(q, l, 3), SdPolygon(q, r, 3)) - 0.05f; },
                   Rgb(255, 110, 170));
    // The knot covers the point where the two triangles meet.
    p.Fill([](P q) { return SdCircle(q, {0.5f, 0.5f}, 0.1f); }, Rgb(230, 90, 150));
    break;
  }
  case 6: // clown nose
    p.FillShadowed([](P q) { return SdCircle(q, {0.5f, 0.5f}, 0.3f); }, Rgb(240, 60, 70));
    p.Fill([](P q) { return SdCircle(q, {0.42f, 0.4f}, 0.08f); }, Rgb(255, 190, 190));
    break;
  case 7: // moustache
    p.FillShadowed(
        [](P q) {
          // The two large lobes touch at x = 0.5, and the small circles raise the outer ends.
          const float l = SdCircle(q, {0.34f, 0.52f}, 0.16f), r = SdCircle(q, {0.66f, 0.52f}, 0.16f);
          const float curlL = SdCircle(q, {0.16f, 0.42f}, 0.07f), curlR = SdCircle(q, {0.84f, 0.42f}, 0.07f);
          return std::max(std::min({l, r, curlL, curlR}), -(q.y - 0.44f) - 0.1f);
        },
        Rgb(82, 60, 52));
    break;
  case 8: // glasses
    for (float x : {0.3f, 0.7f}) {
      // The tinted lens goes down before its frame, so the frame covers the lens edge.
      p.Fill([=](P q) { return SdCircle(q, {x, 0.52f}, 0.16f); }, Rgb(200, 230, 255, 140));
      p.FillShadowed([=](P q) { return std::abs(SdCircle(q, {x, 0.52f}, 0.16f)) - 0.035f; }, Rgb(50, 46, 64));
    }
    p.Fill([](P q) { return SdSegment(q, {0.44f, 0.48f}, {0.56f, 0.48f}, 0.03f); }, Rgb(50, 46, 64));
    break;
  default:
    break;
  }
}

// Other names the scene uses for the same art.
std::string_view Alias(std::string_view name, std::string& scratch) {
  if (name == "icon_kill") return "icon_paw";
  if (name == "icon_alive") return "icon_cat";
  // The position in this array becomes the slot digit of the item name, so the order must match
  // the cases in Item.
  const char* slots[3] = {"icon_hat_", "icon_scarf_", "icon_nose_"};
  for (int s = 0; s < 3; ++s) {
    const std::string_view prefix = slots[s];
    // Exactly one character may follow the prefix: "icon_scarf_2" becomes "item_1_2". Whether that
    // character is a valid item is left to ItemIndex.
    if (name.size() == prefix.size() + 1 && name.substr(0, prefix.size()) == prefix) {
      // The returned view points into `scratch`, so the caller has to keep that string alive and
      // unchanged while using it.
      scratch = "item_" + std::to_string(s) + "_" + std::string(name.substr(prefix.size()));
      return scratch;
    }
  }
  return name;
}

void Glow(Painter& p) {
  p.Fill([](P q) { return SdCircle(q, {0.5f, 0.5f}, 0.48f); }, Rgb(255, 230, 120, 40));
  p.Fill([](P q) { return SdCircle(q, {0.5f, 0.5f}, 0.4f); }, Rgb(255, 230, 120, 50));
  p.Fill([](P q) { return std::abs(SdCircle(q, {0.5f, 0.5f}, 0.44f)) - 0.025f; }, Rgb(255, 240, 170, 230));
  for (int i = 0; i < 8; ++i) {
    // An eighth of a turn per step; the same angle turns the sparkle, so the stars are arranged
    // symmetrically around the ring.
    const float a = 0.785398f * static_cast<float>(i);
    const P c{0.5f + 0.44f * std::cos(a), 0.5f + 0.44f * std::sin(a)};
    p.Fill([=](P q) { return SdStar(q, c, 0.06f, 0.022f, 4, a); }, Rgb(255, 255, 230));
  }
}

// A pencil leaning right, point down-left: "type here".
void Pencil(Painter& p) {
  const P a{0.3f, 0.7f}, b{0.74f, 0.26f};
  p.FillShadowed([=](P q) { return SdSegment(q, a, b, 0.13f); }, Rgb(255, 196, 70));
  // The same radius as the body and on the same line, so the rubber end continues the pencil's
  // outline.
  p.Fill([=](P q) { return SdSegment(q, {0.68f, 0.32f}, {0.78f, 0.22f}, 0.13f); }, Rgb(255, 128, 150));
  const P tip[3] = {{0.12f, 0.88f}, {0.19f, 0.57f}, {0.43f, 0.81f}};
  p.Fill([=](P q) { return SdPolygon(q, tip, 3); }, Rgb(250, 226, 190));
  p.Fill([](P q) { return SdCircle(q, {0.17f, 0.83f}, 0.045f); }, Rgb(70, 60, 80));
}

// The light a stage view's cat stands in: a soft warm pool, brightest at its heart,
// fading out long before the sprite's edge.
void StageLight(Painter& p) {
  // Twelve faint discs shrink from radius 0.5 to 0.115. Each adds alpha 22 of 255, and where all
  // overlap they build up to about 0.66, so the light fades in small steps instead of ending at an
  // edge.
  for (int i = 0; i < 12; ++i) {
    const float r = 0.5f - 0.035f * static_cast<float>(i);
    p.Fill([=](P q) { return SdCircle(q, {0.5f, 0.5f}, r); }, Rgb(255, 248, 226, 22));
  }
}

void SoundOn(Painter& p) {
  p.FillShadowed(Speaker, kWhite);
  for (float r : {0.16f, 0.29f})
    p.FillShadowed(
        [=](P q) {
          // Both rings are centred on the sprite; the max with 0.58 - x keeps just the arcs to the
          // right of the speaker.
          return std::max(std::abs(SdCircle(q, {0.5f, 0.5f}, r)) - 0.04f, 0.58f - q.x);
        },
        kWhite);
}

void SoundOff(Painter& p) {
  p.FillShadowed(Speaker, kWhite);
  p.FillShadowed(
      [](P q) {
        return std::min(SdSegment(q, {0.64f, 0.36f}, {0.88f, 0.64f}, 0.05f),
                        SdSegment(q, {0.64f, 0.64f}, {0.88f, 0.36f}, 0.05f));
      },
      Rgb(255, 96, 110));
}

void Shop(Painter& p) {
  p.FillShadowed(
      [](P q) {
        // The handle is a ring whose part below y = 0.4 is pushed outside by adding 1. The bag's
        // top is at 0.38, so the cut ends lie hidden inside it.
        return std::min(SdBox(q, {0.5f, 0.62f}, {0.32f, 0.24f}, 0.07f),
                        std::abs(SdCircle(q, {0.5f, 0.38f}, 0.15f)) - 0.04f + (q.y > 0.4f ? 1.0f : 0.0f));
      },
      kWhite);
}

void Replay(Painter& p) {
  p.FillShadowed(
      [](P q) {
        const float ring = std::abs(SdCircle(q, {0.5f, 0.52f}, 0.28f)) - 0.06f;
        // Adding 1 drops the ring's upper right quarter. The arrowhead is centred at y = 0.24, the
        // height of the ring's top, where the arc ends.
        const float gap = (q.x > 0.5f && q.y < 0.5f) ? 1.0f : 0.0f;
        const P v[3] = {{0.5f, 0.08f}, {0.74f, 0.24f}, {0.5f, 0.4f}};
        return std::min(ring + gap, SdPolygon(q, v, 3) - 0.02f);
      },
      kWhite);
}

void Lock(Painter& p) {
  p.FillShadowed(
      [](P q) {
        // The shackle is cut at y = 0.42, exactly the top of the body, so the two join without a
        // gap.
        return std::min(SdBox(q, {0.5f, 0.64f}, {0.28f, 0.22f}, 0.06f),
                        std::abs(SdCircle(q, {0.5f, 0.4f}, 0.17f)) - 0.05f + (q.y > 0.42f ? 1.0f : 0.0f));
      },
      Rgb(255, 196, 70));
  p.Fill(
      [](P q) {
        return std::min(SdCircle(q, {0.5f, 0.6f}, 0.06f), SdBox(q, {0.5f, 0.7f}, {0.025f, 0.08f}, 0.02f));
      },
      Rgb(170, 110, 30));
}

void Gift(Painter& p) {
  p.FillShadowed(
      [](P q) {
        return std::min(SdBox(q, {0.5f, 0.64f}, {0.3f, 0.24f}, 0.04f),
                        SdBox(q, {0.5f, 0.36f}, {0.36f, 0.08f}, 0.04f));
      },
      Rgb(255, 110, 150));
  p.Fill(
      [](P q) {
        // The ribbon starts at y = 0.26 and ends at 0.9, past the lid and the box, and the two bow
        // loops sit on its top.
        return std::min(SdBox(q, {0.5f, 0.58f}, {0.06f, 0.32f}, 0.0f),
                        std::min(SdCircle(q, {0.38f, 0.22f}, 0.09f), SdCircle(q, {0.62f, 0.22f}, 0.09f)));
      },
      Rgb(255, 220, 90));
}

void Paw(Painter& p) {
  p.FillShadowed(
      [](P q) {
        float d = SdCircle(q, {0.5f, 0.64f}, 0.2f);
        // The four toes mirror each other about x = 0.5, with the inner pair higher.
        for (P toe : {P{0.24f, 0.4f}, P{0.4f, 0.24f}, P{0.6f, 0.24f}, P{0.76f, 0.4f}})
          d = std::min(d, SdCircle(q, toe, 0.09f));
        return d;
      },
      kWhite);
}

// The skill button in small, for the bots' skill gauges on their name plates: the
// button's amber square with a dark rim (it stands on pale floors) and the bolt.
void SkillBadge(Painter& p) {
  // Fill and Stroke share this shape, so the dark rim follows the square's edge.
  const auto square = [](P q) { return SdBox(q, {0.5f, 0.5f}, {0.4f, 0.4f}, 0.14f); };
  p.FillShadowed(square, Rgb(255, 184, 77), 0.04f);
  p.Stroke(square, 0.045f, Rgb(150, 80, 30));
  // Dividing the coordinates by 0.72 shrinks the bolt around the centre. Multiplying the result by
  // 0.72 turns it back into true sprite distances; without that the stroke of 0.03 would come out
  // about 0.022 wide and the edges too hard.
  const auto bolt = [](P q) { return Bolt((q - P{0.5f, 0.5f}) / 0.72f + P{0.5f, 0.5f}) * 0.72f; };
  p.Fill(bolt, Rgb(255, 246, 200));
  p.Stroke(bolt, 0.03f, Rgb(200, 110, 30));
}

// A bold plus with rounded ends: "get more".
float Plus(P q) {
  // The radius equals the bars' half thickness, which makes their ends full half circles.
  return std::min(SdBox(q, {0.5f, 0.5f}, {0.3f, 0.09f}, 0.09f), SdBox(q, {0.5f, 0.5f}, {0.09f, 0.3f}, 0.09f));
}

using PaintFn = void (*)(Painter&);

// A plain function pointer keeps the table constexpr, so the lambdas in it must not capture
// anything.
struct Entry {
  std::string_view name;
  PaintFn paint;
};

// Every generated sprite and its painter; the list of names comes from here too.
constexpr Entry kSprites[] = {
    {"icon_coin", Coin},
    {"icon_music_on", [](Painter& p) { p.FillShadowed(Note, kWhite); }},
    {"icon_music_off",
     [](Painter& p) {
       p.FillShadowed(Note, kWhite);
       // Drawn second, so that the slash lies over the note.
       Slash(p);
     }},
    {"icon_sound_on", SoundOn},
    {"icon_sound_off", SoundOff},
    {"icon_skill",
     [](Painter& p) {
       p.FillShadowed(Bolt, Rgb(255, 214, 64));
       // The outline straddles the bolt's edge, half of it inside, so it has to follow the fill.
       p.Stroke(Bolt, 0.03f, Rgb(230, 140, 30));
     }},
    {"icon_settings", [](Painter& p) { p.FillShadowed(Gear, kWhite); }},
    {"icon_shop", Shop},
    {"icon_play",
     [](Painter& p) {
       const P v[3] = {{0.32f, 0.18f}, {0.32f, 0.82f}, {0.84f, 0.5f}};
       p.FillShadowed([=](P q) { return SdPolygon(q, v, 3) - 0.05f; }, kWhite);
     }},
    {"icon_replay", Replay},
    {"icon_arrow_left", [](Painter& p) { p.FillShadowed([](P q) { return Chevron(q, true); }, kWhite); }},
    {"icon_arrow_right", [](Painter& p) { p.FillShadowed([](P q) { return Chevron(q, false); }, kWhite); }},
    {"icon_close",
     [](Painter& p) {
       p.FillShadowed(
           [](P q) {
             return std::min(SdSegment(q, {0.26f, 0.26f}, {0.74f, 0.74f}, 0.08f),
                             SdSegment(q, {0.26f, 0.74f}, {0.74f, 0.26f}, 0.08f));
           },
           kWhite);
     }},
    {"icon_lock", Lock},
    {"icon_check",
     [](Painter& p) {
       p.FillShadowed(
           [](P q) {
             // Both strokes share the point (0.42, 0.74), where their round ends form the elbow.
             return std::min(SdSegment(q, {0.2f, 0.52f}, {0.42f, 0.74f}, 0.08f),
                             SdSegment(q, {0.42f, 0.74f}, {0.82f, 0.28f}, 0.08f));
           },
           Rgb(96, 210, 120));
     }},
    {"icon_crown",
     [](Painter& p) {
       p.FillShadowed(CrownShape, Rgb(255, 200, 60));
       p.Fill([](P q) { return SdCircle(q, {0.5f, 0.6f}, 0.06f); }, Rgb(240, 70, 100));
     }},
    {"icon_paw", Paw},
    {"icon_star",
     [](Painter& p) {
       p.FillShadowed(
           [](P q) {
             // The centre is lowered to 0.53 because a five-pointed star reaches further up than
             // down: its tips span about 0.11 to 0.87 before the rounding, which is nearly
             // centred.
             return SdStar(q, {0.5f, 0.53f}, 0.42f, 0.2f, 5) - 0.03f;
           },
           Rgb(255, 210, 70));
     }},
    {"icon_gift", Gift},
    {"icon_cat", [](Painter& p) { p.FillShadowed(CatHead, kWhite); }},
    {"icon_plus", [](Painter& p) { p.FillShadowed(Plus, kWhite); }},
    {"badge_skill", SkillBadge},
    {"ui_circle",
     [](Painter& p) {
       // The radius stops 0.01 short of the border, leaving about a pixel for the soft edge.
       p.Fill([](P q) { return SdCircle(q, {0.5f, 0.5f}, 0.49f); }, kWhite);
     }},
    {"ui_ring",
     [](Painter& p) {
       // The band runs from 0.37 to 0.49, so its outer edge matches that of ui_circle.
       p.Fill([](P q) { return std::abs(SdCircle(q, {0.5f, 0.5f}, 0.43f)) - 0.06f; }, kWhite);
     }},
    {"ui_rounded",
     [](Painter& p) {
       p.Fill([](P q) { return SdBox(q, {0.5f, 0.5f}, {0.49f, 0.49f}, 0.2f); }, kWhite);
     }},
    {"fx_skill_ready", Glow},
    {"fx_stage_light", StageLight},
    {"icon_pencil", Pencil},
};

// The shop's item icons: "item_<slot>_<item>".
bool ItemIndex(std::string_view name, int& slot, int& item) {
  // The length is tested first, so the fixed positions below exist. In "item_1_2" the slot is
  // character 5 and the item character 7.
  if (name.size() != 8 || name.substr(0, 5) != "item_" || name[6] != '_') return false;
  slot = name[5] - '0';
  item = name[7] - '0';
  // On false, `slot` and `item` may already hold out-of-range values, so use them after a true
  // result.
  return slot >= 0 && slot <= 2 && item >= 0 && item <= 2;
}

// Paints the sprite `name` (after its alias) on `p`; false for an unknown name.
bool Paint(std::string_view name, Painter* p) {
  int slot = 0, item = 0;
  // Item names are parsed rather than listed, so they are tested before the table.
  if (ItemIndex(name, slot, item)) {
    if (p) Item(*p, slot, item);
    return true;
  }
  for (const Entry& e : kSprites) {
    if (e.name != name) continue;
    if (p) e.paint(*p);
    return true;
  }
  return false;
}

// Made when first drawn: a screen names far more sprites than one frame shows.
std::shared_ptr<Texture> Make(std::string_view requested) {
  std::string scratch;
  // Copies the resolved name, because the view from Alias may point into `scratch` or the caller's
  // text, and the closure below needs a string of its own.
  std::string name(Alias(requested, scratch));
  // A dry run without a canvas: an unknown name gives null here, not a blank texture later.
  if (!Paint(name, nullptr)) return nullptr;
  // The key is built before the name moves into the closure. It uses the resolved name, so
  // icon_kill and icon_paw have the same key.
  std::string key = "sprite_" + name;
  return LazyArt(std::move(key), kSize, kSize, [name = std::move(name)](Texture& t) {
    // The canvas must have the size passed to LazyArt, since WriteTo copies pixel for pixel.
    Painter p(kSize);
    Paint(name, &p);
    p.WriteTo(t);
  });
}

} // namespace

std::shared_ptr<Texture> SpriteTexture(std::string_view name) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<Texture>, std::less<>> cache;
  // Held through Make as well, so two threads asking for a new name cannot both create it. The
  // mutex is not recursive: nothing called from Make may come back here.
  std::lock_guard lock(mutex);
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  auto t = Make(name);
  // Null results are stored too, so an unknown name is searched for once. The key is the name as
  // requested, which gives an alias an entry of its own.
  cache.emplace(std::string(name), t);
  return t;
}

const std::vector<std::string>& SpriteNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    // Lists the table's names and then the nine items; aliases are left out.
    for (const Entry& e : kSprites) out.emplace_back(e.name);
    for (int s = 0; s < 3; ++s)
      for (int i = 0; i < 3; ++i) out.push_back("item_" + std::to_string(s) + "_" + std::to_string(i));
    return out;
  }();
  return names;
}

} // namespace art
