#include "content/art/AppIcon.h"

#include "content/art/MeshBuilder.h"
#include "content/art/Paint.h"

#include <algorithm>
#include <cmath>

namespace art {
namespace {

using P = Vec2;

// The ginger skin's colours and the face colours of the cat model.
const Vec4 kFur = Rgb(255, 158, 72), kStripe = Rgb(214, 100, 38), kCream = Rgb(255, 232, 196);
const Vec4 kEye = Rgb(38, 32, 46), kNose = Rgb(242, 122, 142), kBlush = Rgb(255, 150, 160, 150);
const Vec4 kMouth = Rgb(70, 50, 60), kInnerEar = Rgb(255, 172, 184);

float Head(P q) { return SdBox(q, {0.5f, 0.58f}, {0.33f, 0.27f}, 0.25f); }

float Ears(P q, float grow) {
  const P l[3] = {{0.16f, 0.5f}, {0.2f, 0.12f}, {0.46f, 0.32f}};
  const P r[3] = {{0.84f, 0.5f}, {0.8f, 0.12f}, {0.54f, 0.32f}};
  return std::min(SdPolygon(q, l, 3), SdPolygon(q, r, 3)) - grow;
}

float InnerEars(P q) {
  const P l[3] = {{0.24f, 0.4f}, {0.245f, 0.2f}, {0.38f, 0.31f}};
  const P r[3] = {{0.76f, 0.4f}, {0.755f, 0.2f}, {0.62f, 0.31f}};
  return std::min(SdPolygon(q, l, 3), SdPolygon(q, r, 3)) - 0.015f;
}

float Face(P q) { return std::min(Head(q), Ears(q, 0.035f)); }

} // namespace

std::shared_ptr<Texture> AppIcon(int size) {
  Painter p(std::max(size, 1));
  // Badge: the night sky of the arena with a lighter rim.
  p.Fill([](P q) { return SdCircle(q, {0.5f, 0.5f}, 0.485f); }, Rgb(70, 58, 130));
  p.Fill([](P q) { return SdCircle(q, {0.5f, 0.47f}, 0.43f); }, Rgb(98, 84, 176));
  p.Fill([](P q) { return std::abs(SdCircle(q, {0.5f, 0.5f}, 0.465f)) - 0.012f; }, Rgb(176, 160, 240));

  // Head and ears with a dark outline, so the face reads on light and dark panels.
  p.FillShadowed(Face, kFur, 0.03f);
  p.Stroke(Face, 0.022f, kStripe);
  p.Fill(InnerEars, kInnerEar);
  // Forehead stripes of the ginger coat.
  for (float x : {0.42f, 0.5f, 0.58f})
    p.Fill([=](P q) { return SdSegment(q, {x, 0.34f}, {x + (x - 0.5f) * 0.3f, 0.43f}, 0.022f); }, kStripe);
  // Cream muzzle and cheeks.
  p.Fill(
      [](P q) {
        return std::min(SdCircle(q, {0.42f, 0.7f}, 0.1f), SdCircle(q, {0.58f, 0.7f}, 0.1f));
      },
      kCream);
  for (float x : {0.26f, 0.74f}) p.Fill([=](P q) { return SdCircle(q, {x, 0.66f}, 0.055f); }, kBlush);
  // Eyes with a shine.
  for (float x : {0.35f, 0.65f}) {
    p.Fill([=](P q) { return SdBox(q, {x, 0.53f}, {0.055f, 0.075f}, 0.055f); }, kEye);
    p.Fill([=](P q) { return SdCircle(q, {x + 0.018f, 0.505f}, 0.022f); }, Rgb(255, 255, 255));
  }
  // Nose and mouth.
  const P nose[3] = {{0.45f, 0.615f}, {0.55f, 0.615f}, {0.5f, 0.67f}};
  p.Fill([=](P q) { return SdPolygon(q, nose, 3) - 0.012f; }, kNose);
  p.Fill(
      [](P q) {
        const float stem = SdSegment(q, {0.5f, 0.67f}, {0.5f, 0.71f}, 0.009f);
        const float left =
            std::abs(SdCircle(q, {0.46f, 0.71f}, 0.04f)) - 0.009f + (q.y < 0.71f ? 1.0f : 0.0f);
        const float right =
            std::abs(SdCircle(q, {0.54f, 0.71f}, 0.04f)) - 0.009f + (q.y < 0.71f ? 1.0f : 0.0f);
        return std::min({stem, left, right});
      },
      kMouth);
  // Whiskers.
  for (float side : {-1.0f, 1.0f})
    for (float dy : {-0.025f, 0.025f})
      p.Fill(
          [=](P q) {
            return SdSegment(q, {0.5f + side * 0.2f, 0.68f + dy * 0.5f},
                             {0.5f + side * 0.4f, 0.66f + dy * 1.6f}, 0.007f);
          },
          Rgb(255, 250, 242, 230));
  return p.ToTexture();
}

} // namespace art
