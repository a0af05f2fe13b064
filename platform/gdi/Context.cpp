// Shared helpers of the API units: context lookup, painter set-up, colour references, brush inks
// and device-independent bit formats (checked before any byte of them is touched).
#include "platform/gdi/Context.h"

#include <array>
#include <cstring>

#include "platform/gdi/Rle.h"

namespace gdi {

// Turns a device context's state into what drawing needs. FindDc resolves a handle, and Mapping
// converts logical coordinates to device pixels and back. TargetOf, DrawTargetOf, ClipOf and
// PainterOf give the selected bitmap, the pixels drawing may change, the clip and a painter over
// them. ResolveColor and BrushInk bring colour references and brushes into pixel values through a
// ColorCoder. ReadDibLayout checks an info header before ReadDibFormat reads the colour table
// behind it, and DibView or DecodeDibRows then read the bits in that layout.
std::shared_ptr<DcObject> FindDc(HDC hdc) { return Find<DcObject>(hdc); }

namespace {

// v * numerator / denominator, rounded half away from zero.
long long Scale(long long v, long long numerator, long long denominator) {
  // Works on magnitudes and applies the sign last, so halves round away from zero: 5 * 1 / 2 gives
  // (5 + 1) / 2 = 3, and -5 * 1 / 2 gives -3.
  const long long product = v * numerator;
  const long long d = denominator < 0 ? -denominator : denominator;
  const long long magnitude = ((product < 0 ? -product : product) + d / 2) / d;
  return (product < 0) != (denominator < 0) ? -magnitude : magnitude;
}

}  // namespace

Mapping::Mapping(const DcState& s)
    : wo_(s.windowOrg), vo_(s.viewportOrg), we_(s.windowExt), ve_(s.viewportExt),
      identity_(s.windowOrg.x == 0 && s.windowOrg.y == 0 && s.viewportOrg.x == 0 && s.viewportOrg.y == 0 &&
                (s.mapMode == MM_TEXT || (s.windowExt.cx == s.viewportExt.cx && s.windowExt.cy == s.viewportExt.cy))) {
  // Under MM_TEXT the extents are forced to 1:1, so without identity the mapping only moves by the
  // origins.
  if (s.mapMode == MM_TEXT) we_ = ve_ = SIZE{1, 1};
}

Point Mapping::point(LONG x, LONG y) const {
  if (identity_) return {Coord(x), Coord(y)};
  // Example: window origin 0, window extent 1, viewport extent 2 and viewport origin 10 map x = 3
  // to 3 * 2 / 1 + 10 = 16.
  const long long dx = Scale(static_cast<long long>(x) - wo_.x, ve_.cx, we_.cx) + vo_.x;
  const long long dy = Scale(static_cast<long long>(y) - wo_.y, ve_.cy, we_.cy) + vo_.y;
  // The 64-bit result is clamped as Coord clamps, so a large extent cannot push a device
  // coordinate outside the 27-bit range.
  return {static_cast<int>(std::clamp<long long>(dx, -kCoordinateLimit, kCoordinateLimit)),
          static_cast<int>(std::clamp<long long>(dy, -kCoordinateLimit, kCoordinateLimit))};
}

Rect Mapping::rect(LONG left, LONG top, LONG right, LONG bottom) const {
  const Point a = point(left, top), b = point(right, bottom);
  // Normalised because a negative extent swaps the order of the mapped corners.
  return Rect::Normalized(a.x, a.y, b.x, b.y);
}

POINT Mapping::logical(LONG x, LONG y) const {
  if (identity_) return {x, y};
  // The inverse of point, with viewport and window swapped and the same rounding; the result is
  // clamped to the 32-bit range of LONG.
  const long long lx = Scale(static_cast<long long>(x) - vo_.x, we_.cx, ve_.cx) + wo_.x;
  const long long ly = Scale(static_cast<long long>(y) - vo_.y, we_.cy, ve_.cy) + wo_.y;
  return {static_cast<LONG>(std::clamp<long long>(lx, INT32_MIN, INT32_MAX)),
          static_cast<LONG>(std::clamp<long long>(ly, INT32_MIN, INT32_MAX))};
}

PixelBuffer TargetOf(const DcObject& dc) { return dc.state.bitmap ? dc.state.bitmap->pixels : PixelBuffer{}; }

PixelBuffer DrawTargetOf(const DcObject& dc) {
  return dc.state.bitmap && !dc.state.bitmap->stock ? dc.state.bitmap->pixels : PixelBuffer{};
}

// Bounds come from TargetOf, so a context holding the shared stock bitmap still clips to 1x1,
// although PainterOf gives it no painter.
Rect ClipOf(const DcObject& dc) {
  const PixelBuffer px = TargetOf(dc);
  const Rect bounds{0, 0, px.width, px.height};
  return dc.state.clip ? dc.state.clip->intersected(bounds) : bounds;
}

std::optional<Painter> PainterOf(const DcObject& dc) {
  const PixelBuffer px = DrawTargetOf(dc);
  if (!px.bits) return std::nullopt;
  return std::optional<Painter>(std::in_place, px, ClipOf(dc), RopFromMix(dc.state.mix));
}

COLORREF ResolveColor(const DcObject& dc, COLORREF color) {
  // A top byte of 0x01 is a palette index in the low 16 bits; an index past the palette's entries
  // gives black.
  if ((color >> 24) == 0x01) {
    const auto& entries = dc.state.palette->entries;
    const std::size_t i = color & 0xFFFF;
    if (i >= entries.size()) return 0;
    return RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue);
  }
  return color & 0xFFFFFF;
}

std::optional<Ink> BrushInk(const DcObject& dc, const BrushObject& brush, ColorCoder& coder,
                            std::optional<Pattern>& storage) {
  if (brush.null) return std::nullopt;
  if (!brush.pattern) return Ink{coder.encode(ResolveColor(dc, brush.color))};
  const BrushPattern& bp = *brush.pattern;
  Pattern& p = storage.emplace();
  p.width = bp.width;
  p.height = bp.height;
  p.values.reserve(bp.colors.size());
  // In a monochrome pattern a set cell takes the background colour and a clear one the text
  // colour.
  const Pixel zero = coder.encode(dc.state.textColor), one = coder.encode(dc.state.bkColor);
  for (COLORREF c : bp.colors) p.values.push_back(bp.mono ? (c ? one : zero) : coder.encode(c));
  return Ink{0, &p};
}

std::optional<DibFormat> ReadDibLayout(const BITMAPINFO* info, Rle rle) {
  if (!info) return std::nullopt;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // INT32_MIN is refused because its negation below would overflow.
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN)
    return std::nullopt;
  if (!FindFormat(h.biBitCount)) return std::nullopt;
  std::array<DWORD, 3> masks = PlainMasks(h.biBitCount);
  if (h.biCompression == BI_BITFIELDS) {
    if (h.biBitCount != 16 && h.biBitCount != 32) return std::nullopt;
    // The masks follow the first 40 bytes, inside the larger headers as after the small one.
    std::memcpy(masks.data(), reinterpret_cast<const std::byte*>(info) + 40, sizeof masks);
    // Only the standard masks are drawn: 5-5-5 or 5-6-5 for 16 bits, 8-8-8 for 32.
    const bool ok = h.biBitCount == 16 ? masks == kMasks555 || masks == kMasks565 : masks == kMasks888;
    if (!ok) return std::nullopt;
  } else if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4) {
    const WORD bits = h.biCompression == BI_RLE8 ? 8 : 4;
    // Run-length bits must match their bit count, be bottom-up (positive height) and come through
    // a function that accepts them.
    if (rle == Rle::Refused || h.biBitCount != bits || h.biHeight < 0) return std::nullopt;
  } else if (h.biCompression != BI_RGB) {
    return std::nullopt;
  }
  DibFormat f;
  f.compression = h.biCompression;
  f.rleBytes = f.rle() ? h.biSizeImage : 0;
  f.width = h.biWidth;
  f.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  f.bottomUp = h.biHeight > 0;
  f.bitsPerPixel = h.biBitCount;
  f.rgb555 = h.biBitCount == 16 && masks == kMasks555;
  f.stride = RowBytes(f.width, f.bitsPerPixel, 4);
  // The stride is 64-bit, so this product cannot overflow. Example: 32768 pixels at 32 bits give a
  // stride of 131072, so 8192 rows (exactly 1 << 30) pass and 8193 fail.
  if (f.stride * f.height > (1LL << 30)) return std::nullopt;
  return f;
}

std::optional<DibFormat> ReadDibFormat(const BITMAPINFO* info, UINT usage, const DcObject* dc, Rle rle) {
  auto f = ReadDibLayout(info, rle);
  if (!f) return std::nullopt;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // The colour table starts right after the header's stated size.
  const auto* extra = reinterpret_cast<const std::byte*>(info) + h.biSize;
  if (f->bitsPerPixel <= 8) {
    const DWORD limit = 1u << f->bitsPerPixel;
    // Zero, or a count past 2^bits, means the full table: 8 bits with biClrUsed 300 read 256
    // entries.
    const DWORD count = h.biClrUsed == 0 || h.biClrUsed > limit ? limit : h.biClrUsed;
    f->colors.resize(count);
    if (usage == DIB_PAL_COLORS) {
      const auto& entries = dc ? dc->state.palette->entries
                               : std::static_pointer_cast<PaletteObject>(StockObject(DEFAULT_PALETTE))->entries;
      for (DWORD i = 0; i < count; ++i) {
        WORD index = 0;
        std::memcpy(&index, extra + i * sizeof(WORD), sizeof index);
        const PALETTEENTRY e = index < entries.size() ? entries[index] : PALETTEENTRY{};
        f->colors[i] = {e.peBlue, e.peGreen, e.peRed, 0};
      }
    } else {
      std::memcpy(f->colors.data(), extra, count * sizeof(RGBQUAD));
    }
  }
  return f;
}

PixelBuffer DibView(const DibFormat& format, const void* bits) {
  PixelBuffer p;
  auto* first = static_cast<std::byte*>(const_cast<void*>(bits));
  p.width = format.width;
  p.height = format.height;
  p.bitsPerPixel = format.bitsPerPixel;
  p.rgb555 = format.rgb555;
  p.pitch = static_cast<int>(format.stride);
  p.bits = first;
  if (format.bottomUp) {
    // Bottom-up rows start at the last stored row with a negative pitch, so row 0 is the image's
    // top. Example: height 3 and stride 8 give bits + 16 and pitch -8.
    p.bits = first + format.stride * (format.height - 1);
    p.pitch = -p.pitch;
  }
  p.palette = format.colors;
  return p;
}

std::vector<std::byte> DecodeDibRows(const DibFormat& format, const void* bits) {
  std::vector<std::byte> rows(static_cast<std::size_t>(format.imageBytes()));
  // The decoder reads at most biSizeImage bytes and writes row y at y strides into a buffer sized
  // for the whole image.
  const std::span<const std::byte> data(static_cast<const std::byte*>(bits), format.rleBytes);
  const auto row = [&](int y) { return rows.data() + format.stride * y; };
  if (!DecodeRle(data, format.bitsPerPixel, format.width, format.height, row)) return {};
  return rows;
}

}  // namespace gdi
