// Writing a TGIFImage as a GIF stream, assembled whole in memory before the target sees a
// byte, and encoding a frame that holds only a bitmap.
#include <algorithm>
#include <cstring>

#include "imaging/QmGIF.h"
#include "imaging/QmGIFTexts.h"
#include "imaging/QmGraph.h"

namespace {

void WriteByte(TStream* Stream, BYTE Value) { Stream->WriteBuffer(&Value, 1); }

// Writes the low byte first; 0x1234 is written as 34 12.
void WriteWord(TStream* Stream, int Value) {
  const BYTE bytes[2] = {static_cast<BYTE>(Value), static_cast<BYTE>(Value >> 8)};
  Stream->WriteBuffer(bytes, 2);
}

void WriteGifHeader(TStream* Stream, TGIFVersion Version) {
  const AnsiString header = "GIF" + GIFVersionName(Version);
  Stream->WriteBuffer(header.data(), static_cast<int>(header.size()));
}

// Each line as one sub-block of at most 255 bytes (an empty line writes none), then the end.
void WriteSubBlocks(TStream* Stream, const TStringList* Lines) {
  // A null list writes only the terminating zero. A line longer than 255 bytes is cut, so a
  // 300-byte line writes 255.
  for (int i = 0; Lines && i < Lines->GetCount(); ++i) {
    const AnsiString& line = Lines->GetStrings(i);
    const auto n = static_cast<BYTE>(line.size() > 255 ? 255 : line.size());
    if (n == 0) continue;
    WriteByte(Stream, n);
    Stream->WriteBuffer(line.data(), n);
  }
  WriteByte(Stream, 0);
}

void WriteExtensionList(TStream* Stream, const TExtensionList& List) {
  // Both tables are indexed by FExtType. The graphic control's 6 fixed bytes are its size byte 4,
  // four data bytes and its terminator, so it gets no sub-blocks. A comment has no fixed bytes and
  // only sub-blocks.
  static constexpr BYTE kLabels[] = {0xF9, 0x01, 0xFF, 0xFE};
  static constexpr int kFixedBytes[] = {6, 13, 12, 0};
  for (const auto& ext : List) {
    if (!ext) continue;
    WriteByte(Stream, 0x21);
    WriteByte(Stream, kLabels[ext->FExtType]);
    Stream->WriteBuffer(ext->FExtRec.data(), kFixedBytes[ext->FExtType]);
    if (ext->FExtType != xkGraphicControl) WriteSubBlocks(Stream, ext->FData.get());
  }
}

void WriteLoopBlock(TStream* Stream, WORD RepeatCount) {
  // An application block with an 11-byte identifier, then a 3-byte sub-block that starts with 1
  // and is followed by the repeat count and the terminator.
  static constexpr BYTE kHead[] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03, 0x01};
  Stream->WriteBuffer(kHead, sizeof kHead);
  WriteWord(Stream, RepeatCount);
  WriteByte(Stream, 0);
}

// The smallest n from 1 up with 2^n at least Count.
int TableBits(int Count) {
  // Count 0 or 1 gives 1, 3 gives 2, 256 gives 8, and anything larger stays at 8.
  int n = 1;
  while ((1 << n) < Count && n < 8) ++n;
  return n;
}

}  // namespace

// ---- TGIFImage

void TGIFImage::SaveToStream(TStream* Stream) { WriteStream(Stream, false); }

// The same stream, with its 32-bit size in front.
void TGIFImage::WriteData(TStream* Stream) { WriteStream(Stream, true); }

// The screen is the largest right and bottom edge over all frames; an image with no frames gives 0
// by 0.
void TGIFImage::UpdateScreenSize() {
  int width = 0;
  int height = 0;
  for (const auto& frame : FItems) {
    width = Max(width, frame->GetWidth() + frame->FTopLeft.x);
    height = Max(height, frame->GetHeight() + frame->FTopLeft.y);
  }
  FScreenWidth = static_cast<WORD>(width);
  FScreenHeight = static_cast<WORD>(height);
}

void TGIFImage::WriteScreenDescriptor(TStream* Stream) {
  UpdateScreenSize();
  const TGIFColorTable& table = FImage->FColorMap;
  BYTE packed = 0;
  BYTE background = 0;
  if (table.Count > 0) {
    // 0x80 marks a global table, bits 4-6 hold the colour resolution, and bits 0-2 hold the table
    // size minus 1. With both at 8 this gives 0xF7.
    packed = static_cast<BYTE>(0x80 + (BitsForColorCount(table.Count) - 1) * 16 + (FImage->FBitsPerPixel - 1));
    // A background colour missing from the table is written as index 0.
    if (const int index = ColorIndexInTable(table, FBackgroundColor); index >= 0) background = static_cast<BYTE>(index);
  }
  WriteWord(Stream, FScreenWidth);
  WriteWord(Stream, FScreenHeight);
  const BYTE rest[3] = {packed, background, FImage->FAspectRatio};
  Stream->WriteBuffer(rest, 3);
  if (table.Count > 0) Stream->WriteBuffer(table.Colors, table.Count * static_cast<int>(sizeof(TGIFColorItem)));
}

// Frames without code data are encoded from their bitmap. With ReverseDecode, a bitmap that has no
// palette is dropped and rebuilt by GetBitmap from the new data; an abort during that rebuild is
// ignored.
void TGIFImage::EncodeFrames(bool ReverseDecode) {
  for (const auto& frame : FItems) {
    TGIFItem& item = *frame->FImage;
    if (!item.FImageData || item.FImageData->GetSize() == 0) {
      item.FImageData.reset();
      frame->EncodeRasterData();
      if (ReverseDecode && frame->FBitmap && frame->FBitmap->GetPalette() == nullptr) {
        frame->FBitmap.reset();
        try {
          frame->GetBitmap();
        } catch (const EAbort&) {
        }
      }
    }
    // Every frame's extensions are updated, including frames already encoded.
    frame->UpdateExtensions();
  }
}

void TGIFImage::EncodeAllFrames() { EncodeFrames(true); }

void TGIFImage::WriteStream(TStream* Stream, bool WriteSize) {
  if (FItems.empty()) RaiseGifError(SNoGIFData);
  // Encoding and UpdateExtensions can raise the version to 89a, so this runs before the header is
  // written.
  EncodeFrames(false);
  TMemoryStream buffer;
  // A global comment needs 89a, and this must be set before the header.
  if (FImage->FComment.GetCount() > 0) FVersion = gv89a;
  WriteGifHeader(&buffer, FVersion);
  WriteScreenDescriptor(&buffer);
  // The loop block is written only for looping images of two or more frames.
  if (FLooping && FItems.size() >= 2) WriteLoopBlock(&buffer, FRepeatCount);
  for (const auto& frame : FItems) {
    WriteExtensionList(&buffer, frame->FExtensions);
    WriteByte(&buffer, 0x2C);
    frame->WriteImageDescriptor(&buffer);
    frame->WriteLocalColorMap(&buffer);
    frame->WriteRasterData(&buffer);
  }
  if (FImage->FComment.GetCount() > 0) {
    WriteByte(&buffer, 0x21);
    WriteByte(&buffer, 0xFE);
    WriteSubBlocks(&buffer, &FImage->FComment);
  }
  WriteByte(&buffer, 0x3B);
  if (WriteSize) {
    // The size counts the buffer only, not its own 4 bytes.
    const auto size = static_cast<std::int32_t>(buffer.GetSize());
    Stream->WriteBuffer(&size, sizeof size);
  }
  buffer.SaveToStream(Stream);
}

// ---- TGIFFrame

void TGIFFrame::UpdateExtensions() {
  TExtension* control = FindExtensionOfKind(FExtensions, xkGraphicControl);
  if (control == nullptr &&
      (FAnimateInterval != 0 || FTransparentColor != clNone || FDisposalMethod != dmUndefined)) {
    auto created = std::make_unique<TExtension>();
    created->FExtType = xkGraphicControl;
    created->FExtRec[0] = 4;
    control = created.get();
    FExtensions.push_back(std::move(created));
  }
  if (control) {
    std::array<BYTE, 13>& rec = control->FExtRec;
    // The delay read from the file takes precedence. Otherwise the interval is divided by 10, so
    // 250 becomes 25.
    const int delay = FDelayAsRead.value_or(static_cast<WORD>(FAnimateInterval / 10));
    rec[2] = static_cast<BYTE>(delay);
    rec[3] = static_cast<BYTE>(delay >> 8);
    if (const int index = TransparentIndex(); index >= 0) {
      rec[4] = static_cast<BYTE>(index);
      // Bit 0 of the packed byte flags the transparent index in byte 4.
      rec[1] |= 1;
    } else {
      rec[1] &= static_cast<BYTE>(~1);
    }
    // The disposal method goes into bits 2-4, and 0xE3 keeps the other bits; disposal 2 gives
    // 0x08.
    rec[1] = static_cast<BYTE>((rec[1] & 0xE3) | (FDisposalMethod << 2));
  }
  // Comment extensions without lines are removed.
  std::erase_if(FExtensions, [](const auto& ext) {
    return ext->FExtType == xkComment && (!ext->FData || ext->FData->GetCount() == 0);
  });
  // Any remaining extension requires 89a.
  if (!FExtensions.empty()) FOwner->FVersion = gv89a;
}

void TGIFFrame::WriteImageDescriptor(TStream* Stream) {
  BYTE packed = 0;
  if (FLocalColors) {
    // The local table's bit count is recomputed from its Count; 20 colours give 5 bits and a
    // packed byte of 0x84.
    FImage->FBitsPerPixel = static_cast<BYTE>(TableBits(FImage->FColorMap.Count));
    packed = static_cast<BYTE>(0x80 + (FImage->FBitsPerPixel - 1));
  }
  if (FInterlaced) packed |= 0x40;
  WriteWord(Stream, FTopLeft.x);
  WriteWord(Stream, FTopLeft.y);
  WriteWord(Stream, FImage->FWidth);
  WriteWord(Stream, FImage->FHeight);
  WriteByte(Stream, packed);
}

void TGIFFrame::WriteLocalColorMap(TStream* Stream) {
  // The whole table the descriptor announces, so a table of no colours still has its size.
  if (FLocalColors) Stream->WriteBuffer(FImage->FColorMap.Colors, (1 << FImage->FBitsPerPixel) * 3);
}

void TGIFFrame::WriteRasterData(TStream* Stream) {
  if (!FImage->FImageData) return;
  FImage->FImageData->SaveToStream(Stream);
  // Codes of a file that was cut short get the zero block it lost.
  if (FImage->FImageData->GetSize() > 0 && !CodeDataEnded(*FImage->FImageData)) WriteByte(Stream, 0);
}

void TGIFFrame::EncodeRasterData() {
  if (!FBitmap || FBitmap->GetEmpty()) RaiseGifError(SNoGIFData);
  const TPixelFormat format = GetBitmapPixelFormat(FBitmap.get());
  std::unique_ptr<TMemoryStream> stream;
  // A paletted bitmap is saved as it is; any other format is reduced to 8 bits, grey when the
  // frame is grey.
  if (format == pf1bit || format == pf4bit || format == pf8bit) {
    stream = std::make_unique<TMemoryStream>();
  } else {
    const TMappingMethod method = FGrayscale ? mmGrayscale : DefaultMappingMethod;
    stream = BitmapToMemoryStream(FBitmap.get(), pf8bit, method);
    if (method == mmGrayscale) FGrayscale = true;
  }
  // An empty stream here marks the paletted route.
  if (stream->GetSize() == 0) FBitmap->SaveToStream(stream.get());
  EncodeBitmapStream(stream.get());
}

void TGIFFrame::EncodeBitmapStream(TMemoryStream* Stream) {
  Stream->SetPosition(0);
  const auto* bytes = static_cast<const BYTE*>(Stream->GetMemory());
  const std::int64_t size = Stream->GetSize();
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  // 54 is the file header plus the info header. A shorter stream leaves both zeroed, so its bit
  // count of 0 raises the error.
  if (size >= 54) {
    std::memcpy(&file, bytes, sizeof file);
    std::memcpy(&info, bytes + sizeof file, sizeof info);
  }
  int colors = 0;
  switch (info.biBitCount) {
    case 1: colors = 2; break;
    case 4: colors = 16; break;
    case 8: colors = 256; break;
    default: RaiseGifError(SGIFEncodeError);
  }
  // A width of 10 at 4 bits gives (40 + 31) / 32 * 4 = 8 bytes per row, times the height.
  const std::int64_t imageBytes = LzwRowStride(info.biWidth, info.biBitCount) * info.biHeight;
  // The palette at 54 and the pixels at bfOffBits must both fit inside the stream.
  if (info.biWidth <= 0 || info.biHeight <= 0 || 54 + 4 * colors > size || file.bfOffBits + imageBytes > size)
    RaiseGifError(SGIFEncodeError);
  FInterlaced = false;
  // The colours are taken from offset 54, right after the two headers.
  RgbQuadsToGifTable(FImage->FColorMap, std::span(reinterpret_cast<const RGBQUAD*>(bytes + 54), static_cast<std::size_t>(colors)),
                     colors);
  if (FImage->FImageData) FImage->FImageData->SetSize(0);
  else FImage->FImageData = std::make_unique<TMemoryStream>();
  try {
    EncodeLzwRaster(FImage->FImageData.get(), info, false, FOwner->ProgressProc(),
                    std::span(bytes + file.bfOffBits, static_cast<std::size_t>(imageBytes)));
  } catch (const EAbort&) {
    // An abort resets the item, so no half-written code data remains, and the abort is rethrown.
    NewImage();
    throw;
  }
  TGIFItem& item = *FImage;
  item.FBitsPerPixel = static_cast<BYTE>(TableBits(item.FColorMap.Count));
  TGIFData& global = *FOwner->FImage;
  // The first frame encoded while the global table is empty supplies it. Every later frame writes
  // its own table as a local one.
  if (global.FColorMap.Count > 0) {
    FLocalColors = true;
  } else {
    global.FColorMap = item.FColorMap;
    global.FBitsPerPixel = item.FBitsPerPixel;
    FLocalColors = false;
  }
  item.FWidth = info.biWidth;
  item.FHeight = info.biHeight;
  // The screen only grows here; UpdateScreenSize recomputes it when the image is written.
  FOwner->FScreenWidth = static_cast<WORD>(Max(FOwner->FScreenWidth, item.FWidth + FTopLeft.x));
  FOwner->FScreenHeight = static_cast<WORD>(Max(FOwner->FScreenHeight, item.FHeight + FTopLeft.y));
}
