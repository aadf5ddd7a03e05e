#pragma once
// Pixel helpers for generated textures and sprites: fixed hash noise (art is the
// same on every run, so it does not use the game's random source), smooth steps,
// and a painter that blends anti-aliased shapes given by signed distances.
#include "platform/maths.h"
#include "platform/render.h"

#include <functional>
#include <memory>
#include <string>

namespace art {

float Hash2(int x, int y, int seed);
// Smooth value noise, period `period` cells along x (for textures wrapping in u).
float Noise(float x, float y, int seed, int period = 0);
float Fbm(float x, float y, int seed, int octaves = 4, int period = 0);
float Smooth(float e0, float e1, float x);

// Signed distances in pixels-free units (the painter scales by its size).
float SdCircle(Vec2 p, Vec2 c, float r);
float SdBox(Vec2 p, Vec2 c, Vec2 half, float radius);
float SdSegment(Vec2 p, Vec2 a, Vec2 b, float r);
float SdPolygon(Vec2 p, const Vec2* v, int n);
float SdStar(Vec2 p, Vec2 c, float outer, float inner, int points, float rotation = 0.0f);

// Paints on a square RGBA canvas in coordinates 0..1 (y down, like the image).
class Painter {
public:
  explicit Painter(int size);
  int size() const { return size_; }
  // Blends `color` where the distance function is negative (anti-aliased edge).
  void Fill(const std::function<float(Vec2)>& sd, const Vec4& color);
  // Fill with a drop shadow offset down-right first.
  void FillShadowed(const std::function<float(Vec2)>& sd, const Vec4& color, float offset = 0.025f);
  // Outline band of `width` around the shape.
  void Stroke(const std::function<float(Vec2)>& sd, float width, const Vec4& color);
  std::shared_ptr<Texture> ToTexture() const;
  // Writes the canvas into `texture`, which must already be size x size.
  void WriteTo(Texture& texture) const;

private:
  int size_;
  std::vector<Vec4> px_; // premultiplied
};

// A texture from a per-pixel function of (u, v) in 0..1, painted when first drawn (or
// read back from the art cache under `name`).
std::shared_ptr<Texture> MakeTexture(std::string name, int w, int h, std::function<Vec4(float u, float v)> f);
// Fills a texture (already w x h) from such a function.
void PaintTexture(Texture& texture, const std::function<Vec4(float u, float v)>& f);

} // namespace art
