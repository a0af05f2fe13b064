// Image lists: each image a colour bitmap and a monochrome mask of the list's size. Pixels under
// the mask are kept black, so a transparent draw is the mask ANDed on, then the image ORed.
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/gdi/GdiMemory.h"
#include "platform/gdi/SelectedBitmap.h"
#include "platform/user/CommCtrl.h"
#include "platform/user/HandleTable.h"
#include "platform/user/Icons.h"

namespace {

// Owned by the list: the destructor, ImageList_Remove and ImageList_ReplaceIcon delete both
// bitmaps. When the list is masked, the colour bitmap is black wherever the mask bit is 1.
struct Entry {
  HBITMAP color = nullptr;
  HBITMAP mask = nullptr;
};

// cx and cy hold for every image, and bits is the depth of each colour bitmap. background is used
// only by ImageList_Draw on a masked list; CLR_NONE there means draw transparent.
struct ImageList {
  int cx = 0, cy = 0;
  int bits = 32;
  bool masked = false;
  COLORREF background = CLR_NONE;
  std::vector<Entry> images;
  ~ImageList() {
    for (const Entry& e : images) {
      DeleteObject(e.color);
      DeleteObject(e.mask);
    }
  }
};

// Never destroyed: lists may be freed during static destruction, the drawing layer's table too.
user::detail::HandleTable<ImageList>& TheLists() {
  static auto* lists = new user::detail::HandleTable<ImageList>(0x7F0000);
  return *lists;
}

std::shared_ptr<ImageList> Find(HIMAGELIST handle) { return TheLists().Find(handle); }

using Selected = gdi::SelectedBitmap;

// A top-down DIB section of the list's size and depth with no colour table. Its pixels are left
// for the caller to fill by blitting.
HBITMAP NewColor(const ImageList& list) {
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), list.cx, -list.cy, 1, static_cast<WORD>(list.bits), BI_RGB, 0, 0, 0, 0, 0};
  return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
}

// The mask's bits start undefined, so each caller fills it with PatBlt before using it.
HBITMAP NewMask(const ImageList& list) { return CreateBitmap(list.cx, list.cy, 1, 1, nullptr); }

// Blackens the colour bitmap where the mask is set.
void ClearUnderMask(const Entry& e, int cx, int cy) {
  Selected color(e.color), mask(e.mask);
  SetTextColor(color.get(), RGB(255, 255, 255));  // 0 bits keep the image
  SetBkColor(color.get(), RGB(0, 0, 0));          // 1 bits clear it
  BitBlt(color.get(), 0, 0, cx, cy, mask.get(), 0, 0, SRCAND);
}

// Adds the images of a strip; `makeMask` fills each new mask from column x of the strip.
template <class MakeMask>
int AddStrip(HIMAGELIST handle, HBITMAP image, MakeMask makeMask) {
  const auto list = Find(handle);
  const gdi::PixelBuffer px = gdi::PixelsOf(image);
  if (!list || !px.bits) return -1;
  const int first = static_cast<int>(list->images.size());
  // A strip 48 wide in a 16-wide list gives 3 images. A strip narrower than cx still gives 1
  // image, cut off at the strip's edge.
  const int count = std::max(1, px.width / list->cx);
  Selected source(image);
  for (int i = 0; i < count; ++i) {
    Entry e{NewColor(*list), NewMask(*list)};
    if (!e.color || !e.mask) {  // no memory for them: nothing of the strip is added
      DeleteObject(e.color);
      DeleteObject(e.mask);
      while (static_cast<int>(list->images.size()) > first) ImageList_Remove(handle, first);
      return -1;
    }
    {
      // These selections end before ClearUnderMask selects the same two bitmaps again, since a
      // bitmap can be in only one device context at a time.
      Selected color(e.color), mask(e.mask);
      BitBlt(color.get(), 0, 0, list->cx, list->cy, source.get(), i * list->cx, 0, SRCCOPY);
      // An all-0 mask means fully opaque, so an unmasked list, or a mask callback that draws
      // nothing, leaves the whole image showing.
      PatBlt(mask.get(), 0, 0, list->cx, list->cy, BLACKNESS);
      if (list->masked) makeMask(mask.get(), source.get(), i * list->cx);
    }
    if (list->masked) ClearUnderMask(e, list->cx, list->cy);
    list->images.push_back(e);
  }
  return first;
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
  if (cx <= 0 || cy <= 0) return nullptr;
  auto list = std::make_shared<ImageList>();
  list->cx = cx;
  list->cy = cy;
  list->masked = (flags & ILC_MASK) != 0;
  // The flags without the ILC_MASK bit. Any depth not listed here, ILC_COLOR included, takes the
  // desktop's depth. The initial and grow counts are ignored.
  const UINT depth = flags & 0xFE;
  list->bits = depth == ILC_COLOR4 ? 4 : depth == ILC_COLOR8 ? 8 : depth == ILC_COLOR16 ? 16 : depth == ILC_COLOR24 ? 24
               : depth == ILC_COLOR32 ? 32 : gdi::GetDesktopMode().bitsPerPixel;
  return static_cast<HIMAGELIST>(TheLists().Add(std::move(list)));
}

BOOL ImageList_Destroy(HIMAGELIST list) { return TheLists().Remove(list) ? TRUE : FALSE; }

int ImageList_GetImageCount(HIMAGELIST list) {
  const auto l = Find(list);
  return l ? static_cast<int>(l->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
  const auto l = Find(list);
  if (!l || !cx || !cy) return FALSE;
  *cx = l->cx;
  *cy = l->cy;
  return TRUE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
  const gdi::PixelBuffer maskPixels = gdi::PixelsOf(mask);
  return AddStrip(list, image, [&](HDC target, HDC, int x) {
    // Without a mask bitmap the new mask stays all black, so the image is fully opaque.
    if (!maskPixels.bits) return;
    Selected source(mask);
    SetTextColor(target, RGB(0, 0, 0));
    SetBkColor(target, RGB(255, 255, 255));
    // Copies the whole mask strip's width and height from column x. The cx by cy mask it lands on
    // clips the rest.
    BitBlt(target, 0, 0, maskPixels.width, maskPixels.height, source.get(), x, 0, SRCCOPY);
  });
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask) {
  return AddStrip(list, image, [&](HDC target, HDC source, int x) {
    const COLORREF back = SetBkColor(source, mask);  // that colour becomes the mask's 1 bits
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list, &cx, &cy);
    BitBlt(target, 0, 0, cx, cy, source, x, 0, SRCCOPY);
    SetBkColor(source, back);
  });
}

// Index -1 appends and returns the new index; otherwise the image at index is replaced and index
// is returned.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon) {
  const auto l = Find(list);
  if (!l || index < -1 || index >= static_cast<int>(l->images.size())) return -1;
  Entry e{NewColor(*l), NewMask(*l)};
  {
    Selected color(e.color), mask(e.mask);
    // The icon is drawn with mask and image over black, so every pixel ends up as the icon's
    // colour, inverting pixels included. Its mask is then ANDed onto all-white, which leaves
    // exactly the icon's own mask.
    PatBlt(color.get(), 0, 0, l->cx, l->cy, BLACKNESS);
    PatBlt(mask.get(), 0, 0, l->cx, l->cy, WHITENESS);
    if (!DrawIconEx(color.get(), 0, 0, icon, l->cx, l->cy, 0, nullptr, DI_NORMAL) ||
        !DrawIconEx(mask.get(), 0, 0, icon, l->cx, l->cy, 0, nullptr, DI_MASK)) {
      DeleteObject(e.color);
      DeleteObject(e.mask);
      return -1;
    }
  }
  ClearUnderMask(e, l->cx, l->cy);  // where the icon would invert
  if (index == -1) {
    l->images.push_back(e);
    return static_cast<int>(l->images.size()) - 1;
  }
  Entry& old = l->images[static_cast<std::size_t>(index)];
  DeleteObject(old.color);
  DeleteObject(old.mask);
  // The old bitmaps are already deleted, so the entry is overwritten in place and no other index
  // moves.
  old = e;
  return index;
}

BOOL ImageList_Remove(HIMAGELIST list, int index) {
  const auto l = Find(list);
  // Index -1 removes every image. Removing one image shifts each later index down by one.
  if (!l || index < -1 || index >= static_cast<int>(l->images.size())) return FALSE;
  const auto first = index == -1 ? l->images.begin() : l->images.begin() + index;
  const auto last = index == -1 ? l->images.end() : first + 1;
  for (auto it = first; it != last; ++it) {
    DeleteObject(it->color);
    DeleteObject(it->mask);
  }
  l->images.erase(first, last);
  return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC hdc, int x, int y, UINT style) {
  const auto l = Find(list);
  if (!l || index < 0 || index >= static_cast<int>(l->images.size())) return FALSE;
  const Entry& e = l->images[static_cast<std::size_t>(index)];
  Selected mask(e.mask), color(e.color);
  // A monochrome source maps 0 to black and 1 to white here. ANDing the mask on therefore keeps
  // the destination under 1 bits and blackens it under 0 bits, and ORing the colour image then
  // fills in only the blackened pixels.
  const COLORREF text = SetTextColor(hdc, RGB(0, 0, 0));
  const COLORREF back = SetBkColor(hdc, RGB(255, 255, 255));
  BOOL ok = TRUE;
  if (style & ILD_MASK) {
    ok = BitBlt(hdc, x, y, l->cx, l->cy, mask.get(), 0, 0, SRCCOPY);
  } else if (l->masked && ((style & ILD_TRANSPARENT) || l->background == CLR_NONE)) {
    ok = BitBlt(hdc, x, y, l->cx, l->cy, mask.get(), 0, 0, SRCAND) &&
         BitBlt(hdc, x, y, l->cx, l->cy, color.get(), 0, 0, SRCPAINT);
  } else {
    if (l->masked) {
      HBRUSH brush = CreateSolidBrush(l->background);
      const RECT r{x, y, x + l->cx, y + l->cy};
      // A solid background replaces whatever lies under the image before the masked draw.
      FillRect(hdc, &r, brush);
      DeleteObject(brush);
      ok = BitBlt(hdc, x, y, l->cx, l->cy, mask.get(), 0, 0, SRCAND) &&
           BitBlt(hdc, x, y, l->cx, l->cy, color.get(), 0, 0, SRCPAINT);
    } else {
      ok = BitBlt(hdc, x, y, l->cx, l->cy, color.get(), 0, 0, SRCCOPY);
    }
  }
  SetTextColor(hdc, text);
  SetBkColor(hdc, back);
  return ok;
}

HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT) {
  const auto l = Find(list);
  if (!l || index < 0 || index >= static_cast<int>(l->images.size())) return nullptr;
  const Entry& e = l->images[static_cast<std::size_t>(index)];
  // The hot spot is the centre. CreateIconIndirect copies both bitmaps, so the icon and the list
  // each keep and delete their own.
  ICONINFO info{TRUE, static_cast<DWORD>(l->cx / 2), static_cast<DWORD>(l->cy / 2), e.mask, e.color};
  return CreateIconIndirect(&info);
}

// Returns the previous colour, or CLR_NONE when the handle is unknown.
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color) {
  const auto l = Find(list);
  if (!l) return CLR_NONE;
  const COLORREF previous = l->background;
  l->background = color;
  return previous;
}

COLORREF ImageList_GetBkColor(HIMAGELIST list) {
  const auto l = Find(list);
  return l ? l->background : CLR_NONE;
}
