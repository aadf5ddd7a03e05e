#pragma once
// Lines of text as positioned glyphs: FriBidi orders right-to-left runs, each run
// takes the first font of the chain that has its characters, and HarfBuzz shapes
// it (joining, marks, ligatures, kerning). Results are kept by (size, weight,
// text), so text that does not change costs one lookup a frame.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

typedef struct hb_buffer_t hb_buffer_t;

namespace sdl {

class FontFaces;

struct ShapedGlyph {
  uint16_t font = 0;  // index in the font chain
  uint32_t glyph = 0; // glyph id in that font; 0 is the missing-glyph box
  float x = 0, y = 0; // the glyph's origin from the line's start on the baseline, pixels (y up)
  float advance = 0;
  uint32_t cluster = 0; // byte offset of the first character it draws
};

// A stretch of one font and one direction, in the text's logical bytes.
struct ShapedRun {
  uint16_t font = 0;
  bool rtl = false;
  uint32_t begin = 0, end = 0;             // bytes of the text
  uint32_t firstGlyph = 0, glyphCount = 0; // in ShapedLine::glyphs
};

// Where a caret stands on a line, from the line's start in pixels; `rtl` when it
// stands at the left of the character it follows (that character runs right to left).
struct Caret {
  float x = 0;
  bool rtl = false;
};

struct ShapedLine {
  std::vector<ShapedGlyph> glyphs; // left to right as drawn
  std::vector<ShapedRun> runs;     // left to right as drawn
  float width = 0;
  int missing = 0;  // glyphs no font of the chain has
  bool rtl = false; // the paragraph's base direction: that of its first strong letter
  // Width of the glyphs drawing the bytes [begin, end).
  float WidthOf(size_t begin, size_t end) const;
  // Byte offsets where the text may be cut without splitting a character (a
  // letter with its marks, a cluster HarfBuzz keeps together), ascending, ending
  // in the text's size.
  void CutPoints(std::vector<uint32_t>& out, size_t textSize) const;
  // The caret after the text's last character (its logical end): on that character's
  // far side in its own direction. An empty line's caret is at its start.
  Caret EndCaret() const;
};

class TextShaper {
public:
  explicit TextShaper(FontFaces& faces);
  ~TextShaper();
  TextShaper(const TextShaper&) = delete;
  TextShaper& operator=(const TextShaper&) = delete;

  // One line of `text` (a '\n' shapes as a blank). The reference holds until Trim.
  const ShapedLine& Shape(std::string_view text, int pixelSize, bool bold);
  // Forgets every shaped line when more than `keep` are held (text that changes
  // every second, like a timer, would otherwise pile up). Call between uses.
  void Trim(size_t keep = 1024);
  size_t cached() const { return cached_; }

private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Lines = std::unordered_map<std::string, ShapedLine, Hash, std::equal_to<>>;
  FontFaces& faces_;
  hb_buffer_t* buffer_ = nullptr;
  std::unordered_map<uint32_t, Lines> bySize_;
  size_t cached_ = 0;
  // Scratch for one shaping: per code point...
  std::vector<uint32_t> codepoints_, bytes_, types_, brackets_;
  std::vector<signed char> levels_;
  std::vector<int> fonts_, visual_, runOf_; // visual_: the code points as drawn, left to right
  // ...and per run, in logical order (order_: the runs as drawn).
  std::vector<ShapedRun> logical_;
  std::vector<int> runLevels_, order_;
  std::vector<uint32_t> scripts_;

  // The steps of one shaping, each filling the scratch the next one reads.
  void ShapeInto(std::string_view text, int pixelSize, bool bold, ShapedLine& out);
  void Decode(std::string_view text);
  bool ResolveLevels(); // true when the paragraph runs right to left
  void ChooseFonts(bool bold);
  void SplitRuns();
  void VisualOrder();
  void ShapeRun(ShapedRun run, int index, std::string_view text, int pixelSize, bool bold, float& pen,
                ShapedLine& out);
};

// Decodes one UTF-8 code point at `i` and advances it; bad bytes read as U+FFFD.
uint32_t NextCodepoint(std::string_view text, size_t& i);

// Bytes of the longest run of whole characters (a letter with its marks, an
// emoji sequence) from the start of `text` that holds at most `maxCodepoints`
// code points: a cut there never splits a character.
size_t GraphemePrefix(std::string_view text, int maxCodepoints);

} // namespace sdl
