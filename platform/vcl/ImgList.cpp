// TImageList over the common controls' image list.
#include "platform/vcl/ImgList.h"

#include "platform/win32/Kernel32.h"

namespace {

// What a call of the image list answers; a `failed` answer for want of memory in the layers
// below is EOutOfResources, as is a std::bad_alloc from them.
template <class Result, class Call>
Result WithoutMemoryFailures(Result failed, Call&& call) {
  // The error is cleared so only this call's failure counts. A failed answer for another reason is
  // returned for the caller to judge.
  SetLastError(ERROR_SUCCESS);
  const Result answer = WithOutOfMemoryError(call);
  if (answer == failed && GetLastError() == ERROR_NOT_ENOUGH_MEMORY) OutOfResources();
  return answer;
}

}  // namespace

TImageList::TImageList(TComponent* AOwner) : TImageList(AOwner, 16, 16) {}

TImageList::TImageList(TComponent* AOwner, int AWidth, int AHeight)
    : TComponent(AOwner), FWidth(AWidth), FHeight(AHeight) {
  // The handle exists from construction on, so every method can use FHandle. A size the image list
  // rejects makes the constructor raise.
  Recreate();
}

TImageList::~TImageList() { ImageList_Destroy(FHandle); }

void TImageList::Recreate() {
  // The background colour is carried over to the new list, which starts with no images. A first
  // creation uses CLR_NONE.
  const COLORREF background = FHandle ? ImageList_GetBkColor(FHandle) : CLR_NONE;
  ImageList_Destroy(FHandle);
  // FAllocBy serves as both the initial capacity and the growth step. The mask is requested only
  // when FMasked is set.
  FHandle = ImageList_Create(FWidth, FHeight, ILC_COLORDDB | (FMasked ? ILC_MASK : 0), FAllocBy, FAllocBy);
  if (!FHandle) throw EInvalidOperation("Invalid image size");
  ImageList_SetBkColor(FHandle, background);
}

void TImageList::Changed() {
  if (OnChange) OnChange(this);
}

void TImageList::SetWidth(int Value) {
  // An unchanged value returns early, because Recreate would drop every image. When Recreate
  // raises, Changed is not called.
  if (Value == FWidth) return;
  FWidth = Value;
  Recreate();
  Changed();
}

void TImageList::SetHeight(int Value) {
  if (Value == FHeight) return;
  FHeight = Value;
  Recreate();
  Changed();
}

void TImageList::SetMasked(bool Value) {
  if (Value == FMasked) return;
  FMasked = Value;
  Recreate();
  Changed();
}

TColor TImageList::GetBkColor() const {
  const COLORREF c = ImageList_GetBkColor(FHandle);
  // CLR_NONE and clNone map to each other both ways. SetBkColor passes other colours through
  // ColorToRGB.
  return c == CLR_NONE ? clNone : static_cast<TColor>(c);
}

void TImageList::SetBkColor(TColor Value) {
  ImageList_SetBkColor(FHandle, Value == clNone ? CLR_NONE : static_cast<COLORREF>(ColorToRGB(Value)));
  Changed();
}

int TImageList::GetCount() const { return ImageList_GetImageCount(FHandle); }

int TImageList::Checked(int Index) {
  // Each Add call answers -1 on failure. That becomes EInvalidOperation, and OnChange fires only
  // for a successful add.
  if (Index < 0) throw EInvalidOperation("Failed to add image");
  Changed();
  return Index;
}

int TImageList::Add(TBitmap* Image, TBitmap* Mask) {
  // A null TBitmap gives a null bitmap handle to the image list.
  HBITMAP image = Image ? Image->GetHandle() : nullptr, mask = Mask ? Mask->GetHandle() : nullptr;
  return Checked(WithoutMemoryFailures(-1, [&] { return ImageList_Add(FHandle, image, mask); }));
}

int TImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
  HBITMAP image = Image ? Image->GetHandle() : nullptr;
  const auto mask = static_cast<COLORREF>(ColorToRGB(MaskColor));
  return Checked(WithoutMemoryFailures(-1, [&] { return ImageList_AddMasked(FHandle, image, mask); }));
}

int TImageList::AddIcon(TIcon* Image) {
  HICON icon = Image->GetHandle();
  // Index -1 appends the icon. An icon with damaged data raises from GetHandle before the list
  // changes.
  return Checked(WithoutMemoryFailures(-1, [&] { return ImageList_ReplaceIcon(FHandle, -1, icon); }));
}

void TImageList::Delete(int Index) {
  // Remove fails for an index out of range. An index of -1 removes every image, which Clear relies
  // on.
  if (!ImageList_Remove(FHandle, Index)) throw EListError(Format("List index out of bounds (%d)", Index));
  Changed();
}

void TImageList::Clear() { Delete(-1); }

void TImageList::GetIcon(int Index, TIcon* Image) {
  // A new icon is made for the image. SetHandle hands it to Image, which drops its previous handle
  // and data.
  HICON icon = WithoutMemoryFailures(HICON{}, [&] { return ImageList_GetIcon(FHandle, Index, ILD_NORMAL); });
  if (!icon) throw EListError(Format("List index out of bounds (%d)", Index));
  Image->SetHandle(icon);
}

void TImageList::Draw(TCanvas* Canvas, int X, int Y, int Index) {
  ImageList_Draw(FHandle, Index, Canvas->GetHandle(), X, Y, ILD_NORMAL);
}
