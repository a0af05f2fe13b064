// What FreeType's classic hinting for one-bit text makes of a line, drawn straight from a font
// file, and where each letter's ink lies in pictures of a line, so tests can hold text to it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hinted_text {

// The ink a letter adds to a line: columns [left, right); empty for a blank.
struct Span {
  int left = 0;
  int right = 0;
  bool operator==(const Span&) const = default;
};

// A picture as TestCanvas draws it: rows of '#' (ink) and '.', each ended by a newline.
using PictureOf = std::function<std::string(std::string_view text)>;

// Each letter's ink: the columns in which the picture of the text's first i+1 letters differs
// from that of its first i.
std::vector<Span> InkOfEachLetter(std::string_view text, const PictureOf& pictureOf);

// The spans moved so that the first ink starts at column 0, blanks left empty: what the gaps
// between the letters and their widths are, wherever the line starts.
std::vector<Span> FromFirstInk(std::vector<Span> spans);

// `text` (one byte, one character) in the face of `fontFile` at `pixelsPerEm`, hinted for one
// bit a pixel by the TrueType interpreter that runs the face's instructions in full, each letter
// at the sum of the rounded hinted advances before it; the pen starts at `x`, the baseline is row
// `baseline` of a picture `width` by `height`.
std::string Picture(const char* fontFile, int pixelsPerEm, std::string_view text, int x, int baseline, int width,
                    int height);

// The sum of the text's rounded hinted advances.
int Width(const char* fontFile, int pixelsPerEm, std::string_view text);

// "left-right" for each span, for messages.
std::string Describe(const std::vector<Span>& spans);

}  // namespace hinted_text
