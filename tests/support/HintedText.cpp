// The hinted reference line: FreeType with the classic interpreter, one-bit rendering.
#include "tests/support/HintedText.h"

#include <ft2build.h>
#include FT_DRIVER_H
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <algorithm>
#include <stdexcept>

namespace hinted_text {
namespace {

// One face at one size, hinted the classic way, closed with its library.
class HintedFace {
 public:
  HintedFace(const char* fontFile, int pixelsPerEm) {
    constexpr FT_UInt kClassic = TT_INTERPRETER_VERSION_35;
    if (FT_Init_FreeType(&library_) != 0) throw std::runtime_error("no FreeType");
    FT_Property_Set(library_, "truetype", "interpreter-version", &kClassic);
    if (FT_New_Face(library_, fontFile, 0, &face_) != 0) {
      // The destructor does not run when the constructor throws, so the library opened above is
      // freed here before the exception leaves.
      FT_Done_FreeType(library_);
      throw std::runtime_error(std::string("cannot open ") + fontFile);
    }
    // A width of 0 asks FreeType for the same value as the height, so glyphs are square-scaled to
    // `pixelsPerEm`.
    FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixelsPerEm));
  }
  ~HintedFace() {
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  HintedFace(const HintedFace&) = delete;
  HintedFace& operator=(const HintedFace&) = delete;

  // Loads and renders one character; the slot holds it until the next.
  FT_GlyphSlot load(char c) {
    // The mono target with rendering should give a one-bit bitmap; any other pixel mode would be
    // misread by the bit unpacking in Picture, so it throws instead.
    if (FT_Load_Char(face_, static_cast<unsigned char>(c), FT_LOAD_TARGET_MONO | FT_LOAD_RENDER) != 0 ||
        face_->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
      throw std::runtime_error("no one-bit glyph");
    return face_->glyph;
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

// Advances are 26.6 fixed point: adding 32 before shifting rounds to the nearest pixel, e.g. 600
// (9.375 px) gives 9, 608 (9.5 px) gives 10.
int Advance(FT_GlyphSlot slot) { return static_cast<int>((slot->advance.x + 32) >> 6); }

}  // namespace

std::vector<Span> InkOfEachLetter(std::string_view text, const PictureOf& pictureOf) {
  std::vector<Span> spans;
  std::string before = pictureOf(text.substr(0, 0));
  // Every row has `width` characters plus its newline, so index `at` lies in column `at % (width +
  // 1)`: with width 10, index 23 is column 1 of the third row.
  const std::size_t width = before.find('\n');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string after = pictureOf(text.substr(0, i + 1));
    // Starting at left = width, right = 0 means a letter that changes nothing keeps left >= right
    // and is stored as the empty Span{}.
    Span span{static_cast<int>(width), 0};
    for (std::size_t at = 0; at < std::min(before.size(), after.size()); ++at)
      if (before[at] != after[at] && after[at] != '\n') {
        const int column = static_cast<int>(at % (width + 1));
        span.left = std::min(span.left, column);
        span.right = std::max(span.right, column + 1);
      }
    spans.push_back(span.left < span.right ? span : Span{});
    before = after;
  }
  return spans;
}

std::vector<Span> FromFirstInk(std::vector<Span> spans) {
  // The shift comes from the first non-empty span; when every span is empty they are returned
  // unchanged.
  const auto first = std::find_if(spans.begin(), spans.end(), [](const Span& s) { return s.left < s.right; });
  if (first == spans.end()) return spans;
  const int origin = first->left;
  for (Span& s : spans)
    if (s.left < s.right) s = {s.left - origin, s.right - origin};
  return spans;
}

std::string Picture(const char* fontFile, int pixelsPerEm, std::string_view text, int x, int baseline, int width,
                    int height) {
  HintedFace face(fontFile, pixelsPerEm);
  std::string rows;
  for (int y = 0; y < height; ++y) rows += std::string(static_cast<std::size_t>(width), '.') + '\n';
  int pen = x;
  for (char c : text) {
    const FT_GlyphSlot slot = face.load(c);
    const FT_Bitmap& bm = slot->bitmap;
    for (int row = 0; row < static_cast<int>(bm.rows); ++row)
      for (int column = 0; column < static_cast<int>(bm.width); ++column) {
        const int px = pen + slot->bitmap_left + column, py = baseline - slot->bitmap_top + row;
        // Rows are `pitch` bytes apart and each byte holds eight pixels, most significant bit
        // first: column 10 reads byte 1, bit 5.
        const bool ink = (bm.buffer[row * bm.pitch + (column >> 3)] >> (7 - (column & 7))) & 1;
        if (ink && px >= 0 && px < width && py >= 0 && py < height)
          rows[static_cast<std::size_t>(py * (width + 1) + px)] = '#';
      }
    pen += Advance(slot);
  }
  return rows;
}

int Width(const char* fontFile, int pixelsPerEm, std::string_view text) {
  HintedFace face(fontFile, pixelsPerEm);
  int width = 0;
  // This uses the same rounded advances that Picture moves its pen by, so the two agree.
  for (char c : text) width += Advance(face.load(c));
  return width;
}

std::string Describe(const std::vector<Span>& spans) {
  std::string out;
  for (const Span& s : spans) out += std::to_string(s.left) + "-" + std::to_string(s.right) + " ";
  return out;
}

}  // namespace hinted_text
