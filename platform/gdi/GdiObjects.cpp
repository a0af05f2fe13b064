// Pens, brushes, regions and clipping, and what GetObjectA reports about an object.
#include <algorithm>
#include <cstring>

#include "platform/gdi/Context.h"
#include "platform/gdi/OutOfMemory.h"

using namespace gdi;

namespace {

// Only rectangle clips reach this, so an empty rectangle reports NULLREGION and any other
// SIMPLEREGION.
int RegionType(const Rect& r) { return r.empty() ? NULLREGION : SIMPLEREGION; }

// With a null `out` it returns the size of the full record: DIBSECTION for a DIB section, BITMAP
// otherwise. A buffer smaller than BITMAP gets 0. A DIB section whose buffer holds a BITMAP but
// not a DIBSECTION gets only the BITMAP part.
int GetBitmapObject(const BitmapObject& b, int size, LPVOID out) {
  const int needed = b.dibSection ? static_cast<int>(sizeof(DIBSECTION)) : static_cast<int>(sizeof(BITMAP));
  if (!out) return needed;
  if (size < static_cast<int>(sizeof(BITMAP))) return 0;
  BITMAP bm{};
  bm.bmWidth = b.pixels.width;
  bm.bmHeight = b.pixels.height;
  // Bottom-up bitmaps store a negative pitch, so the absolute value is the row's byte count.
  bm.bmWidthBytes = std::abs(b.pixels.pitch);
  bm.bmPlanes = 1;
  bm.bmBitsPixel = static_cast<WORD>(b.pixels.bitsPerPixel);
  bm.bmBits = b.dibBits;
  // Example: a DIB section asked with size == sizeof(BITMAP) takes this branch, copies the BITMAP
  // alone and returns sizeof(BITMAP).
  if (!b.dibSection || size < static_cast<int>(sizeof(DIBSECTION))) {
    std::memcpy(out, &bm, sizeof bm);
    return static_cast<int>(sizeof bm);
  }
  DIBSECTION ds{};
  ds.dsBm = bm;
  ds.dsBmih = b.dibHeader;
  const auto masks = ChannelMasks(b.pixels);
  std::copy(masks.begin(), masks.end(), ds.dsBitfields);
  std::memcpy(out, &ds, sizeof ds);
  return static_cast<int>(sizeof ds);
}

}  // namespace

HPEN CreatePen(int style, int width, COLORREF color) {
  auto pen = NewPen();
  // Any style outside PS_SOLID..PS_INSIDEFRAME becomes PS_SOLID; a width of 0 or below becomes 1.
  pen->style = style >= PS_SOLID && style <= PS_INSIDEFRAME ? style : PS_SOLID;
  pen->width = std::clamp(width, 1, kCoordinateLimit);
  pen->color = color;
  return static_cast<HPEN>(AddObject(pen));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto brush = NewBrush();
  brush->color = color;
  return static_cast<HBRUSH>(AddObject(brush));
}

// Copies the bitmap's pixels into the brush's own tile, so the brush keeps the pattern whatever
// later happens to the bitmap. Null for a handle that names no bitmap, or when the tile's memory
// cannot be had.
HBRUSH CreatePatternBrush(HBITMAP bmp) {
  const auto b = Find<BitmapObject>(bmp);
  if (!b) return nullptr;
  const ColorCoder coder(b->pixels);
  BrushPattern p;
  p.width = b->pixels.width;
  p.height = b->pixels.height;
  p.mono = b->pixels.bitsPerPixel == 1;
  // The product is taken in size_t so a large width times height does not overflow int.
  const std::size_t pixels = static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height);
  // A failed resize returns null with ERROR_NOT_ENOUGH_MEMORY as the last error, instead of
  // throwing.
  if (!FailedWithoutMemory(false, [&] { p.colors.resize(pixels); return true; })) return nullptr;
  for (int y = 0; y < p.height; ++y) {
    // Tile rows are packed top to bottom, `width` pixels apart. Source row y is at bits + y *
    // pitch, which walks backwards through memory for a bottom-up bitmap with its negative pitch.
    Pixel* row = p.colors.data() + static_cast<std::ptrdiff_t>(y) * p.width;
    coder.ops().read(b->pixels.bits + static_cast<std::ptrdiff_t>(y) * b->pixels.pitch, 0, p.width, row);
    // Monochrome tiles keep the raw values 0 and 1; other depths are turned into colours in place.
    if (!p.mono) coder.decodeRow(row, p.width);
  }
  auto brush = NewBrush();
  brush->pattern = std::move(p);
  return static_cast<HBRUSH>(AddObject(brush));
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  auto region = std::make_shared<RegionObject>();
  region->rect = Rect::Normalized(left, top, right, bottom);
  return static_cast<HRGN>(AddObject(region));
}

HRGN CreatePolygonRgn(const POINT* points, int count, int mode) {
  // Null for a missing point array, a negative count or a fill mode other than ALTERNATE or
  // WINDING.
  if (!points || count < 0 || (mode != ALTERNATE && mode != WINDING)) return nullptr;
  auto region = std::make_shared<RegionObject>();
  region->winding = mode == WINDING;
  for (int i = 0; i < count; ++i) region->polygon.push_back(CoordOf(points[i]));
  if (count < 3) region->polygon.clear();  // covers nothing: an empty rectangle
  // The bounds start inverted, so the first span sets all four sides and no span at all leaves
  // them empty.
  Rect bounds{kCoordinateLimit, kCoordinateLimit, -kCoordinateLimit, -kCoordinateLimit};
  const Rect rows{-kCoordinateLimit, -kCoordinateLimit, kCoordinateLimit, kCoordinateLimit};
  ForEachPolygonSpan(region->polygon, region->winding, rows, [&](int y, int x0, int x1) {
    // A span covers columns x0 up to, but not including, x1 on row y, so the bottom edge is y + 1.
    // Example: the single span y=5, x0=2, x1=7 gives bounds {2,5,7,6}.
    bounds = {std::min(bounds.left, x0), std::min(bounds.top, y), std::max(bounds.right, x1), std::max(bounds.bottom, y + 1)};
  });
  region->rect = bounds.empty() ? Rect{} : bounds;
  // A polygon that covers no pixel is kept as an empty rectangle, so rectangular() holds and
  // contains() fails at its bounds check.
  if (region->rect.empty()) region->polygon.clear();
  return static_cast<HRGN>(AddObject(region));
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  const auto region = Find<RegionObject>(rgn);
  // FALSE also for a handle that is not a region.
  return region && region->contains(x, y) ? TRUE : FALSE;
}

int GetRgnBox(HRGN rgn, RECT* box) {
  const auto region = Find<RegionObject>(rgn);
  if (!region || !box) return RGN_ERROR;
  const Rect& r = region->rect;
  *box = {r.left, r.top, r.right, r.bottom};
  // The box is written even for an empty region; polygon regions report COMPLEXREGION.
  if (r.empty()) return NULLREGION;
  return region->rectangular() ? SIMPLEREGION : COMPLEXREGION;
}

// The context keeps a copy: the region may be deleted afterwards.
int SelectClipRgn(HDC hdc, HRGN rgn) {
  // A null region removes the clip and reports SIMPLEREGION. Polygon regions are refused with
  // RGN_ERROR, leaving the clip as it was. The region's rectangle is stored as is, and the result
  // type comes from ClipOf rather than from that rectangle.
  const auto dc = FindDc(hdc);
  if (!dc) return RGN_ERROR;
  if (!rgn) {
    dc->state.clip.reset();
    return SIMPLEREGION;
  }
  const auto region = Find<RegionObject>(rgn);
  if (!region || !region->rectangular()) return RGN_ERROR;
  dc->state.clip = region->rect;
  return RegionType(ClipOf(*dc));
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  const auto dc = FindDc(hdc);
  if (!dc) return RGN_ERROR;
  // The logical rectangle is mapped to device units and intersected with the current clip.
  // Repeated calls therefore only narrow it, down to NULLREGION once the intersection is empty.
  dc->state.clip = ClipOf(*dc).intersected(Mapping(dc->state).rect(left, top, right, bottom));
  return RegionType(*dc->state.clip);
}

int GetObjectA(HGDIOBJ obj, int size, LPVOID out) {
  const auto object = FindObject(obj);
  // 0 for an unknown handle and, through the default case, for pens, brushes, regions and device
  // contexts.
  if (!object) return 0;
  switch (object->kind) {
    case Kind::Bitmap: return GetBitmapObject(static_cast<const BitmapObject&>(*object), size, out);
    case Kind::Font: {
      const auto& f = static_cast<const FontObject&>(*object);
      // A null `out` asks for the size needed; a shorter buffer gets 0.
      if (!out) return static_cast<int>(sizeof f.font);
      if (size < static_cast<int>(sizeof f.font)) return 0;
      std::memcpy(out, &f.font, sizeof f.font);
      return static_cast<int>(sizeof f.font);
    }
    case Kind::Palette: {
      // A palette reports only its entry count, as a WORD.
      const auto count = static_cast<WORD>(static_cast<const PaletteObject&>(*object).entries.size());
      if (!out) return static_cast<int>(sizeof count);
      if (size < static_cast<int>(sizeof count)) return 0;
      std::memcpy(out, &count, sizeof count);
      return static_cast<int>(sizeof count);
    }
    default: return 0;
  }
}
