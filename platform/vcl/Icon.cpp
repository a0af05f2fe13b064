// TIcon: the icon file's bytes kept as read, the handle made from them when first needed.
#include "platform/vcl/Icon.h"

#include "platform/gdi/GdiMemory.h"
#include "platform/user/IconFile.h"
#include "platform/user/Icons.h"
#include "platform/user/WinUser.h"
#include "platform/vcl/IconCodec.h"
#include "platform/win32/GlobalMemory.h"
#include "platform/win32/Kernel32.h"

TIcon::TIcon() = default;

// Only a handle the icon still holds is destroyed here. ReleaseHandle clears FHandle, so a handle
// given to a caller is not destroyed with the icon.
TIcon::~TIcon() { DestroyIcon(FHandle); }

void TIcon::Reset(std::shared_ptr<const std::vector<std::byte>> Data, HICON Handle) {
  // Every change of content passes through Reset. The old handle is destroyed unless it is the
  // very handle being installed, so a handle passed back in is never freed while it is still
  // stored.
  if (FHandle && FHandle != Handle) DestroyIcon(FHandle);
  FData = std::move(Data);
  FHandle = Handle;
  // A width of 0 marks the size as not measured, so the next GetWidth or GetHeight measures the
  // new content.
  FSize = {0, 0};
  Changed(this);
}

void TIcon::Assign(TPersistent* Source) {
  if (Source == this) return;
  if (Source == nullptr) return Reset(nullptr, nullptr);
  auto* icon = dynamic_cast<TIcon*>(Source);
  if (icon == nullptr) return TGraphic::Assign(Source);
  // A source with data gives only its shared byte vector, and the handle is made later on demand.
  // A source with only a handle gives a CopyIcon duplicate, so each TIcon destroys only its own
  // handle. An empty source makes this icon empty.
  Reset(icon->FData, icon->FData || !icon->FHandle ? nullptr : CopyIcon(icon->FHandle));
}

SIZE TIcon::HandleSize() {
  if (GetEmpty()) return {0, 0};
  if (FSize.cx == 0) {
    ICONINFO info{};
    // GetHandle may raise EInvalidGraphic for damaged data. If GetIconInfo fails, FSize stays 0
    // and the size reported is 0 x 0.
    if (GetIconInfo(GetHandle(), &info)) {
      const gdi::PixelBuffer mask = gdi::PixelsOf(info.hbmMask);
      // Without a colour bitmap the mask holds the AND and XOR masks stacked, so a 32x64 mask is a
      // 32x32 icon. With a colour bitmap the mask's height is the icon's.
      FSize = {mask.width, info.hbmColor ? mask.height : mask.height / 2};
      // GetIconInfo hands over both bitmaps, so they are deleted here.
      DeleteObject(info.hbmMask);
      DeleteObject(info.hbmColor);
    }
  }
  return FSize;
}

int TIcon::GetWidth() { return HandleSize().cx; }
int TIcon::GetHeight() { return HandleSize().cy; }

void TIcon::SetWidth(int) { throw EInvalidGraphicOperation("Cannot change the size of an icon"); }
void TIcon::SetHeight(int) { throw EInvalidGraphicOperation("Cannot change the size of an icon"); }

HICON TIcon::GetHandle() {
  if (!FHandle && FData) {
    // The last error is cleared first, so only a memory failure from this creation becomes
    // OutOfResources. A failed creation leaves FHandle null, and the next call tries again.
    SetLastError(ERROR_SUCCESS);
    FHandle = WithOutOfMemoryError(
        [&] { return user::CreateIconFromFile(*FData, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)); });
    if (!FHandle && GetLastError() == ERROR_NOT_ENOUGH_MEMORY) OutOfResources();
    if (!FHandle) throw EInvalidGraphic("Icon image is not valid");
  }
  return FHandle;
}

void TIcon::SetHandle(HICON Value) {
  if (Value == FHandle) return;
  Reset(nullptr, Value);
}

HICON TIcon::ReleaseHandle() {
  HICON handle = GetHandle();
  // GetHandle runs first, so an icon holding only data still gives a handle. While data remains, a
  // new handle can be made later and the cached size stays valid. Without data the icon is now
  // empty.
  FHandle = nullptr;
  if (!FData) FSize = {0, 0};
  return handle;
}

void TIcon::LoadFromStream(TStream* Stream) {
  // The file is read in full before Reset, so an exception from reading leaves the icon unchanged.
  auto data = WithOutOfMemoryError(
      [&] { return std::make_shared<const std::vector<std::byte>>(vcl::ico::Read(Stream)); });
  Reset(std::move(data), nullptr);
}

void TIcon::SaveToStream(TStream* Stream) {
  if (FData) return Stream->WriteBuffer(FData->data(), static_cast<int>(FData->size()));
  if (!FHandle) return;
  const std::vector<std::byte> data = WithOutOfMemoryError([&] { return vcl::ico::Write(FHandle); });
  Stream->WriteBuffer(data.data(), static_cast<int>(data.size()));
}

void TIcon::LoadFromClipboardFormat(WORD, HANDLE AData, HPALETTE) {
  // A null block is never locked, and a failed lock raises the same error as invalid data.
  const void* memory = AData ? GlobalLock(AData) : nullptr;
  if (memory == nullptr) throw EInvalidGraphic("Icon image is not valid");
  TMemoryStream stream;
  try {
    // The whole block is copied, even where it is longer than the icon file. The unlock in the
    // handler keeps a failed copy from leaving the block locked.
    stream.WriteBuffer(memory, static_cast<int>(GlobalSize(AData)));
  } catch (...) {
    GlobalUnlock(AData);
    throw;
  }
  GlobalUnlock(AData);
  // WriteBuffer leaves the position at the end, and LoadFromStream reads from the current
  // position.
  stream.SetPosition(0);
  LoadFromStream(&stream);
}

std::unique_ptr<TGraphic> TIcon::NewGraphic() const { return std::make_unique<TIcon>(); }

void TIcon::Draw(TCanvas* ACanvas, const TRect& Rect) {
  HDC target = ACanvas->GetHandle();
  HICON handle = GetHandle();
  SetLastError(ERROR_SUCCESS);
  // Zero for the step and a null brush draw straight onto the target at Rect's size. A failure for
  // any other reason than memory raises nothing.
  if (!DrawIconEx(target, Rect.left, Rect.top, handle, Rect.Width(), Rect.Height(), 0, nullptr, DI_NORMAL) &&
      GetLastError() == ERROR_NOT_ENOUGH_MEMORY)
    OutOfResources();
}
