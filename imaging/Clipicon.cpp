// Real-size icons. An icon's file data is read here a second time, for the image the display
// suits best, so every offset and size of it is checked again.
#include "imaging/Clipicon.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "imaging/QmUtils.h"
#include "platform/user/IconFile.h"
#include "platform/user/Icons.h"
#include "platform/user/WinUser.h"
#include "platform/win32/Kernel32.h"

namespace {

[[noreturn]] void InvalidIcon() { throw EInvalidGraphic(ResStr("Icon image is not valid")); }

// The screen's device context for the length of one step.
class ScreenContext {
 public:
  ScreenContext() : dc_(GetDC(nullptr)) {
    if (dc_ == nullptr) OutOfResources();
  }
  ~ScreenContext() { ReleaseDC(nullptr, dc_); }
  ScreenContext(const ScreenContext&) = delete;
  ScreenContext& operator=(const ScreenContext&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

struct IconDirHeader {
  WORD Reserved;
  WORD Type;
  WORD Count;
};
static_assert(sizeof(IconDirHeader) == 6);

struct IconDirEntry {
  BYTE Width;
  BYTE Height;
  WORD Colors;  // the colour count byte and the reserved byte, as one 16-bit value
  WORD Planes;
  WORD BitCount;
  DWORD BytesInRes;
  DWORD ImageOffset;
};
static_assert(sizeof(IconDirEntry) == 16);

// The directory that follows the header in `Data`, every entry's image within the data.
std::vector<IconDirEntry> ReadIconDirectory(std::span<const std::byte> Data, WORD Count) {
  const std::size_t bytes = std::size_t{Count} * sizeof(IconDirEntry);
  if (Count == 0 || Data.size() < sizeof(IconDirHeader) + bytes) InvalidIcon();
  std::vector<IconDirEntry> entries(Count);
  std::memcpy(entries.data(), Data.data() + sizeof(IconDirHeader), bytes);
  for (const IconDirEntry& entry : entries)
    if (entry.ImageOffset > Data.size() || entry.BytesInRes > Data.size() - entry.ImageOffset) InvalidIcon();
  return entries;
}

// An image's bytes: what its entry counts, or more up to where the next image starts (or the
// data ends), as some writers count an image without its AND rows.
std::span<const std::byte> ImageBytes(std::span<const std::byte> Data, const std::vector<IconDirEntry>& Entries,
                                      const IconDirEntry& Entry) {
  std::size_t end = Data.size();
  for (const IconDirEntry& other : Entries)
    if (other.ImageOffset > Entry.ImageOffset) end = std::min<std::size_t>(end, other.ImageOffset);
  return Data.subspan(Entry.ImageOffset, std::max<std::size_t>(Entry.BytesInRes, end - Entry.ImageOffset));
}

// The display's colour count as icon directories count colours: 16 bits and more give 0, as
// images of 256 colours and more have 0 in their colour byte.
WORD DisplayColorCount() {
  ScreenContext dc;
  switch (GetDeviceCaps(dc.get(), PLANES) * GetDeviceCaps(dc.get(), BITSPIXEL)) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    case 15: return 32768;
    default: return 0;
  }
}

// An exact match of the display's count; else the first entry of no more colours than the
// display shows, replaced by any later one of more colours than that first one. Images whose
// header describes none the icon layer reads, compressed ones above all (they count 0 colours),
// take no part; an image cut short takes part and is refused when chosen, as for the icon itself.
std::size_t BestImage(std::span<const std::byte> Data, const std::vector<IconDirEntry>& Entries, WORD DisplayColors) {
  int candidate = -1;
  WORD remembered = 0;
  for (std::size_t i = 0; i < Entries.size(); ++i) {
    if (!user::IconImageLayoutOf(ImageBytes(Data, Entries, Entries[i]))) continue;
    const WORD colors = Entries[i].Colors;
    if (colors == DisplayColors) return i;
    if (candidate < 0) {
      if (colors <= DisplayColors) {
        candidate = static_cast<int>(i);
        remembered = colors;
      }
    } else if (colors > remembered) {
      candidate = static_cast<int>(i);
    }
  }
  return candidate < 0 ? 0 : static_cast<std::size_t>(candidate);
}

// A new bitmap of Size holding Source stretched: monochrome, or compatible with the screen.
vcl::GdiBitmap CopyBitmapAtSize(HBITMAP Source, SIZE Size, bool Monochrome) {
  ScreenContext screen;
  vcl::MemoryDC from(CreateCompatibleDC(screen.get())), to(CreateCompatibleDC(screen.get()));
  BITMAP source{};
  if (!from || !to || GetObjectA(Source, sizeof source, &source) == 0) OutOfResources();
  vcl::GdiBitmap result(Monochrome ? CreateBitmap(Size.cx, Size.cy, 1, 1, nullptr)
                                   : CreateCompatibleBitmap(screen.get(), Size.cx, Size.cy));
  // A mask that cannot be made is reported like a colour bitmap: an icon needs both.
  if (!result) OutOfResources();
  HGDIOBJ oldFrom = SelectObject(from.get(), Source);
  HGDIOBJ oldTo = SelectObject(to.get(), result.get());
  StretchBlt(to.get(), 0, 0, Size.cx, Size.cy, from.get(), 0, 0, source.bmWidth, source.bmHeight, SRCCOPY);
  SelectObject(from.get(), oldFrom);
  SelectObject(to.get(), oldTo);
  return result;
}

// A device-dependent bitmap of rows described by Info, copied at its own size.
vcl::GdiBitmap DeviceBitmap(const BITMAPINFO* Info, const BYTE* Rows, bool Monochrome) {
  vcl::GdiBitmap temporary;
  {
    ScreenContext screen;
    temporary.reset(CreateDIBitmap(screen.get(), &Info->bmiHeader, CBM_INIT, Rows, Info, DIB_RGB_COLORS));
  }
  if (!temporary) OutOfResources();
  BITMAP bm{};
  GetObjectA(temporary.get(), sizeof bm, &bm);
  return CopyBitmapAtSize(temporary.get(), SIZE{bm.bmWidth, bm.bmHeight}, Monochrome);
}

struct IconBitmaps {
  vcl::GdiBitmap Color;
  vcl::GdiBitmap Mask;
};

// Rows of 32 bits as a bitmap of 32 bits on any display, so that their alpha is drawn.
vcl::GdiBitmap AlphaBitmap(const BITMAPINFO* Info, const BYTE* Rows) {
  const BITMAPINFOHEADER& header = Info->bmiHeader;
  vcl::GdiBitmap result(CreateBitmap(header.biWidth, header.biHeight, 1, 32, nullptr));
  ScreenContext screen;
  const auto rows = static_cast<UINT>(header.biHeight);
  if (!result || SetDIBits(screen.get(), result.get(), 0, rows, Rows, Info, DIB_RGB_COLORS) == 0) OutOfResources();
  return result;
}

// One image of icon file data (info header, colour table, colour rows, mask rows) as a colour
// bitmap compatible with the screen (of 32 bits for a 32-bit image) and a monochrome mask. The
// images read are those the icon layer reads, laid out as it reads them.
IconBitmaps ImageToIconBitmaps(std::span<const std::byte> Image) {
  const auto image = user::ReadIconImage(Image);
  if (!image) InvalidIcon();
  const user::IconImageLayout& layout = image->layout;
  BITMAPINFOHEADER header = layout.header;
  header.biSize = sizeof header;
  header.biHeight = layout.height;  // the stored height counts both halves
  header.biSizeImage = static_cast<DWORD>(layout.xorStride * layout.height);
  header.biClrUsed = static_cast<DWORD>(layout.colors);
  // A mask left out reads as clear.
  std::vector<BYTE> clearMask;
  const BYTE* maskRows = image->andRows;
  if (maskRows == nullptr) {
    clearMask.assign(layout.andStride * layout.height, 0);
    maskRows = clearMask.data();
  }

  std::vector<std::byte> info(sizeof header + 4 * std::max<std::size_t>(layout.colors, 2));
  std::memcpy(info.data(), &header, sizeof header);
  std::memcpy(info.data() + sizeof header, image->colorTable, 4 * layout.colors);
  IconBitmaps result;
  const auto* colorInfo = reinterpret_cast<const BITMAPINFO*>(info.data());
  result.Color = header.biBitCount == 32 ? AlphaBitmap(colorInfo, image->xorRows)
                                         : DeviceBitmap(colorInfo, image->xorRows, false);

  header.biBitCount = 1;
  header.biSizeImage = static_cast<DWORD>(layout.andStride * layout.height);
  header.biClrUsed = 2;
  header.biClrImportant = 2;
  const RGBQUAD blackAndWhite[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  std::memcpy(info.data(), &header, sizeof header);
  std::memcpy(info.data() + sizeof header, blackAndWhite, sizeof blackAndWhite);
  result.Mask = DeviceBitmap(reinterpret_cast<const BITMAPINFO*>(info.data()), maskRows, true);
  return result;
}

// Bytes of a bitmap's bits as GetBitmapBits and CreateIcon lay them out (rows padded to 2 bytes).
std::size_t BitmapBitsSize(const BITMAP& Bitmap) {
  return static_cast<std::size_t>((Bitmap.bmWidth * Bitmap.bmBitsPixel + 15) / 16 * 2) *
         static_cast<std::size_t>(Bitmap.bmHeight) * Bitmap.bmPlanes;
}

// The best image of icon file data; `Data` is all of it, `Count` the images its header counts.
HICON ReadBestIconImage(std::span<const std::byte> Data, WORD Count) {
  const std::vector<IconDirEntry> entries = ReadIconDirectory(Data, Count);
  const IconDirEntry& entry = entries[BestImage(Data, entries, DisplayColorCount())];
  IconBitmaps bitmaps = ImageToIconBitmaps(ImageBytes(Data, entries, entry));

  BITMAP mask{}, color{};
  GetObjectA(bitmaps.Mask.get(), sizeof mask, &mask);
  GetObjectA(bitmaps.Color.get(), sizeof color, &color);
  const std::size_t maskSize = BitmapBitsSize(mask), colorSize = BitmapBitsSize(color);
  std::vector<BYTE> bits(maskSize + colorSize);
  GetBitmapBits(bitmaps.Mask.get(), static_cast<LONG>(maskSize), bits.data());
  GetBitmapBits(bitmaps.Color.get(), static_cast<LONG>(colorSize), bits.data() + maskSize);
  bitmaps = {};
  HICON icon = CreateIcon(GetModuleHandleA(nullptr), mask.bmWidth, mask.bmHeight, static_cast<BYTE>(color.bmPlanes),
                          static_cast<BYTE>(color.bmBitsPixel), bits.data(), bits.data() + maskSize);
  if (icon == nullptr) OutOfResources();
  return icon;
}

// The real-size icon of the icon's file data, as CreateRealSizeIcon answers.
HICON ReadRealSizeIcon(TIcon* Icon) {
  TMemoryStream stream;
  Icon->SaveToStream(&stream);
  stream.SetPosition(0);
  IconDirHeader header{};
  stream.ReadBuffer(&header, sizeof header);
  switch (header.Type) {
    case 0: return LoadIconA(nullptr, IDI_APPLICATION);
    case 1:
      return ReadBestIconImage(
          {static_cast<const std::byte*>(stream.GetMemory()), static_cast<std::size_t>(stream.GetSize())}, header.Count);
    default: return CopyIcon(Icon->GetHandle());
  }
}

}  // namespace

HICON CreateRealSizeIcon(TIcon* Icon) {
  return WithOutOfMemoryError([Icon] { return ReadRealSizeIcon(Icon); });
}

void GetIconSize(HICON Icon, int& Width, int& Height) {
  Width = GetSystemMetrics(SM_CXICON);
  Height = GetSystemMetrics(SM_CYICON);
  ICONINFO info{};
  if (!GetIconInfo(Icon, &info)) return;
  vcl::GdiBitmap color(info.hbmColor), mask(info.hbmMask);
  BITMAP bm{};
  if (color && GetObjectA(color.get(), sizeof bm, &bm)) {
    Width = bm.bmWidth;
    Height = bm.bmHeight;
  } else if (mask && GetObjectA(mask.get(), sizeof bm, &bm)) {
    Width = bm.bmWidth;
    Height = bm.bmHeight / 2;  // a monochrome icon's mask holds both halves
  }
}

void DrawRealSizeIcon(TCanvas* Canvas, TIcon* Icon, int X, int Y) {
  const RealSizeIcon icon(CreateRealSizeIcon(Icon));
  int width = 0, height = 0;
  GetIconSize(icon.get(), width, height);
  const BOOL drawn = WithOutOfMemoryError(
      [&] { return DrawIconEx(Canvas->GetHandle(), X, Y, icon.get(), width, height, 0, nullptr, DI_NORMAL); });
  if (!drawn) OutOfResources();
}
