// The GIF library through memory callbacks. Its rasters are in display order on both ends: it
// interlaces on writing and de-interlaces on reading.
#include "tests/imaging/GiflibReference.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace giflib_ref {

namespace {

// The encoder's UserData: WriteBytes appends everything the library writes here.
struct Output {
  std::vector<std::uint8_t> bytes;
};
// The decoder's UserData: the whole file and the read position within it.
struct Input {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

// Every byte is always taken, so the library never sees a short write.
int WriteBytes(GifFileType* gif, const GifByteType* data, int count) {
  auto* out = static_cast<Output*>(gif->UserData);
  out->bytes.insert(out->bytes.end(), data, data + count);
  return count;
}

// Copies no more than is left: with 10 bytes, at 8 and count 4, n is 2 and at becomes 10; a later
// call returns 0, which the library takes as the file ending.
int ReadBytes(GifFileType* gif, GifByteType* data, int count) {
  auto* in = static_cast<Input*>(gif->UserData);
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), in->bytes.size() - in->at);
  std::memcpy(data, in->bytes.data() + in->at, n);
  in->at += n;
  return static_cast<int>(n);
}

// Uses "unknown error" when the library has no text for the code.
[[noreturn]] void Fail(const char* what, int error) {
  const char* text = GifErrorString(error);
  throw std::runtime_error(std::string(what) + ": " + (text ? text : "unknown error"));
}

// What the encoder reads, held here: its close frees the file record and nothing it points at.
struct EncoderInput {
  // Frees each colour table made by MapOf when the input goes out of scope.
  struct Map {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
  };
  std::vector<std::unique_ptr<ColorMapObject, Map>> maps;
  std::vector<SavedImage> images;
  std::vector<std::vector<ExtensionBlock>> extensions;
  std::vector<std::vector<GifByteType>> bytes;

  // No colours means no table: the descriptor gets nullptr.
  ColorMapObject* MapOf(const std::vector<Rgb>& colors) {
    if (colors.empty()) return nullptr;
    std::vector<GifColorType> entries;
    for (const Rgb& c : colors) entries.push_back({c.r, c.g, c.b});
    maps.emplace_back(GifMakeMapObject(static_cast<int>(colors.size()), entries.data()));
    return maps.back().get();
  }
  // The data pointer stays valid when the outer vector grows, because moving an inner vector keeps
  // its buffer.
  GifByteType* Keep(std::vector<GifByteType> data) {
    bytes.push_back(std::move(data));
    return bytes.back().data();
  }
};

// A missing table gives an empty list, the same as "empty for none" in Image and Frame.
std::vector<Rgb> ColorsOf(const ColorMapObject* map) {
  std::vector<Rgb> colors;
  if (map == nullptr) return colors;
  for (int i = 0; i < map->ColorCount; ++i) colors.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
  return colors;
}

// Closes a decoder on every way out.
struct Decoder {
  // Opens and slurps the whole file at once.
  explicit Decoder(Input& input) {
    int error = 0;
    gif = DGifOpen(&input, ReadBytes, &error);
    if (gif == nullptr) Fail("DGifOpen", error);
    if (DGifSlurp(gif) != GIF_OK) {
      // The error code is saved first, since closing frees the record it sits in.
      const int code = gif->Error;
      DGifCloseFile(gif, &error);
      Fail("DGifSlurp", code);
    }
  }
  ~Decoder() {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  GifFileType* gif = nullptr;
};

}  // namespace

// Builds the library's in-memory file record from the Image, then lets EGifSpew write all of it
// through WriteBytes.
std::vector<std::uint8_t> Write(const Image& image) {
  EncoderInput input;
  // Sized once before the loop, so the pointers into images and extensions that the record keeps
  // never move.
  input.images.resize(image.frames.size());
  input.extensions.resize(image.frames.size());
  for (std::size_t i = 0; i < image.frames.size(); ++i) {
    const Frame& f = image.frames[i];
    std::vector<ExtensionBlock>& blocks = input.extensions[i];
    // The loop block goes only with the first frame: the name, then the sub-block 1, low byte,
    // high byte; a count of 300 gives 1, 44, 1.
    if (i == 0 && image.loopCount >= 0) {
      const char* name = "NETSCAPE2.0";
      blocks.push_back({11, input.Keep({name, name + 11}), APPLICATION_EXT_FUNC_CODE});
      blocks.push_back({3, input.Keep({1, static_cast<GifByteType>(image.loopCount & 0xFF),
                                       static_cast<GifByteType>(image.loopCount >> 8)}),
                        CONTINUE_EXT_FUNC_CODE});
    }
    // A control block is written when any of the three is set; an unset delay or disposal is
    // written as 0, while transparent passes as it is.
    if (f.delay >= 0 || f.disposal >= 0 || f.transparent >= 0) {
      const GraphicsControlBlock gcb{std::max(f.disposal, 0), false, std::max(f.delay, 0), f.transparent};
      std::vector<GifByteType> control(4);
      EGifGCBToExtension(&gcb, control.data());
      blocks.push_back({4, input.Keep(std::move(control)), GRAPHICS_EXT_FUNC_CODE});
    }
    SavedImage& saved = input.images[i];
    saved.ImageDesc = {f.left, f.top, f.width, f.height, f.interlaced, input.MapOf(f.colors)};
    // A copy of the indices in display order; the library interlaces them itself when the frame is
    // flagged.
    saved.RasterBits = input.Keep(f.indices);
    saved.ExtensionBlockCount = static_cast<int>(blocks.size());
    saved.ExtensionBlocks = blocks.empty() ? nullptr : blocks.data();
  }
  Output out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteBytes, &error);
  if (gif == nullptr) Fail("EGifOpen", error);
  gif->SWidth = image.width;
  gif->SHeight = image.height;
  gif->SColorResolution = image.colorResolution;
  gif->SBackGroundColor = image.background;
  gif->SColorMap = input.MapOf(image.colors);
  gif->ImageCount = static_cast<int>(input.images.size());
  gif->SavedImages = input.images.data();
  if (EGifSpew(gif) != GIF_OK) Fail("EGifSpew", error);  // closes the file either way
  // The bytes WriteBytes collected.
  return std::move(out.bytes);
}

// Frames without a control block keep the -1 defaults.
Image Read(std::span<const std::uint8_t> bytes) {
  Input input{bytes};
  Decoder decoder(input);
  GifFileType* gif = decoder.gif;
  Image image;
  image.width = gif->SWidth;
  image.height = gif->SHeight;
  image.colorResolution = gif->SColorResolution;
  image.colors = ColorsOf(gif->SColorMap);
  image.background = gif->SBackGroundColor;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& saved = gif->SavedImages[i];
    Frame f;
    f.left = saved.ImageDesc.Left;
    f.top = saved.ImageDesc.Top;
    f.width = saved.ImageDesc.Width;
    f.height = saved.ImageDesc.Height;
    f.interlaced = saved.ImageDesc.Interlace;
    f.colors = ColorsOf(saved.ImageDesc.ColorMap);
    // The slurped raster holds width x height bytes, already de-interlaced.
    f.indices.assign(saved.RasterBits, saved.RasterBits + static_cast<std::size_t>(f.width) * f.height);
    GraphicsControlBlock gcb;
    if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) {
      f.delay = gcb.DelayTime;
      f.disposal = gcb.DisposalMode;
      f.transparent = gcb.TransparentColor;
    }
    image.frames.push_back(std::move(f));
  }
  return image;
}

// Reads one pixel at a time, so a cut frame yields the pixels decoded before the cut instead of
// failing the whole read.
std::vector<std::uint8_t> FirstFramePixels(std::span<const std::uint8_t> bytes) {
  Input input{bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&input, ReadBytes, &error);
  if (gif == nullptr) Fail("DGifOpen", error);
  // Closes the file on every way out, including each Fail.
  const std::unique_ptr<GifFileType, void (*)(GifFileType*)> closer(gif, [](GifFileType* g) {
    int ignored = 0;
    DGifCloseFile(g, &ignored);
  });
  std::vector<std::uint8_t> pixels;
  GifRecordType type = UNDEFINED_RECORD_TYPE;
  // Skips the extensions before the first image by walking their sub-blocks until the library
  // returns none.
  while (DGifGetRecordType(gif, &type) == GIF_OK && type == EXTENSION_RECORD_TYPE) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) != GIF_OK) Fail("DGifGetExtension", gif->Error);
    while (block != nullptr)
      if (DGifGetExtensionNext(gif, &block) != GIF_OK) Fail("DGifGetExtensionNext", gif->Error);
  }
  // Any other record, such as the trailer, or a descriptor that fails to read, raises.
  if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) != GIF_OK) Fail("DGifGetImageDesc", gif->Error);
  // Pixels read one at a time are not de-interlaced here, unlike the slurped rasters in Read.
  if (gif->Image.Interlace) throw std::runtime_error("an interlaced frame");
  const long count = static_cast<long>(gif->Image.Width) * gif->Image.Height;
  GifPixelType pixel = 0;
  while (static_cast<long>(pixels.size()) < count && DGifGetLine(gif, &pixel, 1) == GIF_OK) pixels.push_back(pixel);
  return pixels;
}

// Loads every frame and keeps only their count.
int Slurp(std::span<const std::uint8_t> bytes) {
  Input input{bytes};
  const Decoder decoder(input);
  return decoder.gif->ImageCount;
}

// Each row y goes to row height - 1 - y, so the buffer is bottom-up.
void DecodeInto(std::span<const std::uint8_t> bytes, std::vector<std::vector<std::uint8_t>>& frames) {
  Input input{bytes};
  Decoder decoder(input);
  frames.resize(static_cast<std::size_t>(decoder.gif->ImageCount));
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const SavedImage& saved = decoder.gif->SavedImages[i];
    const int width = saved.ImageDesc.Width;
    const int height = saved.ImageDesc.Height;
    // Rounds the width up to a multiple of 4: a width of 5 gives rows of 8 bytes.
    const std::ptrdiff_t stride = (width + 3) / 4 * 4;
    // Resizing keeps the caller's buffer from the previous call, so a repeated call need not
    // allocate again.
    frames[i].resize(static_cast<std::size_t>(stride * height));
    for (int y = 0; y < height; ++y)
      std::memcpy(frames[i].data() + (height - 1 - y) * stride, saved.RasterBits + static_cast<std::ptrdiff_t>(y) * width,
                  static_cast<std::size_t>(width));
  }
}

}  // namespace giflib_ref
