#pragma once
// Draws the laid-out UI and the toast overlay: rounded panels, sprites (with
// horizontal, vertical and radial fills), raw images, text, input fields and
// buttons (hover and pressed tints). Glyphs, sprites and the plain-shape texel
// share one atlas page, so a screen costs a few draw calls.
#include "platform/gl/UiAtlas.h"
#include "platform/gl/UiLayout.h"
#include "platform/maths.h"
#include "platform/sdl/ToastOverlay.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class Texture;
class Image;
class InputField;
class StageView;
enum class TextAlign;

namespace sdl {
class FontAtlas;
struct ShapedLine;
} // namespace sdl

namespace gl {

class GlResources;
struct RenderStats;

// Generated art and flags by sprite name; null when there is none.
using SpriteResolver = std::function<std::shared_ptr<Texture>(std::string_view name)>;
// Draws a stage view's 3D stage into its rectangle (screen pixels), in the middle of
// the interface's drawing; it may change any GL state but the framebuffer.
using StageDrawer = std::function<void(const StageView& view, const UiRect& rect)>;

class UiRenderer {
public:
  UiRenderer(GlResources& resources, sdl::FontAtlas& fonts);
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  bool Init();
  void SetSpriteResolver(SpriteResolver resolver) { resolver_ = std::move(resolver); }
  void SetStageDrawer(StageDrawer drawer) { stageDrawer_ = std::move(drawer); }
  // Draws a see-through pixel with the UI's program and states, over the atlas page and
  // over a texture of the sprites' own kind: the page goes to the GPU now, and a
  // software renderer makes its code for those states now, not in the first frame.
  void Warm(Vec2 screen);

  // Draws over whatever the framebuffer holds. `time` (seconds) blinks the caret
  // and fades toasts.
  void Render(const UiLayout& layout, Vec2 screen, double time, const sdl::ToastOverlay* toasts,
              RenderStats& stats);

  struct TextStyle {
    float pixelSize = 24;
    TextAlign align;
    bool bold = false;
    Vec4 color{1, 1, 1, 1};
    Vec4 outline{0, 0, 0, 0};
    bool wrap = true;
  };
  // Width in pixels of one line of text.
  float MeasureLine(const std::string& text, int pixelSize, bool bold);
  // `text` cut to fit `width` pixels on one line, ending in an ellipsis when cut.
  const std::string& FitLine(const std::string& text, float width, int pixelSize, bool bold);
  // Missing-glyph boxes drawn so far (characters no font of the chain has).
  long missingGlyphsDrawn() const { return missingGlyphs_; }

  // Where the last frame drew each input field, in screen pixels (y up): a page can
  // lay its own text input over the field and its caret.
  struct FieldPlacement {
    const InputField* field = nullptr;
    UiRect box;       // the whole field
    UiRect room;      // where its text may draw: the text is cut or scrolled to stay inside
    UiRect caret;     // the caret's bar while the field is focused (also in the blink's off phase)
    bool rtl = false; // the text's base direction: right to left starts at the right
    bool focused = false;
  };
  const std::vector<FieldPlacement>& fields() const { return fields_; }

private:
  struct UiVertex {
    Vec2 position;
    Vec2 uv;
    uint32_t color;
    Vec2 local;
    Vec4 shape; // half width, half height, corner radius, rounded flag
  };
  struct Batch {
    unsigned texture;
    int first;
    int count;
    const StageView* stage = nullptr; // drawn by the stage drawer instead, into stageRect
    UiRect stageRect;
  };
  struct SpriteSlot {
    std::string name;
    std::shared_ptr<Texture> texture;
    uint64_t version = 0;
    AtlasRegion region;
    bool own = false; // too big for the atlas: drawn from its own texture
  };
  struct Line {
    size_t begin, end;
    float width;
  };

  GlResources& res_;
  sdl::FontAtlas& fonts_;
  UiAtlas atlas_;
  SpriteResolver resolver_;
  StageDrawer stageDrawer_;
  unsigned program_ = 0, vao_ = 0, vbo_ = 0;
  int screenUniform_ = -1, texUniform_ = -1;
  size_t vboCapacity_ = 0;
  std::vector<UiVertex> vertices_;
  std::vector<Batch> batches_;
  std::vector<Line> lines_;
  std::string fitted_;
  std::string composed_;
  std::vector<uint32_t> cutPoints_;
  long missingGlyphs_ = 0;
  std::vector<sdl::ToastOverlay::Box> buttonBoxes_; // scratch: where toasts must not go
  std::vector<FieldPlacement> fields_;
  std::unordered_map<const Image*, SpriteSlot> sprites_;
  std::unordered_map<const Texture*, SpriteSlot> atlasSprites_; // region and version only
  unsigned atlasTexture_ = 0;
  unsigned currentTexture_ = 0;
  std::shared_ptr<Texture> warmTexture_; // what Warm draws a sprite's kind of texture with

  // Render()'s phases, in the order it runs them.
  void BeginBatches();
  void DrawNodes(const UiLayout& layout, double time);
  void DrawInputField(const InputField& field, const UiNode& node, const Vec4& color, float fade,
                      double time);
  void DrawToasts(const UiLayout& layout, Vec2 screen, double time, const sdl::ToastOverlay* toasts);
  void ResolveAtlasBatches(uint32_t generation);
  void DrawBatches(Vec2 screen, RenderStats& stats);

  void UseTexture(unsigned texture);
  void Triangle(const UiVertex& a, const UiVertex& b, const UiVertex& c);
  // A rectangle piece `part` of the shape `shape` (local coordinates from the shape).
  void Rect(const UiRect& part, const UiRect& shape, Vec2 uv0, Vec2 uv1, const Vec4& color, float radius,
            bool rounded);
  void RadialFill(const UiRect& shape, Vec2 uv0, Vec2 uv1, const Vec4& color, float radius, bool rounded,
                  float amount);
  void DrawImage(const Image& image, const UiNode& node, const Vec4& color, const Vec4& unfilled);
  // `clip`, when given, cuts the glyphs at its left and right edges.
  void DrawText(const std::string& text, const UiRect& rect, const TextStyle& style,
                const UiRect* clip = nullptr);
  void DrawTextPass(const std::string& text, const UiRect& rect, const TextStyle& style, int px, int outline,
                    const Vec4& color, const UiRect* clip);
  // The field's text with what the input method is composing after it.
  const std::string& FieldText(const InputField& field);
  // An underline under the composed bytes [from, end) of `line`, drawn from `x0`.
  void DrawComposition(const sdl::ShapedLine& line, size_t from, float x0, const UiRect& room,
                       const TextStyle& style);
  const SpriteSlot* Sprite(const Image& image);
  // A break in the batches where the stage view's picture goes.
  void StageBreak(const StageView& view, const UiRect& rect);
  void BindUiState(Vec2 screen);
  void Flush(Vec2 screen, RenderStats& stats);
};

} // namespace gl
