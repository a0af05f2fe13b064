// TGIFImage and TGIFFrame: the image model with its shared data, the stream reader, and the
// lazy decoding of a frame into a bitmap.
#include "imaging/QmGIF.h"

#include <algorithm>

#include "imaging/QmGIFTexts.h"
#include "imaging/QmGraph.h"
#include "platform/vcl/GdiObject.h"

// Read by the frame loader and decoder. When false, a damaged frame raises SReadError or
// SGIFDecodeError. When true, the frame is kept and marked FCorrupted.
bool GIFLoadCorrupted = true;

namespace {

// ColorToRGB may set the top byte, while GifColorToColor never does, so both sides are compared on
// their low 24 bits only.
constexpr TColor kRgbMask = 0xFFFFFF;

// Unlike NextByte, ReadBuffer raises when the stream holds no byte.
BYTE ReadByte(TStream* Stream) {
  BYTE value = 0;
  Stream->ReadBuffer(&value, 1);
  return value;
}

bool Exhausted(TStream* Stream) { return Stream->GetPosition() >= Stream->GetSize(); }

// One byte, or 0 when the stream is exhausted.
BYTE NextByte(TStream* Stream) {
  // Stays 0 when Read gets nothing, which the reader's main loop takes as the end of the data.
  BYTE value = 0;
  Stream->Read(&value, 1);
  return value;
}

// The data sub-blocks up to and including the zero-length one, or to the end of the data. A
// sub-block longer than what is left is a read error.
std::unique_ptr<TStringList> ReadSubBlocks(TStream* Stream) {
  auto list = std::make_unique<TStringList>();
  while (!Exhausted(Stream)) {
    const BYTE n = ReadByte(Stream);
    if (n == 0) break;
    // n is 1 to 255 here; the text holds the sub-block without its length byte, and ReadBuffer
    // raises when fewer than n bytes remain.
    AnsiString text(n, '\0');
    Stream->ReadBuffer(text.data(), n);
    list->Add(text);
  }
  return list;
}

// The loop block: "NETSCAPE2.0" or "ANIMEXTS1.0" over as many bytes as its block size states,
// at most the 11 held, and a first sub-block of at least 3 bytes that begins with 1.
bool IsLoopingBlock(const TExtension& Ext, WORD& RepeatCount) {
  if (!Ext.FData || Ext.FData->GetCount() == 0) return false;
  // FExtRec[0] is the block size byte; only that many name bytes, at most 11, are compared, so a
  // block size of 3 matches on "NET" alone.
  const auto length = static_cast<DWORD>(Min(Ext.FExtRec[0], 11));
  const BYTE* name = Ext.FExtRec.data() + 1;
  if (!CompareMem(name, "NETSCAPE2.0", length) && !CompareMem(name, "ANIMEXTS1.0", length)) return false;
  const AnsiString& first = Ext.FData->GetStrings(0);
  if (first.size() < 3 || first[0] != 1) return false;
  // The count is little-endian after the leading 1, and the BYTE casts keep a char such as 0xFF
  // from turning negative. Bytes 0x0A, 0x00 give 10.
  RepeatCount = static_cast<WORD>(static_cast<BYTE>(first[1]) | static_cast<BYTE>(first[2]) << 8);
  return true;
}

// A DIB holds only 1, 4 or 8 bits per pixel, so a 3-bit GIF frame is decoded into a 4-bit DIB.
// Depths outside 1 to 8 raise SWrongGIFColors.
int FrameDibBitCount(int BitsPerPixel) {
  if (BitsPerPixel == 1) return 1;
  if (BitsPerPixel >= 2 && BitsPerPixel <= 4) return 4;
  if (BitsPerPixel >= 5 && BitsPerPixel <= 8) return 8;
  RaiseGifError(SWrongGIFColors);
}

// The most pixels code data of that many bytes can yield: each code takes at least CodeSize + 1
// bits, and no code yields more than a full stack of characters, damaged chains included.
std::int64_t MaxPixelsOfCodes(std::int64_t CodeBytes, int CodeSize) {
  // The clamp keeps the divisor between 3 and 10 whatever the first byte holds, and the +1 counts
  // a partial code. With 4 code bytes and code size 2: 32 / 3 + 1 = 11 codes, 11 × 4098 = 45,078
  // pixels, far below the 268,435,456 of a 16384 × 16384 frame.
  const std::int64_t codes = CodeBytes * 8 / std::clamp(CodeSize + 1, 3, 10) + 1;
  return codes * 4098;
}

// A count of 0 gives pf1bit; 17 to 256 gives pf8bit.
TPixelFormat PixelFormatForColorCount(int Count) {
  if (Count <= 2) return pf1bit;
  if (Count <= 16) return pf4bit;
  if (Count > 256) return pf24bit;
  return pf8bit;
}

}  // namespace

// Never returns, which is why FrameDibBitCount and BitsForColorCount can end on it.
void RaiseGifError(const AnsiString& Message) { throw EInvalidGraphicOperation(ResStr(Message)); }

// The enum value indexes the table directly.
AnsiString GIFVersionName(TGIFVersion Version) {
  static const char* const kNames[] = {"", "87a", "89a"};
  return kNames[Version];
}

// Red goes in the low byte, as TColor keeps it: (0x12, 0x34, 0x56) gives 0x563412.
TColor GifColorToColor(const TGIFColorItem& Item) { return Item.Red | Item.Green << 8 | Item.Blue << 16; }

// Only exact powers of two from 2 to 256 pass: 16 gives 4, while 1, 3 or 512 raise
// SWrongGIFColors.
int BitsForColorCount(int Count) {
  for (int bits = 1; bits <= 8; ++bits)
    if (Count == 1 << bits) return bits;
  RaiseGifError(SWrongGIFColors);
}

// clNone gives -1, and system colours are resolved by ColorToRGB first. With duplicate entries the
// lowest index wins.
int ColorIndexInTable(const TGIFColorTable& Table, TColor Color) {
  if (Color == clNone) return -1;
  const TColor rgb = ColorToRGB(Color) & kRgbMask;
  for (int i = 0; i < std::min(Table.Count, 256); ++i)
    if (GifColorToColor(Table.Colors[i]) == rgb) return i;
  return -1;
}

TExtension* FindExtensionOfKind(const TExtensionList& List, TGIFExtensionKind Kind) {
  // The search runs from the back, so the last extension of the kind wins; null entries are
  // skipped.
  const auto found = std::find_if(List.rbegin(), List.rend(), [Kind](const auto& e) { return e && e->FExtType == Kind; });
  return found == List.rend() ? nullptr : found->get();
}

// ---- TExtension

void TExtension::Assign(TPersistent* Source) {
  auto* ext = dynamic_cast<TExtension*>(Source);
  if (ext == nullptr) return TPersistent::Assign(Source);
  // Assigning an extension to itself changes nothing.
  if (ext == this) return;
  FExtType = ext->FExtType;
  FExtRec = ext->FExtRec;
  // When the source has no data list, this one's list is left as it is.
  if (ext->FData) {
    if (!FData) FData = std::make_unique<TStringList>();
    FData->Assign(ext->FData.get());
  }
}

// ---- TGIFFrame

TGIFFrame::TGIFFrame(TGIFImage* AOwner) : FOwner(AOwner) { NewImage(); }

TGIFFrame::~TGIFFrame() = default;

void TGIFFrame::NewImage() {
  // A new shared item is made rather than the old one cleared, so other holders of the old item
  // keep their data.
  FImage = vcl::SharedImageRef<TGIFItem>(new TGIFItem);
  FGrayscale = false;
  FCorrupted = false;
  FTransparentColor = clNone;
  FTransparentIndex = -1;
  FTopLeft = TPoint(0, 0);
  FInterlaced = false;
  FLocalColors = false;
  FAnimateInterval = 0;
  FDelayAsRead.reset();
  FDisposalMethod = dmUndefined;
}

void TGIFFrame::NewBitmap() { FBitmap = std::make_unique<TBitmap>(); }

void TGIFFrame::LoadFromStream(TStream* Stream) {
  TGIFItem& item = *FImage;
  // Any earlier code data is replaced. On any failure below it is dropped, so the frame never
  // keeps half-read data and its GetWidth answers 0.
  item.FImageData = std::make_unique<TMemoryStream>();
  try {
    const TGIFImageBlock block = CopyImageBlocks(Stream, item.FImageData.get());
    FCorrupted = block.Corrupted;
    if (FCorrupted && !GIFLoadCorrupted) RaiseGifError(SReadError);
    item.FImageData->SetPosition(0);
    FInterlaced = block.Interlaced;
    FLocalColors = block.LocalTable;
    // Without a local table, the depth stays as ReadFrame set it from the global table.
    if (block.LocalTable) item.FBitsPerPixel = static_cast<BYTE>(block.Bits);
    const TGIFImageDescriptor& d = block.Descriptor;
    FTopLeft = TPoint(d.Left, d.Top);
    // A zero width or height in the descriptor takes the screen's.
    item.FWidth = d.Width != 0 ? d.Width : FOwner->FScreenWidth;
    item.FHeight = d.Height != 0 ? d.Height : FOwner->FScreenHeight;
    item.FPackedFields = d.PackedFields;
    item.FColorMap = block.LocalTable ? block.Table : FOwner->FImage->FColorMap;
  } catch (...) {
    item.FImageData.reset();
    throw;
  }
  // The extensions were moved in by ReadFrame before this call; each graphic control block among
  // them is applied in order.
  FAnimateInterval = 0;
  FDelayAsRead.reset();
  for (const auto& ext : FExtensions) {
    if (ext->FExtType != xkGraphicControl) continue;
    // The six bytes are the block size, the packed byte, the delay (low byte first), the
    // transparent index and the terminator. Delay bytes 0x64, 0x00 give 100 hundredths, an
    // interval of 1000.
    const BYTE packed = ext->FExtRec[1];
    const int delay = ext->FExtRec[2] | ext->FExtRec[3] << 8;
    const BYTE index = ext->FExtRec[4];
    // Bit 0 of the packed byte is the transparency flag. An index beyond the table leaves the
    // earlier transparency as it was.
    if (!(packed & 1)) {
      FTransparentColor = clNone;
      FTransparentIndex = -1;
    } else if (index < item.FColorMap.Count) {
      FTransparentColor = GifColorToColor(item.FColorMap.Colors[index]);
      FTransparentIndex = index;
    }
    // A delay above 6553 hundredths keeps the largest interval there is, and the delay itself
    // for the write.
    FAnimateInterval = static_cast<WORD>(Max(Min(delay * 10, 0xFFFF), FAnimateInterval));
    // With delays of 50 and 7000 in two blocks, the interval is max(500, 65535) = 65535 and the
    // delay as read is 7000.
    FDelayAsRead = static_cast<WORD>(Max(delay, FDelayAsRead.value_or(0)));
    // Bits 2 to 4 of the packed byte; the last block's value is kept.
    FDisposalMethod = static_cast<TDisposalMethod>((packed >> 2) & 7);
  }
}

// The code data of the frame can fill its pixels; a frame that claims more is damaged.
bool TGIFFrame::CodesCanFill() const {
  const TGIFItem& item = *FImage;
  const std::int64_t codeBytes = item.FImageData ? item.FImageData->GetSize() : 0;
  // The code data starts with the LZW minimum code size byte, which is the byte read here.
  const int codeSize = codeBytes > 0 ? static_cast<const BYTE*>(item.FImageData->GetMemory())[0] : 0;
  return static_cast<std::int64_t>(item.FWidth) * item.FHeight <= MaxPixelsOfCodes(codeBytes, codeSize);
}

// The codes go straight into a DIB section of the frame's depth and table, which the bitmap
// then takes over: the pixels are written once, with no BMP image in between.
void TGIFFrame::DecodeBitmap() {
  const TGIFItem& item = *FImage;
  // A 2-bit frame is decoded into a 4-bit DIB.
  const int bitCount = FrameDibBitCount(item.FBitsPerPixel);
  const std::int64_t imageSize = LzwRowStride(item.FWidth, bitCount) * item.FHeight;
  // Checked before anything is allocated, and in 64 bits, so a huge claimed size is refused rather
  // than overflowing.
  if (item.FWidth <= 0 || item.FHeight <= 0 || imageSize > kMaxGIFFrameBytes) RaiseGifError(SGIFDecodeError);
  // Codes that end in the file cannot give more pixels than they hold; those of a file cut short
  // give what they hold.
  if (!CodesCanFill()) {
    // Codes that reach their end in the data cannot be explained by a cut file, so the frame is
    // refused even when damaged frames are loaded. With GIFLoadCorrupted false, any shortfall is
    // refused.
    if (!GIFLoadCorrupted || CodeDataEnded(*item.FImageData)) RaiseGifError(SGIFDecodeError);
    FCorrupted = true;
  }
  struct {
    BITMAPINFOHEADER Header;
    std::array<RGBQUAD, 256> Colors;
  } info{};
  info.Header.biSize = sizeof info.Header;
  info.Header.biWidth = item.FWidth;
  info.Header.biHeight = item.FHeight;  // bottom-up, as the decoder writes the rows
  info.Header.biPlanes = 1;
  info.Header.biBitCount = static_cast<WORD>(bitCount);
  info.Header.biCompression = BI_RGB;
  info.Header.biSizeImage = static_cast<DWORD>(imageSize);
  GifTableToRgbQuads(item.FColorMap, info.Colors);
  // A bitmap's colour table keeps no reserved byte.
  for (RGBQUAD& quad : info.Colors) quad.rgbReserved = 0;
  void* bits = nullptr;
  vcl::GdiBitmap dib(
      CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!dib || bits == nullptr) throw EOutOfResources("Out of system resources");

  // Decoding restarts at the code size byte, wherever an earlier read left the stream.
  item.FImageData->SetPosition(0);
  bool corrupted = false;
  DecodeLzwRaster(item.FImageData.get(), info.Header, FInterlaced, FOwner->ProgressProc(), corrupted,
                  std::span<BYTE>(static_cast<BYTE*>(bits), static_cast<std::size_t>(imageSize)), item.FBitsPerPixel,
                  GIFLoadCorrupted);
  // Keeps a mark already set by the load or by CodesCanFill.
  FCorrupted = FCorrupted || corrupted;
  // The bitmap takes the section only after a full decode; when the decode throws, dib still owns
  // it and frees it.
  FBitmap->SetHandle(dib.release());
}

TBitmap* TGIFFrame::GetBitmap() {
  // A decoded bitmap is reused; decoding happens once per frame.
  if (FBitmap && !FBitmap->GetEmpty()) return FBitmap.get();
  // A new empty bitmap is put in place first, so a failed decode leaves an empty bitmap and the
  // next call tries again.
  NewBitmap();
  if (FImage->FImageData && FImage->FImageData->GetSize() > 0) WithOutOfMemoryError([this] { DecodeBitmap(); });
  return FBitmap.get();
}

int TGIFFrame::GetWidth() {
  // Without a bitmap or code data, answers 0 rather than creating an empty bitmap; otherwise the
  // frame is decoded.
  if (!FBitmap && !FImage->FImageData) return 0;
  return GetBitmap()->GetWidth();
}

int TGIFFrame::GetHeight() {
  if (!FBitmap && !FImage->FImageData) return 0;
  return GetBitmap()->GetHeight();
}

int TGIFFrame::GetColorCount() {
  // The colour table is consulted first; the bitmap's palette only when the table is empty.
  if (FImage->FColorMap.Count != 0) return FImage->FColorMap.Count;
  if (FBitmap && FBitmap->GetPalette()) return PaletteEntries(FBitmap->GetPalette());
  return 0;
}

TStringList* TGIFFrame::FindComment(bool Create) {
  TExtension* ext = FindExtensionOfKind(FExtensions, xkComment);
  if (ext == nullptr) {
    // With Create false nothing is added, and an extension without a list answers null.
    if (!Create) return nullptr;
    auto created = std::make_unique<TExtension>();
    created->FExtType = xkComment;
    ext = created.get();
    FExtensions.push_back(std::move(created));
  }
  if (!ext->FData && Create) ext->FData = std::make_unique<TStringList>();
  return ext->FData.get();
}

void TGIFFrame::SetTopLeft(const TPoint& Value) {
  if (Value.x == FTopLeft.x && Value.y == FTopLeft.y) return;
  FTopLeft = Value;
  // The screen only grows: a frame 100 wide moved to x = 50 on a screen 120 wide makes the screen
  // 150 wide.
  FOwner->FScreenWidth = static_cast<WORD>(Max(FOwner->FScreenWidth, FImage->FWidth + Value.x));
  FOwner->FScreenHeight = static_cast<WORD>(Max(FOwner->FScreenHeight, FImage->FHeight + Value.y));
  FOwner->Changed(FOwner);
}

int TGIFFrame::TransparentIndex() const {
  const TGIFColorTable& table = FImage->FColorMap;
  const bool kept = FTransparentColor != clNone && FTransparentIndex >= 0 &&
                    FTransparentIndex < std::min(table.Count, 256) &&
                    GifColorToColor(table.Colors[FTransparentIndex]) == (ColorToRGB(FTransparentColor) & kRgbMask);
  // The stored index is kept only while its table entry still holds the colour; otherwise, for
  // example after SetTransparentColor, the table is searched.
  return kept ? FTransparentIndex : ColorIndexInTable(table, FTransparentColor);
}

template <class T>
void TGIFFrame::SetProperty(T& Field, T Value, T Default) {
  // Setting an equal value neither raises the version nor notifies.
  if (Field == Value) return;
  Field = Value;
  // Any value other than the default makes the image 89a, and going back to the default does not
  // lower it.
  if (Value != Default) FOwner->FVersion = gv89a;
  FOwner->Changed(FOwner);
}

void TGIFFrame::SetTransparentColor(TColor Value) { SetProperty(FTransparentColor, Value, clNone); }
void TGIFFrame::SetAnimateInterval(WORD Value) {
  // A new interval drops the file's delay, so the interval is the value that counts from then on.
  if (Value != FAnimateInterval) FDelayAsRead.reset();
  SetProperty(FAnimateInterval, Value, WORD{0});
}
void TGIFFrame::SetDisposalMethod(TDisposalMethod Value) { SetProperty(FDisposalMethod, Value, dmUndefined); }

// ---- TGIFImage

TGIFImage::TGIFImage() {
  NewImage();
  SetTransparent(true);
}

// No change handler runs from here on.
TGIFImage::~TGIFImage() { OnChange = nullptr; }

void TGIFImage::ClearFrames() { FItems.clear(); }

void TGIFImage::NewImage() {
  FImage = vcl::SharedImageRef<TGIFData>(new TGIFData);
  ClearFrames();
  FCorrupted = false;
  FFrameIndex = -1;
  FBackgroundColor = clNone;
  // A fresh image plays once and does not loop until an application block says so.
  FRepeatCount = 1;
  FLooping = false;
  FVersion = gvUnknown;
}

void TGIFImage::UniqueImage() {
  if (!FImage) return NewImage();
  // Copy on write: only shared data is copied, and only its global fields, since the frames are
  // held by each image.
  if (FImage->GetRefCount() < 2) return;
  auto* copy = new TGIFData;
  vcl::SharedImageRef<TGIFData> fresh(copy);
  copy->FComment.Assign(&FImage->FComment);
  copy->FAspectRatio = FImage->FAspectRatio;
  copy->FBitsPerPixel = FImage->FBitsPerPixel;
  copy->FColorResBits = FImage->FColorResBits;
  copy->FColorMap = FImage->FColorMap;
  FImage = fresh;
}

void TGIFImage::SetComment(TStringList* Value) {
  UniqueImage();
  FImage->FComment.Assign(Value);
}

TGIFFrame* TGIFImage::GetFrames(int Index) const {
  if (Index < 0 || Index >= GetCount()) throw EListError(Format("List index out of bounds (%d)", Index));
  return FItems[static_cast<std::size_t>(Index)].get();
}

bool TGIFImage::GetEmpty() {
  if (FItems.empty()) return true;
  // The current frame is clamped into range, so an index of -1 looks at frame 0.
  TGIFFrame* frame = GetFrames(Min(Max(FFrameIndex, 0), GetCount() - 1));
  const bool hasBitmap = frame->FBitmap && !frame->FBitmap->GetEmpty();
  const bool hasData = frame->FImage->FImageData && frame->FImage->FImageData->GetSize() > 0;
  return !hasBitmap && !hasData;
}

int TGIFImage::GetWidth() {
  // Asking for the width decodes the current frame.
  if (GetEmpty() || FFrameIndex < 0 || FFrameIndex >= GetCount()) return 0;
  return GetFrames(FFrameIndex)->GetBitmap()->GetWidth();
}

int TGIFImage::GetHeight() {
  if (GetEmpty() || FFrameIndex < 0 || FFrameIndex >= GetCount()) return 0;
  return GetFrames(FFrameIndex)->GetBitmap()->GetHeight();
}

WORD TGIFImage::GetScreenWidth() { return GetEmpty() ? 0 : FScreenWidth; }
WORD TGIFImage::GetScreenHeight() { return GetEmpty() ? 0 : FScreenHeight; }

bool TGIFImage::GetCorrupted() const {
  return FCorrupted || std::any_of(FItems.begin(), FItems.end(), [](const auto& f) { return f->FCorrupted; });
}

TColor TGIFImage::GetTransparentColor() const {
  if (FItems.empty() || FFrameIndex < 0) return clNone;
  return GetFrames(FFrameIndex)->FTransparentColor;
}

bool TGIFImage::GetTransparent() {
  // Needs both the graphic's own flag and at least one frame with a transparent colour.
  return TGraphic::GetTransparent() &&
         std::any_of(FItems.begin(), FItems.end(), [](const auto& f) { return f->FTransparentColor != clNone; });
}

HPALETTE TGIFImage::GetPalette() { return FItems.empty() ? nullptr : GetBitmap()->GetPalette(); }

TPixelFormat TGIFImage::GetPixelFormat() {
  if (GetEmpty()) return pfDevice;
  // The widest format among the global table and the frames, compared with std::max on the enum. A
  // 16-colour global table gives pf4bit; one frame with a 256-colour local table raises it to
  // pf8bit.
  TPixelFormat result = PixelFormatForColorCount(FImage->FColorMap.Count);
  for (const auto& frame : FItems) {
    const bool hasData = frame->FImage->FImageData && frame->FImage->FImageData->GetSize() > 0;
    // A frame without data is judged by its bitmap; a frame with data and no local table adds
    // nothing beyond the global table.
    if (!hasData && frame->FBitmap) result = std::max(result, GetBitmapPixelFormat(frame->FBitmap.get()));
    else if (hasData && frame->FLocalColors)
      result = std::max(result, PixelFormatForColorCount(frame->FImage->FColorMap.Count));
  }
  return result;
}

bool TGIFImage::Equals(TGraphic* Graphic) const {
  auto* gif = dynamic_cast<TGIFImage*>(Graphic);
  // Two images are equal only when they share the same data object, not when their contents match.
  return gif != nullptr && gif->FImage.get() == FImage.get();
}

std::unique_ptr<TGraphic> TGIFImage::NewGraphic() const { return std::make_unique<TGIFImage>(); }

void TGIFImage::DoProgress(TProgressStage Stage, BYTE PercentDone, const AnsiString& Msg) {
  Progress(this, Stage, PercentDone, false, TRect(0, 0, 0, 0), Msg);
}

TProgressProc TGIFImage::ProgressProc() {
  // The procedure captures this, so it is used only while the image lives.
  return [this](TProgressStage Stage, BYTE PercentDone, const AnsiString& Msg) { DoProgress(Stage, PercentDone, Msg); };
}

void TGIFImage::DropFramesFrom(std::size_t Index) {
  FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(Index), FItems.end());
  // Dropping every frame leaves the index at -1.
  FFrameIndex = std::min(FFrameIndex, GetCount() - 1);
}

void TGIFImage::DecodeAllFrames() {
  for (std::size_t i = 0; i < FItems.size(); ++i) {
    try {
      FItems[i]->GetBitmap();
    } catch (const EAbort&) {
      DropFramesFrom(i);
      FCorrupted = true;
      return;
    }
  }
}

// ---- Reading

void TGIFImage::LoadFromStream(TStream* Stream) {
  ReadStream(Stream->GetSize() - Stream->GetPosition(), Stream, true);
}

void TGIFImage::LoadFromResourceName(HINSTANCE Instance, const AnsiString& ResName, LPCSTR ResType) {
  TResourceStream stream(Instance, ResName, ResType);
  LoadFromStream(&stream);
}

void TGIFImage::LoadFromResourceID(HINSTANCE Instance, int ResID, LPCSTR ResType) {
  TResourceStream stream(Instance, ResID, ResType);
  LoadFromStream(&stream);
}

void TGIFImage::ReadData(TStream* Stream) {
  std::int32_t size = 0;
  // A 32-bit length comes before the data; a negative or too large length raises EReadError in
  // ReadFrames.
  Stream->ReadBuffer(&size, sizeof size);
  ReadStream(size, Stream, true);
}

void TGIFImage::ReadSignature(TStream* Stream) {
  FVersion = gvUnknown;
  char text[3];
  Stream->ReadBuffer(text, 3);
  // The signature and version are compared case-insensitively.
  if (UpperCase(AnsiString(text, 3)) != "GIF") RaiseGifError(SGIFVersion);
  Stream->ReadBuffer(text, 3);
  const AnsiString version = UpperCase(AnsiString(text, 3));
  for (TGIFVersion v : {gv87a, gv89a})
    if (version == UpperCase(GIFVersionName(v))) FVersion = v;
  if (FVersion == gvUnknown) RaiseGifError(SGIFVersion);
}

// Reads the seven screen descriptor bytes: width and height low byte first, the packed byte, the
// background index and the aspect ratio.
TGIFImage::TScreenDescriptor TGIFImage::ReadScreenDescriptor(TStream* Stream) {
  BYTE d[7];
  Stream->ReadBuffer(d, sizeof d);
  FScreenWidth = static_cast<WORD>(d[0] | d[1] << 8);
  FScreenHeight = static_cast<WORD>(d[2] | d[3] << 8);
  FImage->FAspectRatio = d[6];
  // A packed byte of 0xF7 gives 8 bits per pixel and 8 bits of colour resolution, and its top bit
  // marks a global table.
  FImage->FBitsPerPixel = static_cast<BYTE>((d[4] & 7) + 1);
  FImage->FColorResBits = static_cast<BYTE>(((d[4] & 0x70) >> 4) + 1);
  return {d[4], d[5]};
}

void TGIFImage::ReadGlobalColorTable(TStream* Stream, const TScreenDescriptor& Screen) {
  if (!(Screen.PackedFields & 0x80)) return;
  TGIFColorTable& table = FImage->FColorMap;
  // The table holds 2 to the power of the depth entries: 8 bits give 256.
  table.Count = 1 << FImage->FBitsPerPixel;
  Stream->ReadBuffer(table.Colors, table.Count * static_cast<int>(sizeof(TGIFColorItem)));
  // A background index beyond the table leaves the background at clNone.
  if (Screen.BackgroundIndex < table.Count) FBackgroundColor = GifColorToColor(table.Colors[Screen.BackgroundIndex]);
}

void TGIFImage::ReadExtensionBlock(TStream* Stream, TExtensionList& Pending) {
  auto ext = std::make_unique<TExtension>();
  const BYTE label = ReadByte(Stream);
  std::size_t fixed = 0;
  switch (label) {
    // Each fixed size includes the block size byte: 4 data bytes plus the terminator for a graphic
    // control, 12 for plain text, 11 for the application name.
    case 0xF9: ext->FExtType = xkGraphicControl, fixed = 6; break;
    case 0xFE: ext->FExtType = xkComment; break;
    case 0x01: ext->FExtType = xkPlainText, fixed = 13; break;
    case 0xFF: ext->FExtType = xkApplication, fixed = 12; break;
    default: RaiseGifError(Format(SBadGIFExtension, label));
  }
  Stream->ReadBuffer(ext->FExtRec.data(), static_cast<int>(fixed));
  // Sub-blocks are read for every kind but the graphic control, whose terminator is already among
  // its six bytes.
  if (ext->FExtType != xkGraphicControl) ext->FData = ReadSubBlocks(Stream);
  switch (ext->FExtType) {
    // A plain text block is dropped, and with it the extensions gathered for it, so they never
    // reach the next frame.
    case xkPlainText: Pending.clear(); return;
    case xkApplication:
      if (WORD repeat = 0; IsLoopingBlock(*ext, repeat)) {
        FLooping = true;
        // An application block is kept only as loop settings. A count of 65535 is capped at 30000.
        FRepeatCount = static_cast<WORD>(Min(repeat, 30000));
      }
      return;
    default: Pending.push_back(std::move(ext));
  }
}

void TGIFImage::ReadFrame(TStream* Stream, TExtensionList& Pending) {
  // The frame count is capped, so a file of endless tiny frames is refused.
  if (GetCount() >= kMaxGIFFrames) RaiseGifError(SGIFDecodeError);
  auto frame = std::make_unique<TGIFFrame>(this);
  // Each frame starts with the global table's depth, which a local table replaces in
  // LoadFromStream.
  if (FImage->FColorMap.Count > 0) frame->FImage->FBitsPerPixel = static_cast<BYTE>(BitsForColorCount(FImage->FColorMap.Count));
  frame->FExtensions = std::move(Pending);
  // A moved-from vector has no guaranteed contents, so it is cleared for the next frame.
  Pending.clear();
  frame->LoadFromStream(Stream);
  // Added only after a full load, so a frame that fails to load is never listed.
  FItems.push_back(std::move(frame));
}

void TGIFImage::AddTrailingComments(const TExtensionList& Pending) {
  TStringList& comment = FImage->FComment;
  for (const auto& ext : Pending) {
    if (ext->FExtType != xkComment) continue;
    // Separate comment blocks are joined with a blank line between them.
    if (comment.GetCount() > 0) comment.Add("\r\n\r\n");
    comment.AddStrings(ext->FData.get());
  }
}

void TGIFImage::ReadStream(std::int64_t Size, TStream* Stream, bool ReadFirstFrame) {
  WithOutOfMemoryError([&] { ReadFrames(Size, Stream, ReadFirstFrame); });
}

void TGIFImage::ReadFrames(std::int64_t Size, TStream* Stream, bool ReadFirstFrame) {
  // Everything already held is dropped first, so a failed read leaves the frames read up to the
  // failure.
  NewImage();
  // Nothing is taken for bytes the source does not hold.
  if (Size < 0 || Size > Stream->GetSize() - Stream->GetPosition()) throw EReadError("Stream read error");
  // The copy goes before the first frame is decoded, which needs only the frame's own data.
  if (Size > 0) {
    TMemoryStream data;
    // The source advances by Size; all parsing after this works on the copy in memory.
    data.CopyFrom(Stream, Size);
    data.SetPosition(0);
    ReadSignature(&data);
    ReadGlobalColorTable(&data, ReadScreenDescriptor(&data));
    BYTE c = NextByte(&data);
    // Stops at a 0 byte, a trailer or the end of the data.
    while (c != 0 && c != ';' && !Exhausted(&data)) {
      TExtensionList pending;
      while (c == '!') {
        ReadExtensionBlock(&data, pending);
        c = Exhausted(&data) ? ';' : ReadByte(&data);
      }
      if (c == ',') {
        ReadFrame(&data, pending);
        if (Exhausted(&data)) {
          c = ';';
        } else {
          // Zero bytes between blocks are skipped; any byte that starts no block ends the read as
          // if it were a 0.
          do c = ReadByte(&data);
          while (c == 0 && !Exhausted(&data));
          if (c != '!' && c != ',' && c != ';') c = 0;
        }
      } else {
        // Extensions not followed by a frame become the image's comments, but only while it has
        // none. Any other byte but 0 or ';' is refused.
        if (FImage->FComment.GetCount() == 0 && !pending.empty()) AddTrailingComments(pending);
        else if (c != 0 && c != ';') RaiseGifError(SReadError);
      }
    }
  }
  if (!FItems.empty()) {
    FFrameIndex = 0;
    if (ReadFirstFrame) {
      try {
        // Only the first frame is decoded here; a frame that fails is removed, the index is set to
        // min(0, count - 1), and the error is rethrown.
        FItems[0]->GetBitmap();
      } catch (...) {
        FItems.erase(FItems.begin());
        FFrameIndex = std::min(FFrameIndex, GetCount() - 1);
        throw;
      }
    }
  }
  SetPaletteModified(true);
  Changed(this);
}

