// TGIFImage and TGIFFrame as pictures: assignment to and from other pictures, drawing, the frame
// list, the property setters, greyscale, and the registration with the picture registry.
#include <algorithm>
#include <cstring>

#include "imaging/AniFile.h"
#include "imaging/QmGIF.h"
#include "imaging/QmGIFTexts.h"
#include "imaging/QmGraph.h"
#include "platform/user/Clipboard.h"
#include "platform/win32/GlobalMemory.h"

namespace {

// The frame a picture copy would show: the current one, or frame 0 before any is chosen.
TGIFFrame* CurrentFrame(TGIFImage* Image) { return Image->GetFrames(Max(Image->GetFrameIndex(), 0)); }

// Bits per index of a paletted format; 0 for the others.
int PaletteBits(TPixelFormat Format) {
  switch (Format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    default: return 0;
  }
}

// Reads the palette index of pixel X from a row of Bits bits per pixel: 8 reads the byte, 4 takes
// the high nibble for even X and the low nibble for odd X, and any other value is read as 1 bit,
// most significant bit first. For example, X = 5 at 4 bits gives Row[2] & 0x0F, and X = 10 at 1
// bit gives bit 5 of Row[1].
int IndexAt(const BYTE* Row, int X, int Bits) {
  if (Bits == 8) return Row[X];
  if (Bits == 4) return X % 2 ? Row[X / 2] & 0x0F : Row[X / 2] >> 4;
  return (Row[X / 8] >> (7 - X % 8)) & 1;
}

}  // namespace

// Weights the low byte by 77, the next by 150 and the third by 29, which add up to 256, so the
// shift by 8 keeps the result in 0..255. For example, 0xFFFFFF gives 255 * 256 >> 8 = 255, and
// that grey is written into all three bytes.
TColor GrayOfColor(TColor Color) {
  const int g = ((Color & 0xFF) * 77 + ((Color >> 8) & 0xFF) * 150 + ((Color >> 16) & 0xFF) * 29) >> 8;
  return g | g << 8 | g << 16;
}

// Only the first Count entries change, capped at 256, so a table with Count 0 is left as it is.
// The BYTE cast keeps one byte of the grey TColor, and that byte is the same in all three
// positions.
void GrayColorTable(TGIFColorTable& Table) {
  for (int i = 0; i < Min(Table.Count, 256); ++i) {
    TGIFColorItem& c = Table.Colors[i];
    const auto g = static_cast<BYTE>(GrayOfColor(GifColorToColor(c)));
    c = {g, g, g};
  }
}

// ---- TGIFFrame

void TGIFFrame::Assign(TPersistent* Source) {
  // Self-assignment returns before anything is reset.
  if (Source == this) return;
  if (Source == nullptr) {
    NewImage();
    FBitmap.reset();
  } else if (auto* frame = dynamic_cast<TGIFFrame*>(Source)) {
    FImage = frame->FImage;
    // A frame from another image cannot rely on this image's global table, so it keeps its colours
    // as a local table. A frame of the same owner keeps its source's choice.
    FLocalColors = frame->FOwner == FOwner ? frame->FLocalColors : true;
    FTopLeft = frame->FTopLeft;
    FInterlaced = frame->FInterlaced;
    // A bitmap of its own would hide the data the frame now shares.
    FBitmap.reset();
    // The source's bitmap is copied only when it has one; otherwise this frame is left without a
    // bitmap.
    if (frame->FBitmap) {
      NewBitmap();
      FBitmap->Assign(frame->FBitmap.get());
    }
    FTransparentColor = frame->FTransparentColor;
    FTransparentIndex = frame->FTransparentIndex;
    FAnimateInterval = frame->FAnimateInterval;
    FDelayAsRead = frame->FDelayAsRead;
    FDisposalMethod = frame->FDisposalMethod;
    FGrayscale = frame->FGrayscale;
    FCorrupted = frame->FCorrupted;
    // A comment is copied only when the source has one with lines, so an empty source comment
    // leaves this frame's own comment in place.
    if (TStringList* comment = frame->FindComment(false); comment && comment->GetCount() > 0) SetComment(comment);
  } else if (auto* image = dynamic_cast<TGIFImage*>(Source)) {
    // An empty GIF image clears the frame. Otherwise this copies the frame the image would show,
    // which is frame 0 before any frame is chosen. The recursive call does the screen-size update.
    if (image->GetCount() == 0) return Assign(nullptr);
    return Assign(CurrentFrame(image));
  } else if (auto* graphic = dynamic_cast<TGraphic*>(Source)) {
    if (graphic->GetEmpty()) return Assign(nullptr);
    AssignGraphic(graphic);
  } else {
    // Other source types go to the base class and return before the screen-size update.
    return TPersistent::Assign(Source);
  }
  // Each branch that changed the frame ends here, so the owner's screen size covers the frame's
  // new size and offset.
  FOwner->UpdateScreenSize();
}

void TGIFFrame::AssignGraphic(TGraphic* Graphic) {
  // A fresh image item drops the old code data, which no longer matches the new bitmap.
  NewImage();
  NewBitmap();
  auto* bitmap = dynamic_cast<TBitmap*>(Graphic);
  try {
    FBitmap->Assign(Graphic);
    if (bitmap) FBitmap->SetMonochrome(bitmap->GetMonochrome());
  } catch (const std::exception&) {
    // What a bitmap cannot copy is drawn on a background of its own.
    FBitmap->GetCanvas()->GetBrush()->SetColor(0xFF00FF);
    FBitmap->SetSize(Graphic->GetWidth(), Graphic->GetHeight());
    FBitmap->GetCanvas()->Draw(0, 0, Graphic);
  }
  // Only a transparent graphic sets the transparent colour; for any other graphic the old value
  // stays.
  if (!Graphic->GetTransparent()) return;
  if (bitmap) {
    FTransparentColor = bitmap->GetTransparentColor();
  } else {
    // For a graphic that is not a bitmap, the canvas brush colour, magenta after the fallback,
    // becomes the transparent colour. It is mapped to the nearest colour the bitmap's device
    // context shows, so it matches the pixels drawn.
    const COLORREF brush = static_cast<COLORREF>(ColorToRGB(FBitmap->GetCanvas()->GetBrush()->GetColor()));
    FTransparentColor = static_cast<TColor>(GetNearestColor(FBitmap->GetCanvas()->GetHandle(), brush));
  }
}

void TGIFFrame::AssignTo(TPersistent* Dest) {
  // GIF targets copy from this frame through their own Assign, which keeps the shared code data.
  if (dynamic_cast<TGIFFrame*>(Dest) || dynamic_cast<TGIFImage*>(Dest)) return Dest->Assign(this);
  auto* graphic = dynamic_cast<TGraphic*>(Dest);
  if (graphic == nullptr) return TPersistent::AssignTo(Dest);
  graphic->Assign(GetBitmap());
  auto* bitmap = dynamic_cast<TBitmap*>(Dest);
  // Only a bitmap target gets the transparent colour, matched to the nearest colour of its own
  // canvas.
  if (bitmap == nullptr || FTransparentColor == clNone) return;
  const COLORREF color = static_cast<COLORREF>(ColorToRGB(FTransparentColor));
  bitmap->SetTransparentColor(static_cast<TColor>(GetNearestColor(bitmap->GetCanvas()->GetHandle(), color)));
  bitmap->SetTransparent(true);
}

// Returns null, which makes DrawBitmap mask by colour instead, in four cases: there is no
// transparent index, the bitmap is not paletted, the index does not fit the palette bits (for
// example 20 at 4 bits, where the limit is 16), or the palette entry at the index is not the
// transparent colour.
std::unique_ptr<TBitmap> TGIFFrame::TransparentMask() {
  TBitmap* bitmap = GetBitmap();
  const int index = TransparentIndex();
  const int bits = PaletteBits(bitmap->GetPixelFormat());
  if (index < 0 || bits == 0 || index >= 1 << bits) return nullptr;
  PALETTEENTRY entry{};
  GetPaletteEntries(bitmap->GetPalette(), static_cast<UINT>(index), 1, &entry);
  // The mask drops the top byte of the ColorToRGB value so that it can be compared with a bare
  // RGB.
  if (RGB(entry.peRed, entry.peGreen, entry.peBlue) != (ColorToRGB(FTransparentColor) & 0xFFFFFF)) return nullptr;
  auto mask = std::make_unique<TBitmap>();
  mask->SetPixelFormat(pf1bit);
  mask->SetSize(bitmap->GetWidth(), bitmap->GetHeight());
  for (int y = 0; y < bitmap->GetHeight(); ++y) {
    const auto* row = static_cast<const BYTE*>(bitmap->GetScanLine(y));
    auto* out = static_cast<BYTE*>(mask->GetScanLine(y));
    for (int x = 0; x < bitmap->GetWidth(); ++x) {
      // Each mask byte is cleared at its first pixel before its bits are set, so bits left from
      // before cannot survive. A set bit marks a transparent pixel; for example, x = 9 sets 0x40
      // in out[1].
      if (x % 8 == 0) out[x / 8] = 0;
      if (IndexAt(row, x, bits) == index) out[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
  }
  return mask;
}

void TGIFFrame::Draw(TCanvas* ACanvas, const TRect& Rect, bool Transparent) {
  WithOutOfMemoryError([&] { DrawBitmap(ACanvas, Rect, Transparent); });
}

void TGIFFrame::DrawBitmap(TCanvas* ACanvas, const TRect& Rect, bool Transparent) {
  TBitmap* bitmap = GetBitmap();
  // Opaque drawing, or a frame with no transparent colour, is a plain stretch.
  if (!Transparent || FTransparentColor == clNone) return ACanvas->StretchDraw(Rect, bitmap);
  const TRect source(0, 0, bitmap->GetWidth(), bitmap->GetHeight());
  // An index mask hides exactly the pixels of the transparent index. Masking by colour instead
  // would also hide any other index that has the same colour.
  if (const std::unique_ptr<TBitmap> mask = TransparentMask()) {
    StretchBltMasked(ACanvas->GetHandle(), Rect.left, Rect.top, Rect.Width(), Rect.Height(),
                     bitmap->GetCanvas()->GetHandle(), 0, 0, source.Width(), source.Height(), bitmap->GetPalette(),
                     mask->GetCanvas()->GetHandle());
  } else {
    StretchBitmapRectTransparent(ACanvas, Rect.left, Rect.top, Rect.Width(), Rect.Height(), source, bitmap,
                                 FTransparentColor);
  }
}

// There are two routes. A frame with code data and a table greys only its table and rebuilds the
// bitmap from it. Any other frame converts its bitmap into an 8-bit grey stream. A frame that is
// already grey, or has neither a bitmap nor data, returns at once.
void TGIFFrame::GrayscaleImage(bool ForceEncoding) {
  const bool hasData = FImage->FImageData && FImage->FImageData->GetSize() > 0;
  if (FGrayscale || (!FBitmap && !hasData)) return;
  if (hasData && FImage->FColorMap.Count >= 1) {
    FBitmap.reset();
    // The index is read before the table changes, so that the transparent colour follows the same
    // entry into grey.
    const int index = TransparentIndex();
    GrayColorTable(FImage->FColorMap);
    FTransparentColor = index >= 0 ? GifColorToColor(FImage->FColorMap.Colors[index]) : clNone;
    FTransparentIndex = index;
    FGrayscale = true;
    // An abort while decoding is caught here, so the grey table and flags still stand.
    try {
      GetBitmap();
    } catch (const EAbort&) {
    }
    return;
  }
  const std::unique_ptr<TMemoryStream> stream = BitmapToMemoryStream(GetBitmap(), pf8bit, mmGrayscale);
  // A new item drops the code data, which no longer matches the grey pixels.
  FImage = vcl::SharedImageRef<TGIFItem>(new TGIFItem);
  // Without ForceEncoding the item stays empty, and EncodeFrames encodes it when the image is
  // written.
  if (ForceEncoding) EncodeBitmapStream(stream.get());
  FGrayscale = true;
  if (FTransparentColor != clNone) FTransparentColor = GrayOfColor(FTransparentColor);
  stream->SetPosition(0);
  FBitmap->LoadFromStream(stream.get());
}

// ---- TGIFImage

void TGIFImage::Assign(TPersistent* Source) {
  if (Source == this) return;
  if (Source == nullptr) {
    NewImage();
    Changed(this);
  } else if (auto* image = dynamic_cast<TGIFImage*>(Source)) {
    AssignImage(image);
  } else if (auto* frame = dynamic_cast<TGIFFrame*>(Source)) {
    AssignFrame(frame);
  } else if (auto* bitmap = dynamic_cast<TBitmap*>(Source)) {
    // A bitmap becomes the only frame.
    NewImage();
    AddFrame(bitmap);
    Changed(this);
  } else if (auto* cursor = dynamic_cast<TAnimatedCursorImage*>(Source)) {
    AssignCursor(cursor);
  } else {
    TGraphic::Assign(Source);
  }
}

// One frame per icon, shown as long as the cursor shows it: jiffies of 1/60 s in hundredths.
void TGIFImage::AssignCursor(TAnimatedCursorImage* Source) {
  // A jiffy rate of 6 gives 6 * 100 / 6 = 100, which UpdateExtensions divides by 10 into a written
  // delay of 10.
  NewImage();
  FBackgroundColor = clWindow;
  for (int i = 0; i < Source->GetIconCount(); ++i) {
    AddFrame(Source->GetIcon(i));
    // AddFrame leaves FFrameIndex at the frame it just added, so this sets that frame's interval.
    FItems[static_cast<std::size_t>(FFrameIndex)]->FAnimateInterval =
        static_cast<WORD>(Source->GetFrame(i)->GetJiffyRate() * 100 / 6);
  }
  Changed(this);
}

void TGIFImage::AssignImage(TGIFImage* Source) {
  FImage = Source->FImage;
  FVersion = Source->FVersion;
  FBackgroundColor = Source->FBackgroundColor;
  FRepeatCount = Source->FRepeatCount;
  FLooping = Source->FLooping;
  FCorrupted = Source->FCorrupted;
  // Old frames are dropped before the copies are built.
  ClearFrames();
  for (const auto& source : Source->FItems) {
    auto frame = std::make_unique<TGIFFrame>(this);
    frame->Assign(source.get());
    // This is set after Assign, because Assign forces true for a frame of another owner, and this
    // image shares Source's global data.
    frame->FLocalColors = source->FLocalColors;
    FItems.push_back(std::move(frame));
  }
  FScreenWidth = Source->FScreenWidth;
  FScreenHeight = Source->FScreenHeight;
  FFrameIndex = Source->FFrameIndex;
  Changed(this);
}

void TGIFImage::AssignFrame(TGIFFrame* Source) {
  // One of this image's own frames survives the new image until it has been copied.
  std::unique_ptr<TGIFFrame> own;
  const auto it = std::find_if(FItems.begin(), FItems.end(), [Source](const auto& f) { return f.get() == Source; });
  if (it != FItems.end()) {
    own = std::move(*it);
    FItems.erase(it);
  }
  // The source's data is held before NewImage, because Source may be one of this image's own
  // frames and NewImage replaces FImage.
  const vcl::SharedImageRef<TGIFData> sourceData = Source->FOwner->FImage;
  NewImage();
  FImage->FAspectRatio = sourceData->FAspectRatio;
  FImage->FBitsPerPixel = sourceData->FBitsPerPixel;
  FImage->FColorResBits = sourceData->FColorResBits;
  // The global table and its bit fields are copied, so a frame that was written against them still
  // has them.
  FImage->FColorMap = sourceData->FColorMap;
  FItems.push_back(std::make_unique<TGIFFrame>(this));
  FFrameIndex = GetCount() - 1;
  FItems.back()->Assign(Source);
  if (FVersion == gvUnknown) FVersion = gv87a;
  Changed(this);
}

void TGIFImage::AssignTo(TPersistent* Dest) {
  if (dynamic_cast<TGIFImage*>(Dest)) return Dest->Assign(this);
  auto* graphic = dynamic_cast<TGraphic*>(Dest);
  if (graphic == nullptr) return TGraphic::AssignTo(Dest);
  // An empty image clears the target.
  if (GetEmpty()) return graphic->Assign(nullptr);
  // With no frame chosen, GetBitmap shows frame 0.
  if (FFrameIndex < 0) return graphic->Assign(GetBitmap());
  GetFrames(FFrameIndex)->AssignTo(Dest);
}

void TGIFImage::Clear() { Assign(nullptr); }

int TGIFImage::AddFrame(TGraphic* Value) {
  FItems.push_back(std::make_unique<TGIFFrame>(this));
  FFrameIndex = GetCount() - 1;
  FItems.back()->Assign(Value);
  if (FVersion == gvUnknown) FVersion = gv87a;
  // An image with more than one frame is written as 89a.
  if (GetCount() > 1) FVersion = gv89a;
  return FFrameIndex;
}

void TGIFImage::DeleteFrame(int Index) {
  // The frame is looked up first, so an index that GetFrames rejects stops before the erase.
  GetFrames(Index);
  FItems.erase(FItems.begin() + Index);
  UpdateScreenSize();
  // Deleting the last frame moves the index back; for example, 3 frames with index 2 become 2
  // frames with index 1. An image left empty gets -1.
  if (FFrameIndex >= GetCount()) --FFrameIndex;
  Changed(this);
}

void TGIFImage::MoveFrame(int CurIndex, int NewIndex) {
  GetFrames(CurIndex);
  GetFrames(NewIndex);
  // The frame is erased and then inserted into the shortened list, so with 5 frames, moving frame
  // 1 to 3 leaves it at position 3.
  std::unique_ptr<TGIFFrame> frame = std::move(FItems[static_cast<std::size_t>(CurIndex)]);
  FItems.erase(FItems.begin() + CurIndex);
  FItems.insert(FItems.begin() + NewIndex, std::move(frame));
  FFrameIndex = NewIndex;
  Changed(this);
}

void TGIFImage::SetFrameIndex(int Value) {
  // Clamps to -1..count-1, where -1 means no frame is chosen; an empty image always gets -1.
  Value = Min(Max(Value, -1), GetCount() - 1);
  if (Value == FFrameIndex) return;
  FFrameIndex = Value;
  SetPaletteModified(true);
  Changed(this);
}

void TGIFImage::SetBackgroundColor(TColor Value) {
  if (Value == FBackgroundColor) return;
  FBackgroundColor = Value;
  Changed(this);
}

void TGIFImage::SetLooping(bool Value) {
  if (Value == FLooping) return;
  FLooping = Value;
  Changed(this);
}

void TGIFImage::SetRepeatCount(WORD Value) {
  // Values above 30000 are capped, so 40000 becomes 30000.
  Value = static_cast<WORD>(Min(Value, 30000));
  if (Value == FRepeatCount) return;
  FRepeatCount = Value;
  Changed(this);
}

void TGIFImage::SetWidth(int) { RaiseGifError(SGIFNoResize); }
void TGIFImage::SetHeight(int) { RaiseGifError(SGIFNoResize); }

TBitmap* TGIFImage::GetBitmap() {
  // An empty image gets one frame from an empty bitmap, so a bitmap can always be returned.
  if (FItems.empty()) {
    FFrameIndex = 0;
    TBitmap empty;
    Assign(&empty);
  }
  return CurrentFrame(this)->GetBitmap();
}

void TGIFImage::Draw(TCanvas* ACanvas, const TRect& Rect) {
  // Nothing is drawn while no frame is chosen.
  if (FFrameIndex >= 0) GetFrames(FFrameIndex)->Draw(ACanvas, Rect, GetTransparent());
}

void TGIFImage::Grayscale(bool ForceEncoding) {
  if (FItems.empty()) RaiseGifError(SNoGIFData);
  for (const auto& frame : FItems) frame->GrayscaleImage(ForceEncoding);
  TGIFColorTable& global = FImage->FColorMap;
  // The global table turns grey with the frames, as frames without a table of their own are
  // written against it.
  const int index = ColorIndexInTable(global, FBackgroundColor);
  GrayColorTable(global);
  if (FBackgroundColor != clNone)
    FBackgroundColor = index >= 0 ? GifColorToColor(global.Colors[index]) : GrayOfColor(FBackgroundColor);
  SetPaletteModified(true);
  Changed(this);
}

// ---- Clipboard

namespace {

// A locked global memory block, unlocked on every way out.
class LockedBlock {
 public:
  // A failed lock leaves bytes_ null; size is then 0, and the destructor does not unlock.
  explicit LockedBlock(HGLOBAL Block) : block_(Block), bytes_(GlobalLock(Block)) {}
  ~LockedBlock() {
    if (bytes_) GlobalUnlock(block_);
  }
  LockedBlock(const LockedBlock&) = delete;
  LockedBlock& operator=(const LockedBlock&) = delete;
  void* bytes() const { return bytes_; }
  std::size_t size() const { return bytes_ ? GlobalSize(block_) : 0; }

 private:
  HGLOBAL block_;
  void* bytes_;
};

}  // namespace

void TGIFImage::SaveToClipboardFormat(WORD& AFormat, HANDLE& AData, HPALETTE& APalette) {
  if (FItems.empty()) return;
  // The bitmap of frame 0 always goes to the clipboard first.
  GetFrames(0)->GetBitmap()->SaveToClipboardFormat(AFormat, AData, APalette);
  // Frames never encoded go to the clipboard only as the bitmap.
  if (!std::all_of(FItems.begin(), FItems.end(), [](const auto& f) {
        return f->FImage->FImageData && f->FImage->FImageData->GetSize() > 0;
      }))
    return;
  TMemoryStream stream;
  // The data is written with its 32-bit size first, which LoadFromClipboardFormat reads back.
  WriteStream(&stream, true);
  HGLOBAL block = GlobalAlloc(HeapAllocFlags, static_cast<SIZE_T>(stream.GetSize()));
  // If allocation fails, only the bitmap stays on the clipboard.
  if (!block) return;
  try {
    const LockedBlock locked(block);
    // Throwing here makes the catch free the block.
    if (!locked.bytes()) throw EOutOfMemory("Out of memory");
    std::memcpy(locked.bytes(), stream.GetMemory(), static_cast<std::size_t>(stream.GetSize()));
  } catch (...) {
    GlobalFree(block);
    throw;
  }
  // Once SetClipboardData succeeds, the clipboard owns the block; on failure it is freed here.
  if (!SetClipboardData(CF_GIF, block)) GlobalFree(block);
}

void TGIFImage::LoadFromClipboardFormat(WORD AFormat, HANDLE AData, HPALETTE APalette) {
  // GIF data on the clipboard is preferred over AFormat.
  if (HANDLE gif = GetClipboardData(CF_GIF)) {
    TMemoryStream stream;
    {
      const LockedBlock locked(gif);
      stream.WriteBuffer(locked.bytes(), static_cast<int>(locked.size()));
    }
    stream.SetPosition(0);
    std::int32_t size = 0;
    stream.ReadBuffer(&size, sizeof size);
    ReadStream(size, &stream, false);
    if (FItems.empty()) return;
    FFrameIndex = 0;
    // The clipboard's bitmap replaces the decoded bitmap of the first frame.
    if (HANDLE bitmap = GetClipboardData(CF_BITMAP)) {
      TGIFFrame* first = GetFrames(0);
      first->NewBitmap();
      first->FBitmap->LoadFromClipboardFormat(CF_BITMAP, bitmap, APalette);
    }
    return;
  }
  // Without GIF data, the clipboard content arrives as one bitmap frame.
  TBitmap bitmap;
  bitmap.LoadFromClipboardFormat(AFormat, AData, APalette);
  Assign(&bitmap);
}

// ---- Registration

WORD CF_GIF = 0;

namespace {

// The unit's start-up and shutdown: while the program runs, a ".gif" file and the clipboard's
// GIF data become GIF images.
struct TGIFRegistration {
  TGIFRegistration() {
    CF_GIF = static_cast<WORD>(RegisterClipboardFormatA("GIF Image"));
    TPicture::RegisterFileFormat("gif", ResStr(SGIFImage), CreateGraphic<TGIFImage>);
    TPicture::RegisterClipboardFormat(CF_GIF, CreateGraphic<TGIFImage>);
  }
  ~TGIFRegistration() { TPicture::UnregisterGraphicClass(CreateGraphic<TGIFImage>); }
};

// A static object, so its constructor registers the format at start-up and its destructor
// unregisters it at shutdown.
const TGIFRegistration Registration;

}  // namespace
