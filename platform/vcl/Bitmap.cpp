// TBitmap: an image in a DIB section of the drawing layer, with its canvas on a memory device
// context, pixel-format changes, and BMP input and output through the BMP codec.
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/gdi/GdiMemory.h"
#include "platform/gdi/PixelFormat.h"
#include "platform/gdi/SelectedBitmap.h"
#include "platform/user/Clipboard.h"
#include "platform/win32/GlobalMemory.h"
#include "platform/vcl/BmpCodec.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImageLimits.h"
#include "platform/vcl/StreamBytes.h"
#include "platform/win32/Resources.h"

namespace {

// Any depth the screen reports other than 16, 24 or 32 falls back to 32, so pfDevice never turns
// into a paletted format.
int DesktopBitCount() {
  const int bits = GetDeviceCaps(gdi::ScreenDC(), BITSPIXEL);
  return bits == 16 || bits == 24 || bits == 32 ? bits : 32;
}

// Both pf15bit and pf16bit store 16-bit pixels and differ only in their masks; pfDevice breaks out
// of the switch and takes the desktop depth.
int BitCountOf(TPixelFormat format) {
  switch (format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pf24bit: return 24;
    case pf32bit: return 32;
    case pfDevice: break;
  }
  return DesktopBitCount();
}

// 16-bit pixels of 5-5-5 are the 15-bit format.
TPixelFormat FormatOfBitCount(int bits, bool rgb555) {
  // Every count not listed, 32 included, becomes pf32bit, so an unchecked count would come out as
  // 32-bit; ReadLayout accepts only the six listed depths.
  switch (bits) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 16: return rgb555 ? pf15bit : pf16bit;
    case 24: return pf24bit;
    default: return pf32bit;
  }
}

TPixelFormat FormatOf(const gdi::PixelBuffer& pixels) { return FormatOfBitCount(pixels.bitsPerPixel, pixels.rgb555); }

// COLORREF keeps red in its low byte while RGBQUAD stores blue first, so these two swap the
// channel order; Quad leaves the reserved byte zero.
RGBQUAD Quad(COLORREF c) { return RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0}; }
COLORREF Rgb(const RGBQUAD& q) { return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue); }

// Black and white; the sixteen standard colours; those sixteen, a 6 x 6 x 6 cube and a grey ramp.
std::vector<RGBQUAD> StandardColors(int bits) {
  static constexpr std::array<COLORREF, 16> kSixteen = {
      0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
      0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
  std::vector<RGBQUAD> colors;
  // One bit gets exactly black then white, which is the table GetMonochrome tests for.
  if (bits == 1) return {Quad(0x000000), Quad(0xFFFFFF)};
  for (COLORREF c : kSixteen) colors.push_back(Quad(c));
  if (bits == 4) return colors;
  // Each channel steps by 51, so indices 0 to 5 give 0 to 255; 16 + 216 = 232 entries leave 24 for
  // the grey ramp.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        colors.push_back(RGBQUAD{static_cast<BYTE>(b * 51), static_cast<BYTE>(g * 51), static_cast<BYTE>(r * 51), 0});
  // The ramp runs until the table holds 256 entries, so i goes from 0 to 23 and the levels are 8,
  // 18, and so on up to 238.
  for (int i = 0; colors.size() < 256; ++i) {
    const auto level = static_cast<BYTE>(8 + i * 10);
    colors.push_back(RGBQUAD{level, level, level, 0});
  }
  return colors;
}

// A memory device context holding one bitmap for the length of an operation; no context is
// out of resources.
class SelectedDC : public gdi::SelectedBitmap {
 public:
  // The constructor throws through OutOfResources, so every user can call get() without checking
  // it.
  explicit SelectedDC(HBITMAP bitmap) : gdi::SelectedBitmap(bitmap) {
    if (!get()) OutOfResources();
  }
};

// Looks up the pixel buffer on each call and steps pitch bytes per row; the row is not
// range-checked here, and GetScanLine does that check.
std::byte* RowOf(HBITMAP bitmap, int row) {
  const gdi::PixelBuffer pixels = gdi::PixelsOf(bitmap);
  return pixels.bits + static_cast<std::ptrdiff_t>(row) * pixels.pitch;
}

// Copies the rows of one bitmap into another of the same size and depth as they are, so that
// palette indices stay exact; false (nothing copied) when the layouts differ.
bool CopyRows(HBITMAP from, HBITMAP to) {
  // A missing handle on either side counts as a layout mismatch, so callers take their fallback
  // path.
  if (!from || !to) return false;
  const gdi::PixelBuffer source = gdi::PixelsOf(from);
  const gdi::PixelBuffer target = gdi::PixelsOf(to);
  if (source.width != target.width || source.height != target.height || FormatOf(source) != FormatOf(target))
    return false;
  // Only the UsedRowBytes count of each row is copied, and each side is stepped by its own pitch,
  // so the two pitches may differ without harm.
  const auto bytes = static_cast<std::size_t>(vcl::UsedRowBytes(source.width, source.bitsPerPixel));
  for (int y = 0; y < source.height; ++y)
    std::memcpy(target.bits + static_cast<std::ptrdiff_t>(y) * target.pitch,
                source.bits + static_cast<std::ptrdiff_t>(y) * source.pitch, bytes);
  return true;
}

std::span<const std::byte> BytesOf(TCustomMemoryStream& stream) {
  return {static_cast<const std::byte*>(stream.GetMemory()), static_cast<std::size_t>(stream.GetSize())};
}

}  // namespace

// The canvas of a bitmap: a memory device context made when first drawn on, holding the
// bitmap's current image; freed whenever the image is replaced.
class TBitmapCanvas : public TCanvas {
 public:
  // Holds a plain pointer to its owner; the TBitmap destructor resets the canvas before anything
  // else so this pointer is never used after the owner is gone.
  explicit TBitmapCanvas(TBitmap* Bitmap) : FBitmap(Bitmap) {}
  ~TBitmapCanvas() override { FreeContext(); }

  // Detaching the canvas first lets it deselect its pen, brush and font. The original bitmap is
  // then put back so the image is no longer selected into this context once it is replaced or
  // shared.
  void FreeContext() {
    if (!FDC) return;
    SetHandle(nullptr);
    SelectObject(FDC.get(), FOldBitmap);
    FOldBitmap = nullptr;
    FDC.reset();
  }

 protected:
  // Runs through RequiredState when drawing needs a context. FBitmap->GetHandle makes the image
  // private first, so drawing never changes an image that another TBitmap shares. An empty image
  // leaves the context's default bitmap selected.
  void CreateHandle() override {
    vcl::MemoryDC dc(CreateCompatibleDC(nullptr));
    if (!dc) OutOfResources();
    if (HBITMAP bitmap = FBitmap->GetHandle()) FOldBitmap = SelectObject(dc.get(), bitmap);
    FDC = std::move(dc);
    SetHandle(FDC.get());
  }

 private:
  TBitmap* FBitmap;
  vcl::MemoryDC FDC;
  // The bitmap the fresh context held before the image was selected, restored by FreeContext; it
  // stays null when nothing was selected.
  HGDIOBJ FOldBitmap = nullptr;
};

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
  FCanvas.reset();  // lets go of the image before the image goes
}

// Colors is taken by value. At 8 bits or fewer an empty table becomes the standard one, and any
// table is padded with black or cut to exactly 2^bits entries, so 20 colours for pf4bit become 16.
// Above 8 bits the colours are dropped.
TBitmap::TBitmapImage TBitmap::NewImage(int AWidth, int AHeight, TPixelFormat Format, std::vector<RGBQUAD> Colors) {
  TBitmapImage image;
  image.PixelFormat = Format;
  const int bits = BitCountOf(image.PixelFormat);
  if (bits <= 8) {
    if (Colors.empty()) Colors = StandardColors(bits);
    Colors.resize(std::size_t{1} << bits, RGBQUAD{0, 0, 0, 0});
    image.Colors = std::move(Colors);
  }
  if (AWidth <= 0 || AHeight <= 0) {
    // An empty image keeps the size it was given, so width and height can be set one by one.
    image.Width = std::max(AWidth, 0);
    image.Height = std::max(AHeight, 0);
    return image;
  }
  // An image too large for the limits throws before any memory is reserved.
  if (!vcl::ImageSizeFits(AWidth, AHeight, bits)) OutOfResources();

  // The colour table, or for 16 bits the masks of 5-6-5 or 5-5-5, follows the header.
  std::vector<std::byte> info(sizeof(BITMAPINFOHEADER) + std::max<std::size_t>(image.Colors.size(), 3) * 4);
  // The buffer always has room for at least three 4-byte entries, so the 16-bit masks fit even
  // though such an image has no colour table.
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = AWidth;
  header.biHeight = AHeight;
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(bits);
  // A 16-bit section uses BI_BITFIELDS so that the masks written after the header choose between
  // 5-6-5 and 5-5-5.
  header.biCompression = bits == 16 ? BI_BITFIELDS : BI_RGB;
  header.biClrUsed = static_cast<DWORD>(image.Colors.size());
  std::memcpy(info.data(), &header, sizeof header);
  if (bits == 16) {
    const auto& masks = Format == pf15bit ? gdi::kMasks555 : gdi::kMasks565;
    std::memcpy(info.data() + sizeof header, masks.data(), sizeof masks);
  } else if (!image.Colors.empty()) {
    std::memcpy(info.data() + sizeof header, image.Colors.data(), image.Colors.size() * sizeof(RGBQUAD));
  }
  void* bitsPointer = nullptr;
  // The returned pixel pointer is not kept; the pixels are reached later through gdi::PixelsOf on
  // the handle.
  image.Handle.reset(CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS,
                                      &bitsPointer, nullptr, 0));
  if (!image.Handle) OutOfResources();
  image.Width = AWidth;
  image.Height = AHeight;
  return image;
}

// Every replacement of the image passes through here. The canvas context is freed so it never
// holds the old image, and the palette handle is dropped because it was built from the old
// colours.
void TBitmap::SetImage(std::shared_ptr<TBitmapImage> Image) {
  if (FCanvas) FCanvas->FreeContext();
  FPalette.reset();
  FImage = std::move(Image);
  Changed(this);
}

// Images are shared between bitmaps by Assign, so before a write this makes a private image of the
// same size, format and colours. Rows are copied byte for byte when the layouts match; otherwise
// they are drawn through CopyInto.
void TBitmap::OwnImage() {
  if (FImage.use_count() == 1) return;
  TBitmapImage image = NewImage(FImage->Width, FImage->Height, FImage->PixelFormat, FImage->Colors);
  if (!CopyRows(FImage->Handle.get(), image.Handle.get())) CopyInto(image, false);
  // The context still held the shared image; freeing it makes the next drawing operation select
  // the private copy.
  if (FCanvas) FCanvas->FreeContext();
  FImage = std::make_shared<TBitmapImage>(std::move(image));
}

// Copies the current image into Target through the drawing layer, which converts the pixel
// format; with FillWithBrush the area the image does not cover takes the brush colour.
void TBitmap::CopyInto(TBitmapImage& Target, bool FillWithBrush) {
  // An empty target, which has no handle, receives nothing.
  if (!Target.Handle) return;
  // The source image may be selected into the canvas context, and a bitmap can be selected into
  // only one device context at a time.
  if (FCanvas) FCanvas->FreeContext();
  SelectedDC target(Target.Handle.get());
  // The canvas is used here only for its brush; getting it does not create a context.
  TBrush* brush = GetCanvas()->GetBrush();
  if (FillWithBrush && brush->GetStyle() == bsSolid) {
    vcl::GdiBrush fill(CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(brush->GetColor()))));
    const RECT all{0, 0, Target.Width, Target.Height};
    ::FillRect(target.get(), &all, fill.get());
  }
  // An empty source leaves the target blank or filled with the brush.
  if (!FImage->Handle) return;
  SelectedDC source(FImage->Handle.get());
  // Only the overlap is copied. Resizing 10 x 10 to 20 x 5 copies 10 x 5, and with FillWithBrush
  // the remaining columns keep the brush colour.
  BitBlt(target.get(), 0, 0, std::min(Target.Width, FImage->Width), std::min(Target.Height, FImage->Height),
         source.get(), 0, 0, SRCCOPY);
}

void TBitmap::Assign(TPersistent* Source) {
  if (Source == this) return;
  // A null source empties this bitmap; any source that is not a bitmap goes to TGraphic::Assign.
  if (Source == nullptr) return SetImage(TBitmapImage{});
  auto* bitmap = dynamic_cast<TBitmap*>(Source);
  if (bitmap == nullptr) return TGraphic::Assign(Source);
  // Only a bitmap that owns its image alone keeps a device context on it.
  if (bitmap->FCanvas) bitmap->FCanvas->FreeContext();
  FHandleType = bitmap->FHandleType;
  FTransparentColor = bitmap->FTransparentColor;
  // The image is shared, not copied; the first write on either side makes its own copy through
  // OwnImage.
  SetImage(bitmap->FImage);
  SetTransparent(bitmap->GetTransparent());
}

TCanvas* TBitmap::GetCanvas() {
  if (!FCanvas) {
    FCanvas = std::make_unique<TBitmapCanvas>(this);
    // Drawing on the canvas is reported as a change of the bitmap itself.
    FCanvas->OnChange = [this](TObject*) { Changed(this); };
  }
  return FCanvas.get();
}

// The handle belongs to this bitmap alone, so the caller may draw into it, but FImage still owns
// it.
HBITMAP TBitmap::GetHandle() {
  OwnImage();
  return FImage->Handle.get();
}

// Takes ownership of Value. A handle in which gdi::PixelsOf finds no pixel memory throws before
// anything changes, and a null handle empties the bitmap.
void TBitmap::SetHandle(HBITMAP Value) {
  if (Value == FImage->Handle.get()) return;
  TBitmapImage image;
  if (Value) {
    const gdi::PixelBuffer pixels = gdi::PixelsOf(Value);
    if (pixels.bits == nullptr) throw EInvalidGraphic("Bitmap image is not valid");
    image.Handle.reset(Value);
    image.Width = pixels.width;
    image.Height = pixels.height;
    image.PixelFormat = FormatOf(pixels);
    image.Colors.assign(pixels.palette.begin(), pixels.palette.end());
  }
  SetImage(std::move(image));
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
  if (Value == FImage->PixelFormat) return;
  // A paletted image keeps its colours when the new table has room for them.
  const bool keepColors = !FImage->Colors.empty() && FImage->Colors.size() <= (std::size_t{1} << BitCountOf(Value));
  TBitmapImage image = NewImage(FImage->Width, FImage->Height, Value, keepColors ? FImage->Colors : std::vector<RGBQUAD>{});
  CopyInto(image, false);
  SetImage(std::move(image));
}

// The range is checked before OwnImage, so a bad row never triggers a copy. The pointer is into
// this bitmap's private image and stays valid only until the image is replaced; writes through it
// do not call Changed.
void* TBitmap::GetScanLine(int Row) {
  if (!FImage->Handle || Row < 0 || Row >= FImage->Height)
    throw EInvalidGraphicOperation("Scan line index out of range");
  OwnImage();
  return RowOf(FImage->Handle.get(), Row);
}

bool TBitmap::GetMonochrome() const {
  // Only the exact two-entry table of black then white counts, so a 1-bit image with other colours
  // is not monochrome.
  return FImage->PixelFormat == pf1bit && FImage->Colors.size() == 2 && Rgb(FImage->Colors[0]) == 0 &&
         Rgb(FImage->Colors[1]) == 0xFFFFFF;
}

void TBitmap::SetMonochrome(bool Value) {
  if (Value == GetMonochrome()) return;
  // Getting the canvas here also guarantees that FCanvas exists for the FreeContext below.
  TCanvas* canvas = GetCanvas();
  const auto text = static_cast<COLORREF>(ColorToRGB(canvas->GetFont()->GetColor()));
  const auto back = static_cast<COLORREF>(ColorToRGB(canvas->GetBrush()->GetColor()));
  // Leaving monochrome gives an image at desktop depth without a colour table.
  TBitmapImage image = NewImage(FImage->Width, FImage->Height, Value ? pf1bit : pfDevice,
                                Value ? StandardColors(1) : std::vector<RGBQUAD>{});
  if (image.Handle && FImage->Handle) {
    FCanvas->FreeContext();
    SelectedDC target(image.Handle.get()), source(FImage->Handle.get());
    SetBkColor(source.get(), back);  // the colour that becomes white
    SetTextColor(target.get(), text);  // what black and white become
    SetBkColor(target.get(), back);
    BitBlt(target.get(), 0, 0, FImage->Width, FImage->Height, source.get(), 0, 0, SRCCOPY);
  }
  SetImage(std::move(image));
}

void TBitmap::SetHandleType(TBitmapHandleType Value) {
  if (Value == FHandleType) return;
  // Asking for a device bitmap only moves the pixels to desktop depth, and a monochrome image is
  // left as it is; the image remains one NewImage created.
  if (Value == bmDDB && !GetMonochrome()) SetPixelFormat(pfDevice);
  FHandleType = Value;
}

TColor TBitmap::GetTransparentColor() {
  if (FTransparentColor != clDefault) return FTransparentColor;
  // Without a colour set explicitly, the automatic choice is white for empty or monochrome images;
  // otherwise it is the bottom-left pixel, read through the canvas, which makes the image private.
  const TColor automatic = GetMonochrome() || GetEmpty() ? clWhite : GetCanvas()->GetPixels(0, FImage->Height - 1);
  return automatic | 0x02000000;
}

void TBitmap::SetTransparentColor(TColor Value) {
  if (Value == FTransparentColor) return;
  FTransparentColor = Value;
  Changed(this);
}

void TBitmap::SetSize(int AWidth, int AHeight) {
  if (AWidth == FImage->Width && AHeight == FImage->Height) return;
  // Either dimension changing makes a new image in the same format and colours; the old pixels are
  // kept from the top-left corner and the rest is filled with the brush.
  TBitmapImage image = NewImage(AWidth, AHeight, FImage->PixelFormat, FImage->Colors);
  CopyInto(image, true);
  SetImage(std::move(image));
}

HPALETTE TBitmap::GetPalette() {
  if (FImage->Colors.empty()) return nullptr;
  // The palette handle is built only when first asked for and is kept until SetImage drops it; an
  // image without a colour table has none.
  if (!FPalette) FPalette = vcl::NewPalette(FImage->Colors);
  return FPalette.get();
}

void TBitmap::SetPalette(HPALETTE Value) {
  // Images without a colour table ignore the palette, and so does a null handle.
  if (Value == nullptr || FImage->Colors.empty()) return;
  std::array<PALETTEENTRY, 256> entries{};
  // GetPaletteEntries returns 0 on failure, which leaves every colour unchanged.
  const UINT count = std::min<UINT>(GetPaletteEntries(Value, 0, 256, entries.data()), 256);
  std::vector<RGBQUAD> colors = FImage->Colors;
  // Only the first count entries are replaced, and never beyond the table's size.
  for (UINT i = 0; i < count && i < colors.size(); ++i)
    colors[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
  TBitmapImage image = NewImage(FImage->Width, FImage->Height, FImage->PixelFormat, std::move(colors));
  // Copying the rows byte for byte keeps every palette index, so the pixels take on the new
  // colours rather than being remapped.
  CopyRows(FImage->Handle.get(), image.Handle.get());
  SetImage(std::move(image));
}

// ReadLayout throws EInvalidGraphic on bad data. The new image is built and filled before
// SetImage, so a failure leaves the current image untouched.
void TBitmap::ReadDIB(std::span<const std::byte> Dib, std::size_t BitsOffset) {
  const vcl::bmp::DibLayout layout = vcl::bmp::ReadLayout(Dib, BitsOffset);
  TBitmapImage image =
      NewImage(layout.width, layout.height, FormatOfBitCount(layout.bitCount, layout.keeps555()), layout.colors);
  vcl::bmp::DecodePixels(layout, [&image](int row) { return RowOf(image.Handle.get(), row); });
  SetImage(std::move(image));
}

void TBitmap::LoadFromStream(TStream* Stream) {
  const std::vector<std::byte> data = vcl::ReadToEnd(Stream);
  // An empty stream empties the bitmap instead of failing.
  if (data.empty()) return SetImage(TBitmapImage{});
  BITMAPFILEHEADER file{};
  // Data shorter than the file header leaves the header zeroed, so the signature check below
  // rejects it.
  if (data.size() >= sizeof file) std::memcpy(&file, data.data(), sizeof file);
  // This is the same signature WriteBmp writes. bfOffBits counts from the start of the file, so it
  // is passed relative to the info header: 54 becomes 40.
  if (file.bfType != 0x4D42 || file.bfOffBits <= sizeof file) throw EInvalidGraphic("Bitmap image is not valid");
  ReadDIB(std::span<const std::byte>(data).subspan(sizeof file), file.bfOffBits - sizeof file);
}

void TBitmap::SaveToStream(TStream* Stream) {
  // An empty image writes nothing, not even a header.
  if (!FImage->Handle) return;
  // The rows are found once, not looked up again for each row.
  const gdi::PixelBuffer pixels = gdi::PixelsOf(FImage->Handle.get());
  vcl::bmp::WriteBmp(Stream, {.width = FImage->Width,
                              .height = FImage->Height,
                              .bitCount = pixels.bitsPerPixel,
                              .rgb555 = pixels.rgb555,
                              .colors = FImage->Colors,
                              .row = [&pixels](int row) -> const std::byte* {
                                return pixels.bits + static_cast<std::ptrdiff_t>(row) * pixels.pitch;
                              }});
}

void TBitmap::LoadFromResourceName(HINSTANCE Instance, const AnsiString& ResName) {
  // Resource bitmaps have no file header; an offset of 0 tells ReadLayout that the pixels follow
  // the header and colour table.
  TResourceStream stream(Instance, ResName, RT_BITMAP);
  ReadDIB(BytesOf(stream), 0);
}

void TBitmap::LoadFromResourceID(HINSTANCE Instance, int ResID) {
  TResourceStream stream(Instance, ResID, RT_BITMAP);
  ReadDIB(BytesOf(stream), 0);
}

std::unique_ptr<TGraphic> TBitmap::NewGraphic() const { return std::make_unique<TBitmap>(); }

void TBitmap::SaveToClipboardFormat(WORD& AFormat, HANDLE& AData, HPALETTE& APalette) {
  TBitmap copy;
  // The copy shares this image and then takes a private one, whose handle is released to the
  // caller; this bitmap keeps its own image. The caller owns both AData and APalette.
  copy.Assign(this);
  copy.OwnImage();  // its handle goes to the clipboard
  AFormat = CF_BITMAP;
  AData = copy.FImage->Handle.release();
  APalette = FImage->Colors.empty() ? nullptr : vcl::NewPalette(FImage->Colors).release();
}

void TBitmap::LoadFromClipboardFormat(WORD AFormat, HANDLE AData, HPALETTE APalette) {
  // Only a bitmap handle or a packed device-independent bitmap is accepted, and only with data.
  if ((AFormat != CF_BITMAP && AFormat != CF_DIB) || !AData) throw EInvalidGraphic("Unsupported clipboard format");
  if (AFormat == CF_DIB) {
    const SIZE_T size = GlobalSize(AData);
    const auto* bytes = static_cast<const std::byte*>(GlobalLock(AData));
    // The catch unlocks the global block before rethrowing, so a damaged DIB never leaves it
    // locked.
    try {
      ReadDIB({bytes, size}, 0);
    } catch (...) {
      GlobalUnlock(AData);
      throw;
    }
    GlobalUnlock(AData);
  } else {
    // The clipboard keeps its bitmap: the image is a copy of it.
    const gdi::PixelBuffer px = gdi::PixelsOf(static_cast<HBITMAP>(AData));
    if (!px.bits) throw EInvalidGraphic("Bitmap image is not valid");
    TBitmapImage image = NewImage(px.width, px.height, FormatOf(px),
                                  std::vector<RGBQUAD>(px.palette.begin(), px.palette.end()));
    // When the layouts differ, the clipboard bitmap is drawn into the new image, which converts
    // its format.
    if (!CopyRows(static_cast<HBITMAP>(AData), image.Handle.get())) {
      SelectedDC target(image.Handle.get()), source(static_cast<HBITMAP>(AData));
      BitBlt(target.get(), 0, 0, px.width, px.height, source.get(), 0, 0, SRCCOPY);
    }
    SetImage(std::move(image));
  }
  // The palette is applied after the image is in place, so it replaces the colours of the new
  // image.
  if (APalette) SetPalette(APalette);
}

void TBitmap::Draw(TCanvas* ACanvas, const TRect& Rect) {
  HDC target = ACanvas->GetHandle();
  // The source context is this bitmap's own canvas; creating it makes the image private first.
  HDC source = GetCanvas()->GetHandle();
  const bool stretched = Rect.Width() != FImage->Width || Rect.Height() != FImage->Height;
  // Stretching drops or repeats whole pixels instead of mixing them.
  const int previousMode = stretched ? SetStretchBltMode(target, COLORONCOLOR) : 0;
  // The raster operation comes from the target canvas's copy mode, not from this bitmap.
  StretchBlt(target, Rect.left, Rect.top, Rect.Width(), Rect.Height(), source, 0, 0, FImage->Width, FImage->Height,
             ACanvas->GetCopyMode());
  // The previous mode is restored only when it was changed.
  if (stretched) SetStretchBltMode(target, previousMode);
}
