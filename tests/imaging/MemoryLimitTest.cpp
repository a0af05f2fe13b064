// Memory the system cannot give, met under an address-space limit in a child process: the
// drawing layer's bitmap calls answer null with ERROR_NOT_ENOUGH_MEMORY, DrawIconEx FALSE with
// it, and the image units raise the class library's own exceptions, never a std::bad_alloc that
// ends the program.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "AniFiles.h"
#include "BitmapArt.h"
#include "imaging/Clipicon.h"
#include "imaging/QmUtils.h"
#include "platform/user/IconFile.h"
#include "platform/vcl/Icon.h"
#include "platform/win32/Kernel32.h"
#include "tests/support/AddressSpace.h"

namespace {

constexpr int kHugeSide = 16384;  // a 32-bit bitmap of this side takes 1 GiB, the layer's largest

// Whether a drawing-layer call that had to fail for memory said so as the platform does.
bool RefusedForMemory(HGDIOBJ made) {
  const DWORD error = GetLastError();
  if (made) DeleteObject(made);
  return made == nullptr && error == ERROR_NOT_ENOUGH_MEMORY;
}

BITMAPINFO HugeDibInfo() {
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), kHugeSide, kHugeSide, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  return info;
}

// Run-length bits of nothing but the end of the bitmap, under a header claiming a huge size: what
// they stand for is decoded into memory of that size.
struct HugeRunLengthDib {
  BITMAPINFO info{};
  RGBQUAD colors[255]{};
  BYTE bits[2] = {0, 1};
  HugeRunLengthDib() {
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kHugeSide, kHugeSide, 1, 8, BI_RLE8, sizeof bits, 0, 0, 0, 0};
  }
};

// Whether the call raised EOutOfResources.
bool RaisesOutOfResources(const std::function<void()>& call) {
  try {
    call();
  } catch (const EOutOfResources&) {
    return true;
  }
  return false;
}

// A library call that ends with a picture or with one of the library's own exceptions; any other
// exception, a std::bad_alloc above all, goes on and fails the child.
bool EndsWithTheLibrarysAnswer(const std::function<void()>& call) {
  try {
    call();
  } catch (const EOutOfMemory&) {  // EOutOfResources too
  } catch (const EInvalidGraphic&) {
  }
  return true;
}

// A 32-bit icon of the largest size icons have: 4 MiB of file data, more again in each bitmap
// made of it.
std::shared_ptr<TIcon> LargeIcon() {
  return anifiles::IconFrom(iconfiles::File(1, {{iconfiles::Square(user::kMaxIconSide, 'R'), 32}}));
}

// A small icon of 32 bits with alpha, its handle made: it is drawn by blending it through
// buffers of its own.
std::shared_ptr<TIcon> AlphaIcon() {
  std::shared_ptr<TIcon> icon = anifiles::IconFrom(iconfiles::File(1, {{iconfiles::Square(8, 'R'), 32}}));
  icon->GetHandle();
  return icon;
}

// Whether DrawIconEx over that area refused for want of memory, as the platform does.
bool DrawingRefusedForMemory(TBitmap* target, HICON icon, int width, int height, HBRUSH flickerFreeBrush) {
  const BOOL drawn =
      DrawIconEx(target->GetCanvas()->GetHandle(), 0, 0, icon, width, height, 0, flickerFreeBrush, DI_NORMAL);
  return !drawn && GetLastError() == ERROR_NOT_ENOUGH_MEMORY;
}

// An entry point: what it needs is made before the limit; the call it returns runs under it and
// says whether the answer was one the library may give. `heap`: memory may run out first in a
// block of the C++ heap rather than in the drawing layer's pixels.
struct EntryPoint {
  const char* name;
  std::function<std::function<bool()>()> prepare;
  bool heap = false;
};

// The sanitizers' allocators end the process when a large heap block cannot be had, where the
// plain build's throws std::bad_alloc; under them only the pixels run out as the library sees it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kHeapFailureThrows = false;
#else
constexpr bool kHeapFailureThrows = true;
#endif

const std::vector<EntryPoint>& EntryPoints() {
  static const std::vector<EntryPoint> points = {
      {"CreateDIBSection",
       [] {
         return [] {
           const BITMAPINFO info = HugeDibInfo();
           void* bits = nullptr;
           return RefusedForMemory(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0)) && !bits;
         };
       }},
      {"CreateDIBitmap",
       [] {
         return [] {
           const BITMAPINFO info = HugeDibInfo();
           return RefusedForMemory(CreateDIBitmap(nullptr, &info.bmiHeader, 0, nullptr, nullptr, DIB_RGB_COLORS));
         };
       }},
      {"CreateCompatibleBitmap",
       [] { return [] { return RefusedForMemory(CreateCompatibleBitmap(gdi::ScreenDC(), kHugeSide, kHugeSide)); }; }},
      {"CreateBitmap",
       [] { return [] { return RefusedForMemory(CreateBitmap(kHugeSide, kHugeSide, 1, 32, nullptr)); }; }},
      {"SetDIBits of run-length bits",
       [] {
         auto target = std::shared_ptr<TBitmap>(art::Plain(8, 8, clWhite));
         return [target] {
           const HugeRunLengthDib dib;
           const int lines = SetDIBits(target->GetCanvas()->GetHandle(), target->GetHandle(), 0, kHugeSide, dib.bits,
                                       &dib.info, DIB_RGB_COLORS);
           return lines == 0 && GetLastError() == ERROR_NOT_ENOUGH_MEMORY;
         };
       },
       true},
      {"StretchDIBits of run-length bits",
       [] {
         auto target = std::shared_ptr<TBitmap>(art::Plain(8, 8, clWhite));
         return [target] {
           const HugeRunLengthDib dib;
           const int lines = StretchDIBits(target->GetCanvas()->GetHandle(), 0, 0, 8, 8, 0, 0, kHugeSide, kHugeSide,
                                           dib.bits, &dib.info, DIB_RGB_COLORS, SRCCOPY);
           return lines == 0 && GetLastError() == ERROR_NOT_ENOUGH_MEMORY;
         };
       },
       true},
      {"StretchBltTransparent onto a huge area",
       [] {
         auto target = std::shared_ptr<TBitmap>(art::Plain(8, 8, clWhite));
         auto source = std::shared_ptr<TBitmap>(art::Bitmap({"RG", "BR"}));
         return [target, source] {
           return RaisesOutOfResources([&] {
             StretchBltTransparent(target->GetCanvas()->GetHandle(), 0, 0, kHugeSide, kHugeSide,
                                   source->GetCanvas()->GetHandle(), 0, 0, 2, 2, nullptr, clRed);
           });
         };
       }},
      {"DrawBitmapTransparent of a huge bitmap",
       [] {
         auto target = std::shared_ptr<TBitmap>(art::Plain(8, 8, clWhite));
         auto source = std::make_shared<TBitmap>();
         source->SetSize(8192, 8192);  // pages the drawing layer has not touched yet
         return [target, source] {
           return RaisesOutOfResources([&] { DrawBitmapTransparent(target->GetCanvas(), 0, 0, source.get(), clBlue); });
         };
       }},
      {"DrawIconEx with a flicker-free brush onto a huge area",
       [] {
         auto target = std::shared_ptr<TBitmap>(art::Plain(8, 8, clWhite));
         auto icon = AlphaIcon();
         return [target, icon] {
           return DrawingRefusedForMemory(target.get(), icon->GetHandle(), kHugeSide, kHugeSide,
                                          static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
         };
       }},
      {"DrawIconEx of an icon with alpha along a huge row",
       [] {
         auto target = std::shared_ptr<TBitmap>(art::Plain(8, 8, clWhite));
         auto icon = AlphaIcon();
         return [target, icon] {
           return DrawingRefusedForMemory(target.get(), icon->GetHandle(), kHugeSide * kHugeSide, 1, nullptr);
         };
       }},
      {"an icon with alpha stretched along a huge row",
       [] {
         auto target = std::shared_ptr<TBitmap>(art::Plain(8, 8, clWhite));
         auto icon = AlphaIcon();
         return [target, icon] {
           return RaisesOutOfResources(
               [&] { target->GetCanvas()->StretchDraw(Rect(0, 0, kHugeSide * kHugeSide, 1), icon.get()); });
         };
       }},
      {"CreateRealSizeIcon",
       [] {
         auto icon = LargeIcon();
         return [icon] { return EndsWithTheLibrarysAnswer([&] { DestroyIcon(CreateRealSizeIcon(icon.get())); }); };
       },
       true},
      {"TIcon handle",
       [] {
         auto icon = LargeIcon();
         return [icon] { return EndsWithTheLibrarysAnswer([&] { icon->GetHandle(); }); };
       },
       true},
      {"CreateIconFromBitmap",
       [] {
         auto bitmap = std::shared_ptr<TBitmap>(art::Plain(user::kMaxIconSide, user::kMaxIconSide, clRed));
         return [bitmap] {
           return EndsWithTheLibrarysAnswer(
               [&] { std::unique_ptr<TIcon>(CreateIconFromBitmap(bitmap.get(), clBlue)); });
         };
       },
       true},
  };
  return points;
}

// Each entry point runs in a child under a ceiling of what it has mapped plus a few sizes of
// room, so that memory runs out at one allocation or another of it. A std::bad_alloc that
// escapes fails it, as does a wrong answer (status 1).
TEST(MemoryLimit, EveryEntryPointAnswersWithNullOrTheLibrarysException) {
  for (const EntryPoint& point : EntryPoints()) {
    if (point.heap && !kHeapFailureThrows) continue;
    for (const std::uint64_t room : {4u, 12u, 24u, 40u, 64u}) {
      SCOPED_TRACE(testing::Message() << point.name << " with " << room << " MiB of room");
      EXPECT_EXIT(
          {
            const std::function<bool()> call = point.prepare();
            address_space::Limit(address_space::InUse() + (room << 20));
            SetLastError(ERROR_SUCCESS);
            std::exit(call() ? 0 : 1);
          },
          testing::ExitedWithCode(0), "");
    }
  }
}

}  // namespace
