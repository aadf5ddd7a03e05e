#include "platform/gl/UiRenderer.h"

#include "platform/gl/GlResources.h"
#include "platform/gl/SceneRenderer.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/sdl/FontAtlas.h"
#include "platform/sdl/ToastOverlay.h"
#include "platform/ui.h"

#include "platform/gl/GlApi.h"

#include <cmath>
#include <cstddef>

namespace gl {
namespace {

constexpr int kMaxAtlasSprite = 512;

uint32_t Pack(const Vec4& c) {
  auto b = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return b(c.x) | (b(c.y) << 8) | (b(c.z) << 16) | (b(c.w) << 24);
}

Vec2 UvAt(Vec2 p, const UiRect& r, Vec2 uv0, Vec2 uv1) {
  const Vec2 size = glm::max(r.size(), Vec2(1e-4f));
  const float u = (p.x - r.min.x) / size.x;
  const float v = (r.max.y - p.y) / size.y; // images are stored top row first
  return {uv0.x + u * (uv1.x - uv0.x), uv0.y + v * (uv1.y - uv0.y)};
}

// A button's look for its state: greyed when it cannot be pressed, darker while
// pressed, lighter under the pointer.
void TintForButton(const Button& button, Vec3& tint, float& fade) {
  if (!button.interactable) {
    tint = Vec3(0.72f);
    fade *= 0.85f;
  } else if (button.pressed) {
    tint = Vec3(0.82f);
  } else if (button.hovered) {
    tint = Vec3(1.08f);
  }
}

} // namespace

UiRenderer::UiRenderer(GlResources& resources, sdl::FontAtlas& fonts) : res_(resources), fonts_(fonts) {}

UiRenderer::~UiRenderer() {
  glDeleteVertexArrays(1, &vao_);
  glDeleteBuffers(1, &vbo_);
}

bool UiRenderer::Init() {
  program_ = res_.Program("ui");
  if (!program_) return false;
  screenUniform_ = glGetUniformLocation(program_, "uScreen");
  texUniform_ = glGetUniformLocation(program_, "uTex");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(UiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<void*>(offsetof(UiVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, local)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, shape)));
  glBindVertexArray(0);
  vertices_.reserve(1 << 15);
  batches_.reserve(64);
  lines_.reserve(16);
  cutPoints_.reserve(64);
  buttonBoxes_.reserve(64);
  fields_.reserve(8);
  return true;
}

void UiRenderer::UseTexture(unsigned texture) {
  if (texture == currentTexture_ && !batches_.empty()) return;
  currentTexture_ = texture;
  const int first = static_cast<int>(vertices_.size());
  if (!batches_.empty() && batches_.back().count == 0) {
    batches_.back().texture = texture;
    return;
  }
  batches_.push_back({texture, first, 0});
}

void UiRenderer::Triangle(const UiVertex& a, const UiVertex& b, const UiVertex& c) {
  vertices_.push_back(a);
  vertices_.push_back(b);
  vertices_.push_back(c);
  batches_.back().count += 3;
}

void UiRenderer::Rect(const UiRect& part, const UiRect& shape, Vec2 uv0, Vec2 uv1, const Vec4& color,
                      float radius, bool rounded) {
  if (part.max.x <= part.min.x || part.max.y <= part.min.y || color.w <= 0.0f) return;
  const uint32_t c = Pack(color);
  const Vec2 center = shape.center();
  const Vec4 s{shape.size() * 0.5f, std::min(radius, std::min(shape.size().x, shape.size().y) * 0.5f),
               rounded ? 1.0f : 0.0f};
  auto v = [&](Vec2 p) { return UiVertex{p, UvAt(p, shape, uv0, uv1), c, p - center, s}; };
  const UiVertex a = v(part.min), b = v({part.max.x, part.min.y}), d = v(part.max),
                 e = v({part.min.x, part.max.y});
  Triangle(a, b, d);
  Triangle(a, d, e);
}

void UiRenderer::RadialFill(const UiRect& shape, Vec2 uv0, Vec2 uv1, const Vec4& color, float radius,
                            bool rounded, float amount) {
  amount = std::clamp(amount, 0.0f, 1.0f);
  if (amount <= 0.0f) return;
  if (amount >= 1.0f) {
    Rect(shape, shape, uv0, uv1, color, radius, rounded);
    return;
  }
  // Clockwise from twelve o'clock: fan triangles from the centre to the border.
  const Vec2 c = shape.center();
  const Vec2 h = shape.size() * 0.5f;
  const float corner = std::atan2(h.x, h.y);
  const float pi = 3.14159265f;
  const float end = amount * 2.0f * pi;
  float stops[6] = {0, corner, pi - corner, pi + corner, 2 * pi - corner, end};
  auto border = [&](float a) {
    const Vec2 d{std::sin(a), std::cos(a)};
    const float tx = std::abs(d.x) > 1e-5f ? h.x / std::abs(d.x) : 1e9f;
    const float ty = std::abs(d.y) > 1e-5f ? h.y / std::abs(d.y) : 1e9f;
    return c + d * std::min(tx, ty);
  };
  const uint32_t col = Pack(color);
  const Vec4 s{h, std::min(radius, std::min(h.x, h.y)), rounded ? 1.0f : 0.0f};
  auto v = [&](Vec2 p) { return UiVertex{p, UvAt(p, shape, uv0, uv1), col, p - c, s}; };
  float prev = 0;
  for (float a : stops) {
    const float next = std::min(a, end);
    if (next > prev) Triangle(v(c), v(border(prev)), v(border(next)));
    prev = std::max(prev, next);
    if (prev >= end) break;
  }
}

const UiRenderer::SpriteSlot* UiRenderer::Sprite(const Image& image) {
  if (image.sprite.name.empty()) return nullptr;
  SpriteSlot& slot = sprites_[&image];
  // A name that found nothing is not asked again until the image names another.
  if (slot.name != image.sprite.name) {
    slot.name = image.sprite.name;
    slot.texture = resolver_ ? resolver_(slot.name) : nullptr;
    slot.region = {};
  }
  if (!slot.texture) return nullptr;
  Texture& t = *slot.texture;
  slot.own = t.width > kMaxAtlasSprite || t.height > kMaxAtlasSprite;
  if (!slot.own && (!atlas_.Current(slot.region) || slot.version != t.version)) {
    // Placed once per texture: the images of a reloaded scene find their sprite
    // still in the page instead of filling it with copies.
    SpriteSlot& placed = atlasSprites_[&t];
    if (!atlas_.Current(placed.region) || placed.version != t.version) {
      if (!t.EnsurePixels()) return nullptr;
      placed.region = atlas_.Add(t.width, t.height, t.rgba.data(), t.width * 4);
      placed.version = t.version;
    }
    slot.region = placed.region;
    slot.version = placed.version;
  }
  return &slot;
}

void UiRenderer::DrawImage(const Image& image, const UiNode& node, const Vec4& color, const Vec4& unfilled) {
  const UiRect& r = node.rect;
  const float radius = image.cornerRadius * node.scale.y;
  Vec2 uv0 = atlas_.whiteUv(), uv1 = atlas_.whiteUv();
  bool rounded = radius > 0.0f;
  if (!image.sprite.name.empty()) {
    const SpriteSlot* slot = Sprite(image);
    if (!slot) return;
    if (slot->own) {
      UseTexture(res_.TextureFor(slot->texture, false));
      uv0 = {0, 0};
      uv1 = {1, 1};
    } else {
      UseTexture(atlasTexture_);
      uv0 = slot->region.uv0;
      uv1 = slot->region.uv1;
    }
  } else {
    UseTexture(atlasTexture_);
  }
  const float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
  if (image.fillMethod != FillMethod::None && fill < 1.0f) Rect(r, r, uv0, uv1, unfilled, radius, rounded);
  switch (image.fillMethod) {
  case FillMethod::None:
    Rect(r, r, uv0, uv1, color, radius, rounded);
    break;
  case FillMethod::Horizontal:
    Rect({r.min, {r.min.x + r.size().x * fill, r.max.y}}, r, uv0, uv1, color, radius, rounded);
    break;
  case FillMethod::Vertical:
    Rect({r.min, {r.max.x, r.min.y + r.size().y * fill}}, r, uv0, uv1, color, radius, rounded);
    break;
  case FillMethod::Radial360:
    RadialFill(r, uv0, uv1, color, radius, rounded, fill);
    break;
  }
  if (!image.sprite.name.empty()) UseTexture(atlasTexture_);
}

float UiRenderer::MeasureLine(const std::string& text, int px, bool bold) {
  fonts_.TrimShapes();
  return fonts_.Shape(text, px, bold).width;
}

const std::string& UiRenderer::FitLine(const std::string& text, float width, int px, bool bold) {
  static const std::string kEllipsis = "\u2026";
  fonts_.TrimShapes();
  const sdl::ShapedLine& line = fonts_.Shape(text, px, bold);
  if (line.width <= width) return text;
  const float room = width - fonts_.Shape(kEllipsis, px, bold).width;
  // Cut between whole characters (a letter with its marks stays whole), keeping
  // the name's logical start: the start of an Arabic name is its right end.
  line.CutPoints(cutPoints_, text.size());
  size_t cut = 0;
  for (uint32_t at : cutPoints_) {
    if (at == 0) continue;
    if (line.WidthOf(0, at) > room) break;
    cut = at;
  }
  // The dots take the font of the text they follow, and a cut letter may join
  // differently: measure what is shown, and step back while it is too wide.
  for (size_t back = cutPoints_.size();;) {
    // No space before the dots: "Maximili…", not "Maximili …".
    while (cut > 0 && text[cut - 1] == ' ') --cut;
    fitted_.assign(text, 0, cut);
    fitted_.append(kEllipsis);
    if (cut == 0 || fonts_.Shape(fitted_, px, bold).width <= width) return fitted_;
    while (back > 0 && cutPoints_[back - 1] >= cut) --back;
    cut = back > 0 ? cutPoints_[back - 1] : 0;
  }
}

void UiRenderer::DrawText(const std::string& text, const UiRect& rect, const TextStyle& style,
                          const UiRect* clip) {
  if (text.empty() || style.color.w <= 0.0f) return;
  fonts_.TrimShapes();
  const int px = std::clamp(static_cast<int>(std::lround(style.pixelSize)), 4, 256);
  // Lines: explicit breaks, then word wrap to the rectangle's width at spaces.
  lines_.clear();
  const float maxWidth = style.wrap ? rect.size().x : 1e9f;
  const std::string_view all(text);
  for (size_t begin = 0; begin <= text.size();) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    const sdl::ShapedLine& paragraph = fonts_.Shape(all.substr(begin, end - begin), px, style.bold);
    if (paragraph.width <= maxWidth) {
      lines_.push_back({begin, end, paragraph.width});
    } else {
      // Clusters are bytes from the paragraph's start.
      size_t lineBegin = begin;
      while (lineBegin < end) {
        if (paragraph.WidthOf(lineBegin - begin, end - begin) <= maxWidth) {
          lines_.push_back({lineBegin, end, 0.0f});
          break;
        }
        size_t best = std::string::npos;
        for (size_t space = text.find(' ', lineBegin + 1); space < end; space = text.find(' ', space + 1)) {
          if (paragraph.WidthOf(lineBegin - begin, space - begin) > maxWidth) break;
          best = space;
        }
        // A word wider than the box keeps a line of its own.
        if (best == std::string::npos) best = std::min(text.find(' ', lineBegin + 1), end);
        lines_.push_back({lineBegin, best, 0.0f});
        lineBegin = best < end ? best + 1 : end;
      }
    }
    if (end >= text.size()) break;
    begin = end + 1;
  }
  for (Line& line : lines_)
    line.width = fonts_.Shape(all.substr(line.begin, line.end - line.begin), px, style.bold).width;

  if (style.outline.w > 0.0f) {
    const int outline = std::max(1, static_cast<int>(std::lround(px / 12.0f)));
    DrawTextPass(text, rect, style, px, outline, style.outline, clip);
  }
  DrawTextPass(text, rect, style, px, 0, style.color, clip);
}

void UiRenderer::DrawTextPass(const std::string& text, const UiRect& rect, const TextStyle& style, int px,
                              int outline, const Vec4& color, const UiRect* clip) {
  const float lineSkip = static_cast<float>(fonts_.LineHeight(px, style.bold));
  const float fontHeight = static_cast<float>(fonts_.FontHeight(px, style.bold));
  const float ascent = static_cast<float>(fonts_.Ascent(px, style.bold));
  const float total = static_cast<float>(lines_.size() - 1) * lineSkip + fontHeight;
  float top = std::round(rect.center().y + total * 0.5f);
  const uint32_t c = Pack(color);
  const Vec4 shape{0, 0, 0, 0};
  const std::string_view all(text);
  UseTexture(atlasTexture_);
  for (const Line& line : lines_) {
    float x = rect.min.x;
    if (style.align == TextAlign::Center)
      x = rect.center().x - line.width * 0.5f;
    else if (style.align == TextAlign::Right)
      x = rect.max.x - line.width;
    x = std::round(x);
    const float baseline = top - ascent;
    const sdl::ShapedLine& shaped =
        fonts_.Shape(all.substr(line.begin, line.end - line.begin), px, style.bold);
    if (outline == 0) missingGlyphs_ += shaped.missing;
    for (const sdl::ShapedGlyph& glyph : shaped.glyphs) {
      const sdl::GlyphInfo* g = fonts_.Glyph(glyph, px, style.bold, outline, atlas_);
      if (!g || !g->region.valid()) continue;
      Vec2 p0{std::round(x + glyph.x) + static_cast<float>(g->left),
              std::round(baseline + glyph.y) + static_cast<float>(g->top - g->region.height)};
      Vec2 p1{p0.x + static_cast<float>(g->region.width), p0.y + static_cast<float>(g->region.height)};
      float u0 = g->region.uv0.x, u1 = g->region.uv1.x;
      if (clip) {
        // A glyph across the edge keeps the part inside: its quad and texels cut alike.
        if (p1.x <= clip->min.x || p0.x >= clip->max.x) continue;
        const float w = p1.x - p0.x, du = u1 - u0;
        if (p0.x < clip->min.x) {
          u0 += du * (clip->min.x - p0.x) / w;
          p0.x = clip->min.x;
        }
        if (p1.x > clip->max.x) {
          u1 -= du * (p1.x - clip->max.x) / w;
          p1.x = clip->max.x;
        }
      }
      const UiVertex a{p0, {u0, g->region.uv1.y}, c, {0, 0}, shape};
      const UiVertex b{{p1.x, p0.y}, {u1, g->region.uv1.y}, c, {0, 0}, shape};
      const UiVertex d{p1, {u1, g->region.uv0.y}, c, {0, 0}, shape};
      const UiVertex e{{p0.x, p1.y}, {u0, g->region.uv0.y}, c, {0, 0}, shape};
      Triangle(a, b, d);
      Triangle(a, d, e);
    }
    top -= lineSkip;
  }
}

const std::string& UiRenderer::FieldText(const InputField& field) {
  if (field.composition.empty()) return field.text;
  composed_.assign(field.text);
  composed_.append(field.composition);
  return composed_;
}

void UiRenderer::DrawComposition(const sdl::ShapedLine& line, size_t from, float x0, const UiRect& room,
                                 const TextStyle& style) {
  // An underline under the characters still being composed, wherever the line's
  // direction put them.
  float left = 1e9f, right = -1e9f, pen = 0;
  for (const sdl::ShapedGlyph& g : line.glyphs) {
    if (g.cluster >= from) {
      left = std::min(left, pen);
      right = std::max(right, pen + g.advance);
    }
    pen += g.advance;
  }
  if (right <= left) return;
  const int px = std::clamp(static_cast<int>(std::lround(style.pixelSize)), 4, 256);
  const float x1 = std::min(std::round(x0 + right), room.max.x);
  const float x = std::max(std::round(x0 + left), room.min.x);
  const float thickness = std::max(1.0f, std::round(px / 14.0f));
  const float y = std::round(room.center().y - static_cast<float>(fonts_.FontHeight(px, true)) * 0.5f);
  const UiRect underline{{x, y}, {x1, y + thickness}};
  Rect(underline, underline, atlas_.whiteUv(), atlas_.whiteUv(), style.color, 0, false);
}

void UiRenderer::StageBreak(const StageView& view, const UiRect& rect) {
  if (!stageDrawer_) return;
  Batch stage{0, static_cast<int>(vertices_.size()), 0};
  stage.stage = &view;
  stage.stageRect = rect;
  batches_.push_back(stage);
  // What follows starts a batch of its own, on the atlas.
  batches_.push_back({atlasTexture_, static_cast<int>(vertices_.size()), 0});
  currentTexture_ = atlasTexture_;
}

void UiRenderer::BindUiState(Vec2 screen) {
  glViewport(0, 0, static_cast<GLsizei>(screen.x), static_cast<GLsizei>(screen.y));
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_);
  glUniform2f(screenUniform_, screen.x, screen.y);
  glUniform1i(texUniform_, 0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glActiveTexture(GL_TEXTURE0);
}

void UiRenderer::Flush(Vec2 screen, RenderStats& stats) {
  if (vertices_.empty() && batches_.size() <= 1) return;
  BindUiState(screen);
  const size_t bytes = vertices_.size() * sizeof(UiVertex);
  if (bytes > vboCapacity_) {
    vboCapacity_ = bytes * 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboCapacity_), nullptr, GL_STREAM_DRAW);
  } else {
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboCapacity_), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
  for (const Batch& b : batches_) {
    if (b.stage) {
      stageDrawer_(*b.stage, b.stageRect);
      BindUiState(screen);
      continue;
    }
    if (!b.count) continue;
    glBindTexture(GL_TEXTURE_2D, b.texture);
    glDrawArrays(GL_TRIANGLES, b.first, b.count);
    ++stats.drawCalls;
  }
  glBindVertexArray(0);
}

// One frame of UI: the layout's nodes in order, the toasts over them, then every
// batch drawn with blending.
void UiRenderer::Render(const UiLayout& layout, Vec2 screen, double time, const sdl::ToastOverlay* toasts,
                        RenderStats& stats) {
  BeginBatches();
  uint32_t generation = atlas_.generation();
  DrawNodes(layout, time);
  DrawToasts(layout, screen, time, toasts);
  if (atlas_.generation() != generation) {
    // The page was refilled (or grown) part way, so the regions placed before are
    // gone: build the frame once more into the fresh page.
    BeginBatches();
    generation = atlas_.generation();
    DrawNodes(layout, time);
    DrawToasts(layout, screen, time, toasts);
  }
  ResolveAtlasBatches(generation);
  DrawBatches(screen, stats);
}

void UiRenderer::Warm(Vec2 screen) {
  if (screen.x <= 0 || screen.y <= 0) return;
  if (!warmTexture_) {
    warmTexture_ = std::make_shared<Texture>();
    warmTexture_->width = warmTexture_->height = 4;
    warmTexture_->rgba.assign(4 * 4 * 4, 255);
  }
  BeginBatches();
  const uint32_t generation = atlas_.generation();
  const UiRect all{{0, 0}, screen};
  const Vec4 clear{1, 1, 1, 0};
  Rect(all, all, atlas_.whiteUv(), atlas_.whiteUv(), clear, 0, false);
  UseTexture(res_.TextureFor(warmTexture_, false));
  Rect(all, all, {0, 0}, {1, 1}, clear, 0, false);
  ResolveAtlasBatches(generation);
  RenderStats stats;
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 1, 1);
  Flush(screen, stats);
  glDisable(GL_SCISSOR_TEST);
  vertices_.clear();
  batches_.clear();
}

void UiRenderer::BeginBatches() {
  vertices_.clear();
  batches_.clear();
  fields_.clear();
  // The atlas may be cleared while glyphs are added, so its texture is bound (and
  // uploaded) once after all vertices are made; batches name it by this marker.
  atlasTexture_ = 0xffffffffu;
  currentTexture_ = 0;
  UseTexture(atlasTexture_);
}

// Every shown node's graphics, in layout order; a button without one gets a plain pill.
void UiRenderer::DrawNodes(const UiLayout& layout, double time) {
  for (const UiNode& node : layout.nodes()) {
    if (!node.layout || node.alpha <= 0.003f) continue;
    GameObject& o = *node.object;
    Button* button = o.GetComponent<Button>();
    bool hasGraphic = false;
    Vec3 tint{1, 1, 1};
    float fade = node.alpha;
    if (button) TintForButton(*button, tint, fade);
    auto colored = [&](const Vec4& c) { return Vec4(glm::min(Vec3(c) * tint, Vec3(1.0f)), c.w * fade); };
    if (&node == layout.focusNode()) { // the keyboard or gamepad focus: a bright ring behind the button
      const float grow = std::max(3.0f, 5.0f * node.scale.y),
                  r = std::min(node.rect.size().y * 0.5f, 18.0f * node.scale.y);
      const UiRect ring{node.rect.min - grow, node.rect.max + grow};
      Rect(ring, ring, atlas_.whiteUv(), atlas_.whiteUv(), Vec4(1, 1, 1, node.alpha), r + grow, true);
    }
    const int n = o.componentCount();
    for (int i = 0; i < n; ++i) {
      Component* comp = o.componentAt(i);
      if (!comp->isActiveAndEnabled()) continue;
      if (auto* image = dynamic_cast<Image*>(comp)) {
        hasGraphic = true;
        DrawImage(*image, node, colored(image->color), colored(image->unfilledColor));
      } else if (auto* raw = dynamic_cast<RawImage*>(comp)) {
        hasGraphic = true;
        if (raw->texture) {
          UseTexture(res_.TextureFor(raw->texture, false));
          Rect(node.rect, node.rect, {0, 0}, {1, 1}, colored(raw->color), 0, false);
          UseTexture(atlasTexture_);
        } else {
          Rect(node.rect, node.rect, atlas_.whiteUv(), atlas_.whiteUv(),
               colored(raw->color * Vec4(0, 0, 0, 1)), 0, false);
        }
      } else if (auto* text = dynamic_cast<Text*>(comp)) {
        hasGraphic = true;
        TextStyle style{text->fontSize * node.scale.y,
                        text->align,
                        text->bold,
                        colored(text->color),
                        Vec4(Vec3(text->outlineColor), text->outlineColor.w * fade),
                        !node.label};
        // A floating label keeps to one line: a long name is cut, not wrapped.
        const int px = std::clamp(static_cast<int>(std::lround(style.pixelSize)), 4, 256);
        DrawText(node.label ? FitLine(text->text, node.rect.size().x, px, text->bold) : text->text, node.rect,
                 style);
      } else if (auto* field = dynamic_cast<InputField*>(comp)) {
        hasGraphic = true;
        DrawInputField(*field, node, colored(field->color), fade, time);
      } else if (auto* stage = dynamic_cast<StageView*>(comp)) {
        hasGraphic = true;
        if (stage->shows()) StageBreak(*stage, node.rect);
      }
    }
    if (button && !hasGraphic) {
      const float radius = std::min(node.rect.size().y * 0.5f, 18.0f * node.scale.y);
      Rect(node.rect, node.rect, atlas_.whiteUv(), atlas_.whiteUv(), colored(button->color), radius, true);
    }
  }
}

// The text box, its text or placeholder, and the blinking caret while focused. The
// text keeps to its room inside the box: it starts at the side its base direction
// reads from; while edited it scrolls so the caret (at the text's logical end)
// stays in view, and otherwise a text too long is cut with "…" as the plates are.
void UiRenderer::DrawInputField(const InputField& field, const UiNode& node, const Vec4& color, float fade,
                                double time) {
  const float h = node.rect.size().y;
  Rect(node.rect, node.rect, atlas_.whiteUv(), atlas_.whiteUv(), color, h * 0.3f, true);
  const float pad = h * kFieldPadOfHeight;
  // Whole pixels, so a glyph cut at its edge leaves no half-covered column outside.
  const UiRect room{{std::round(node.rect.min.x + pad), node.rect.min.y},
                    {std::round(node.rect.max.x - pad), node.rect.max.y}};
  const bool empty = field.text.empty() && field.composition.empty();
  TextStyle style{h * kFieldTextOfHeight,
                  TextAlign::Left,
                  true,
                  empty ? Vec4(0.45f, 0.45f, 0.52f, fade) : Vec4(0.2f, 0.2f, 0.28f, fade),
                  Vec4(0),
                  false};
  const int px = std::clamp(static_cast<int>(std::lround(style.pixelSize)), 4, 256);
  const float roomWidth = std::max(0.0f, room.size().x);
  fonts_.TrimShapes();
  const std::string* shown = nullptr;
  if (empty)
    shown = field.focused ? nullptr : &FitLine(field.placeholder, roomWidth, px, true);
  else
    shown = field.focused ? &FieldText(field) : &FitLine(field.text, roomWidth, px, true);
  const sdl::ShapedLine* line = shown ? &fonts_.Shape(*shown, px, true) : nullptr;
  const bool rtl = line && line->rtl;
  float x0 = rtl ? room.max.x - line->width : room.min.x; // where the line starts

  // The caret's bar: beside the last character, on the side its direction writes on.
  const float caretWidth = std::max(2.0f, std::round(h * 0.05f)), gap = 2.0f;
  UiRect caret;
  if (field.focused) {
    const sdl::Caret at = line ? line->EndCaret() : sdl::Caret{};
    float cx = std::round(x0 + at.x + (at.rtl ? -gap - caretWidth : gap));
    // Scrolled so the caret stays inside the room; the text moves with it.
    float shift = 0;
    if (cx + caretWidth > room.max.x) shift = room.max.x - (cx + caretWidth);
    if (cx + shift < room.min.x) shift = room.min.x - cx;
    x0 += shift;
    cx += shift;
    caret = {{cx, node.rect.center().y - h * 0.28f}, {cx + caretWidth, node.rect.center().y + h * 0.28f}};
  }
  if (shown) {
    // The underline first: drawing the text may let go of the shaped line.
    if (field.focused && !field.composition.empty())
      DrawComposition(*line, field.text.size(), std::round(x0), room, style);
    const UiRect at{{std::round(x0), room.min.y}, {std::round(x0) + line->width + 1.0f, room.max.y}};
    DrawText(*shown, at, style, &room);
  }
  if (field.focused && std::fmod(time, 1.0) < 0.55)
    Rect(caret, caret, atlas_.whiteUv(), atlas_.whiteUv(), Vec4(0.25f, 0.25f, 0.35f, fade), 0, false);
  fields_.push_back({&field, node.rect, room, caret, rtl, field.focused});
}

// Toasts stack up from the bottom centre, clear of the buttons.
void UiRenderer::DrawToasts(const UiLayout& layout, Vec2 screen, double time,
                            const sdl::ToastOverlay* toasts) {
  if (toasts && !toasts->empty()) {
    // Inside the safe area, as the interface is (a layout never built has none).
    const UiRect safe = layout.safeArea().size().x > 0 ? layout.safeArea() : UiRect{{0, 0}, screen};
    const float k = Canvas::ScaleFor(safe.size(), {960, 540});
    const float middle = safe.center().x;
    float bottom = std::round(safe.min.y + 56.0f * k);
    buttonBoxes_.clear();
    for (const UiNode& node : layout.nodes())
      if (node.layout && node.alpha > 0.01f && node.object->GetComponent<Button>())
        buttonBoxes_.push_back({node.rect.min.x, node.rect.min.y, node.rect.max.x, node.rect.max.y});
    const auto& list = toasts->toasts();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      const float a = sdl::ToastOverlay::AlphaAt(*it, time);
      if (a <= 0.0f) continue;
      const int px = std::max(8, static_cast<int>(std::lround(21.0f * k)));
      const float w = MeasureLine(it->text, px, true) + 40.0f * k;
      const float h = 44.0f * k;
      bottom = std::round(sdl::ToastOverlay::ClearOf(bottom, middle, w, h, buttonBoxes_, 10.0f * k));
      const UiRect pill{{std::round(middle - w * 0.5f), bottom}, {std::round(middle + w * 0.5f), bottom + h}};
      Rect(pill, pill, atlas_.whiteUv(), atlas_.whiteUv(), Vec4(0.13f, 0.13f, 0.18f, 0.85f * a), h * 0.5f,
           true);
      TextStyle style{static_cast<float>(px), TextAlign::Center, true, Vec4(1, 1, 1, a), Vec4(0), false};
      DrawText(it->text, pill, style);
      bottom += h + 10.0f * k;
    }
  }
}

// Now that every glyph is in the page: the atlas bound once, and named in the batches.
void UiRenderer::ResolveAtlasBatches(uint32_t generation) {
  if (atlas_.generation() != generation) {
    // Even the fresh page could not hold the frame: some regions draw stale this frame.
    spdlog::debug("ui: atlas refilled twice this frame");
  }
  const unsigned atlasId = atlas_.Bind();
  for (Batch& b : batches_)
    if (b.texture == 0xffffffffu) b.texture = atlasId;
}

void UiRenderer::DrawBatches(Vec2 screen, RenderStats& stats) { Flush(screen, stats); }

} // namespace gl
