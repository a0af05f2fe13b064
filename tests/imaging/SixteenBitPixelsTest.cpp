// 16-bit pixels under a header without bit fields are 5-5-5 on every path that reads them: the
// BMP reader, the drawing calls that take device-independent bits, an icon image made an icon
// and drawn at its real size, the clipboard and image lists. The unused top bit never changes
// what a pixel matches.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imaging/Clipicon.h"
#include "platform/user/Clipboard.h"
#include "platform/user/CommCtrl.h"
#include "platform/user/IconFile.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/win32/GlobalMemory.h"
#include "tests/imaging/AniFiles.h"

namespace {

using anifiles::Bytes;
using Colours = std::vector<TColor>;

// Five 16-bit pixels take 10 bytes, so each row of them needs 2 bytes of padding to reach a
// multiple of 4.
constexpr int kWidth = 5;
// Red, green, blue, white, and red with the unused top bit set.
constexpr std::uint16_t kPixels[kWidth] = {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0xFC00};
// The expected colour for each pixel. The fifth is clRed too, because its top bit must be ignored.
const Colours kColours = {clRed, clLime, clBlue, clWhite, clRed};
// The background for the transparency test, a colour none of the five pixels has.
constexpr TColor kTeal = 0x808000;

// One row of those pixels under a 16-bit header without bit fields.
struct PlainDib {
  BITMAPINFO info{};
  std::uint16_t rows[6] = {};  // a row padded to 4 bytes
  PlainDib() {
    // BI_RGB at 16 bits has no masks to read. biSizeImage is the padded 12 bytes, and no colour
    // table follows.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, 1, 1, 16, BI_RGB, sizeof rows, 0, 0, 0, 0};
    // Only the 10 pixel bytes are copied, so the padding keeps the zero from the initializer.
    std::memcpy(rows, kPixels, sizeof kPixels);
  }
  // The header followed by the row, with no file header: the packed form a CF_DIB clipboard block
  // holds and BmpFile wraps.
  Bytes Packed() const {
    Bytes out;
    anifiles::Put(out, info.bmiHeader);
    const auto* p = reinterpret_cast<const std::byte*>(rows);
    out.insert(out.end(), p, p + sizeof rows);
    return out;
  }
};

// Writes the 14-byte file header: 'BM', the file size, a zero reserved field and the pixel offset
// 14 + 40 = 54, which assumes packed holds no colour table. For the 52 packed bytes of a PlainDib
// the size is 66.
Bytes BmpFile(const Bytes& packed) {
  Bytes out{std::byte{'B'}, std::byte{'M'}};
  anifiles::Put<DWORD>(out, static_cast<DWORD>(14 + packed.size()));
  anifiles::Put<DWORD>(out, 0);
  anifiles::Put<DWORD>(out, 14 + sizeof(BITMAPINFOHEADER));
  anifiles::Append(out, packed);
  return out;
}

// The brush is set before SetSize so the new bitmap starts in that colour. The transparency test
// relies on this to show its background.
std::unique_ptr<TBitmap> Canvas(TColor colour = clBlack) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  b->GetCanvas()->GetBrush()->SetColor(colour);
  b->SetSize(kWidth, 1);
  return b;
}

Colours Row(TBitmap& b) {
  Colours out;
  for (int x = 0; x < kWidth; ++x) out.push_back(b.GetCanvas()->GetPixels(x, 0));
  return out;
}

Colours Row(HBITMAP bitmap) {
  HDC dc = CreateCompatibleDC(nullptr);
  // The old object is put back before the context is deleted, so the bitmap is not left selected
  // in a deleted context.
  HGDIOBJ old = SelectObject(dc, bitmap);
  Colours out;
  for (int x = 0; x < kWidth; ++x) out.push_back(static_cast<TColor>(GetPixel(dc, x, 0)));
  SelectObject(dc, old);
  DeleteDC(dc);
  return out;
}

Colours ReadAsBmp(const Bytes& packed) {
  TBitmap b;
  TMemoryStream stream;
  anifiles::Fill(stream, BmpFile(packed));
  b.LoadFromStream(&stream);
  return Row(b);
}

// A section holding the pixels as they are stored.
HBITMAP Section(const PlainDib& dib) {
  void* bits = nullptr;
  // CreateDIBSection does not take initial bits, so they are copied in afterwards. A failed
  // section returns null with nothing copied.
  HBITMAP section = CreateDIBSection(nullptr, &dib.info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (section) std::memcpy(bits, dib.rows, sizeof dib.rows);
  return section;
}

// An icon file of one 16-bit image of the row, all of it opaque.
Bytes IconFile(const PlainDib& dib) {
  Bytes image;
  BITMAPINFOHEADER header = dib.info.bmiHeader;
  // An icon image's header counts both the colour rows and the mask rows in its height, so 1 pixel
  // row becomes 2.
  header.biHeight = 2;  // the colour row and the AND row
  header.biSizeImage = 0;
  anifiles::Put(image, header);
  const auto* p = reinterpret_cast<const std::byte*>(dib.rows);
  image.insert(image.end(), p, p + sizeof dib.rows);
  // Five mask bits pad to a 32-bit row of 4 bytes, and zero bits keep every pixel opaque.
  image.resize(image.size() + 4);  // the AND row: nothing transparent
  Bytes file;
  // The directory header: reserved 0, type 1 for an icon, and one image.
  for (WORD w : {0, 1, 1}) anifiles::Put<WORD>(file, w);
  // The directory entry: width 5, height 1, 0 colours and a reserved byte, then planes, depth and
  // image size. Last comes the image's offset, 6 header bytes plus one 16-byte entry = 22.
  for (std::uint8_t b : {kWidth, 1, 0, 0}) file.push_back(std::byte{b});
  anifiles::Put<WORD>(file, 1);
  anifiles::Put<WORD>(file, 16);
  anifiles::Put<DWORD>(file, static_cast<DWORD>(image.size()));
  anifiles::Put<DWORD>(file, 6 + 16);
  anifiles::Append(file, image);
  return file;
}

TEST(SixteenBitPixels, AHeaderWithoutBitFieldsMeansFiveFiveFiveOnEveryPath) {
  const PlainDib dib;
  struct Path {
    const char* name;
    std::function<Colours()> read;
  };
  const Path paths[] = {
      {"the BMP reader", [&] { return ReadAsBmp(dib.Packed()); }},
      {"StretchDIBits",
       [&] {
         auto b = Canvas();
         StretchDIBits(b->GetCanvas()->GetHandle(), 0, 0, kWidth, 1, 0, 0, kWidth, 1, dib.rows, &dib.info,
                       DIB_RGB_COLORS, SRCCOPY);
         return Row(*b);
       }},
      {"CreateDIBitmap",
       [&] {
         HBITMAP bitmap = CreateDIBitmap(nullptr, &dib.info.bmiHeader, CBM_INIT, dib.rows, &dib.info, DIB_RGB_COLORS);
         const Colours out = Row(bitmap);
         DeleteObject(bitmap);
         return out;
       }},
      {"SetDIBits",
       [&] {
         auto b = Canvas();
         SetDIBits(nullptr, b->GetHandle(), 0, 1, dib.rows, &dib.info, DIB_RGB_COLORS);
         return Row(*b);
       }},
      {"GetDIBits, read by the BMP reader",
       [&] {
         auto b = Canvas();
         // The bitmap is filled from kColours first, so the round trip through GetDIBits and the
         // BMP reader must return those colours.
         for (int x = 0; x < kWidth; ++x) b->GetCanvas()->SetPixels(x, 0, kColours[static_cast<std::size_t>(x)]);
         PlainDib read;
         std::memset(read.rows, 0xEE, sizeof read.rows);
         // The target header is the same plain 16-bit one, so GetDIBits must write 5-5-5. The 0xEE
         // fill shows any pixel it leaves unwritten.
         GetDIBits(nullptr, b->GetHandle(), 0, 1, read.rows, &read.info, DIB_RGB_COLORS);
         return ReadAsBmp(read.Packed());
       }},
      {"a section",
       [&] {
         HBITMAP section = Section(dib);
         const Colours out = Row(section);
         DeleteObject(section);
         return out;
       }},
      {"an icon image made an icon",
       [&] {
         HICON icon = user::CreateIconFromFile(IconFile(dib), 0, 0);
         auto b = Canvas();
         // Zero width and height without DI_DEFAULTSIZE draw the icon at its own size.
         DrawIconEx(b->GetCanvas()->GetHandle(), 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
         DestroyIcon(icon);
         return Row(*b);
       }},
      {"an icon image at its real size",
       [&] {
         const auto icon = anifiles::IconFrom(IconFile(dib));
         auto b = Canvas();
         DrawRealSizeIcon(b->GetCanvas(), icon.get(), 0, 0);
         return Row(*b);
       }},
      {"the clipboard",
       [&] {
         // The clipboard is cleared before and after, so the paste sees only this block and later
         // tests find no data.
         user::ResetClipboardForTest();
         const Bytes packed = dib.Packed();
         HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, packed.size());
         std::memcpy(GlobalLock(block), packed.data(), packed.size());
         GlobalUnlock(block);
         OpenClipboard(nullptr);
         EmptyClipboard();
         // Once SetClipboardData succeeds, the clipboard owns the block, which is why it is never
         // freed here.
         SetClipboardData(CF_DIB, block);
         CloseClipboard();
         TBitmap pasted;
         pasted.Assign(Clipboard());
         user::ResetClipboardForTest();
         return Row(pasted);
       }},
      {"an image list",
       [&] {
         HIMAGELIST list = ImageList_Create(kWidth, 1, ILC_COLOR16, 1, 1);
         HBITMAP section = Section(dib);
         ImageList_Add(list, section, nullptr);
         // The list keeps its own copy of the image, so the section can be deleted right after
         // ImageList_Add.
         DeleteObject(section);
         auto b = Canvas();
         ImageList_Draw(list, 0, b->GetCanvas()->GetHandle(), 0, 0, ILD_NORMAL);
         ImageList_Destroy(list);
         return Row(*b);
       }},
  };
  // Every path must give the same five colours, and the name tells which path failed.
  for (const Path& path : paths) EXPECT_EQ(path.read(), kColours) << path.name;
}

// Red picked as the transparent colour takes the pixel whose top bit is set too.
TEST(SixteenBitPixels, TheTopBitTakesNoPartInATransparentColour) {
  const PlainDib dib;
  HIMAGELIST list = ImageList_Create(kWidth, 1, ILC_COLOR16 | ILC_MASK, 1, 1);
  HBITMAP section = Section(dib);
  // Red is the mask colour, and 0 is the new image's index.
  EXPECT_EQ(ImageList_AddMasked(list, section, RGB(255, 0, 0)), 0);
  DeleteObject(section);
  auto b = Canvas(kTeal);
  ImageList_Draw(list, 0, b->GetCanvas()->GetHandle(), 0, 0, ILD_TRANSPARENT);
  ImageList_Destroy(list);
  // Both red pixels, with and without the top bit, show the teal background, while the others are
  // drawn.
  EXPECT_EQ(Row(*b), (Colours{kTeal, clLime, clBlue, clWhite, kTeal}));
}

}  // namespace
