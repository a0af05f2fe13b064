// Writing GIF images: the screen, the table and the version the writer chooses, the blocks it
// refreshes from the frame properties, comments, what it copies unchanged, and that a failure
// leaves the target untouched. Pixels are checked through the GIF library's decoder.
#include <gtest/gtest.h>

#include <string>

#include "imaging/QmGIF.h"
#include "imaging/QmGIFTexts.h"
#include "imaging/QmGraph.h"
#include "tests/imaging/GifBytes.h"
#include "tests/imaging/GifTestUtil.h"
#include "tests/imaging/GiflibReference.h"

namespace {

using gif_bytes::Builder;
using gif_bytes::Bytes;
using gif_test::Loaded;
using gif_test::PalettedBitmap;
using gif_test::Saved;

// The blocks of a GIF stream after its screen and global table, as the file format lays them out.
struct Block {
  // The byte that opens the block. BlocksOf stops after any block whose introducer is neither '!'
  // nor ',', so a stream that is read whole ends with the trailer ';'.
  std::uint8_t introducer;  // '!', ',' or ';'
  // Zero for blocks that are not extensions.
  std::uint8_t label;       // of an extension
  // Holds the size byte, data and terminator of a control block (6 bytes, e.g. {4, packed, delay
  // low, delay high, index, 0}), or the size byte and identifier of an application block. For an
  // image it holds the descriptor, any local table and the code-size byte.
  Bytes head;               // fixed bytes (descriptor and local table of an image)
  // The data of each sub-block without its length byte. The closing zero block is not stored.
  std::vector<Bytes> subBlocks;
};

// Skips the 6-byte signature, the 7-byte screen descriptor and any global table, then cuts the
// rest into blocks.
std::vector<Block> BlocksOf(const Bytes& gif) {
  std::vector<Block> blocks;
  std::size_t at = 13;
  // Bit 7 of the packed byte flags a global table of 3 << (size field + 1) bytes. For example,
  // 0xF7 gives 3 << 8 = 768 bytes, or 256 entries.
  if (gif[10] & 0x80) at += 3u << ((gif[10] & 7) + 1);
  auto subBlocks = [&](Block& b) {
    // at() throws if the bytes end before a zero block, so a stream without terminators fails the
    // test.
    while (gif.at(at) != 0) {
      const std::size_t n = gif[at];
      b.subBlocks.emplace_back(gif.begin() + static_cast<std::ptrdiff_t>(at + 1), gif.begin() + static_cast<std::ptrdiff_t>(at + 1 + n));
      at += n + 1;
    }
    // Steps past the zero block.
    ++at;
  };
  while (at < gif.size()) {
    Block b{gif[at++], 0, {}, {}};
    if (b.introducer == '!') {
      b.label = gif.at(at++);
      // The fixed lengths count the block-size byte. 0xF9 also covers its terminator, so no
      // sub-blocks are read for it. 0xFF is 1 + 11 identifier bytes and 0x01 is 1 + 12. Comments
      // (0xFE) have no fixed part.
      const std::size_t fixed = b.label == 0xF9 ? 6 : b.label == 0xFF ? 12 : b.label == 0x01 ? 13 : 0;
      b.head.assign(gif.begin() + static_cast<std::ptrdiff_t>(at), gif.begin() + static_cast<std::ptrdiff_t>(at + fixed));
      at += fixed;
      if (b.label != 0xF9) subBlocks(b);
    } else if (b.introducer == ',') {
      // The packed byte is byte 8 of the 9-byte descriptor and sizes a local table the same way as
      // the global one. The + 1 keeps the LZW code-size byte in head.
      std::size_t fixed = 9 + ((gif.at(at + 8) & 0x80) ? 3u << ((gif[at + 8] & 7) + 1) : 0);
      b.head.assign(gif.begin() + static_cast<std::ptrdiff_t>(at), gif.begin() + static_cast<std::ptrdiff_t>(at + fixed + 1));
      at += fixed + 1;
      subBlocks(b);
    }
    blocks.push_back(b);
    // Any other block, such as the trailer, is kept as the last block and ends the walk.
    if (b.introducer != '!' && b.introducer != ',') break;
  }
  return blocks;
}

// Needs count >= 2 because of the divisor. RGBQUAD order is blue, green, red, so for 16 entries,
// entry 0 is TColor 0x0000FF, entry 1 is 0x1111EE and entry 15 is 0xFFFF00.
std::vector<RGBQUAD> Greys(int count) {
  std::vector<RGBQUAD> colors;
  for (int i = 0; i < count; ++i) {
    const auto v = static_cast<BYTE>(i * 255 / (count - 1));
    colors.push_back({v, v, static_cast<BYTE>(255 - v), 0});
  }
  return colors;
}

// Each run of three pixels shares an index, cycling through the table. With 1 bit this gives
// 0,0,0,1,1,1,0,...
std::unique_ptr<TBitmap> Stripes(int width, int height, int bits) {
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(width * height));
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint8_t>((i / 3) % (1u << bits));
  return PalettedBitmap(width, height, bits, Greys(1 << bits), indices);
}

// Red rises with x, green with y and blue with x + y, giving more colours than 256 entries hold,
// so saving must reduce them.
TColor Photo(int x, int y) { return (x * 5) | ((y * 7) & 0xFF) << 8 | ((x + y) * 3 & 0xFF) << 16; }

TEST(GifWrite, OneTrueColourBitmapGivesTheReducedPaletteAsGlobalTable) {
  auto bitmap = gif_test::TrueColorBitmap(40, 30, Photo);
  TGIFImage image;
  image.Assign(bitmap.get());
  const Bytes gif = Saved(image);
  EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF87a");
  // 0xF7 means a global table, colour resolution field 7 and 256 entries. Version 87a means the
  // writer emitted no extensions here.
  EXPECT_EQ(gif[10], 0xF7);
  const std::vector<Block> blocks = BlocksOf(gif);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].introducer, ',');
  EXPECT_EQ(blocks[0].head[8] & 0x80, 0);
  EXPECT_EQ(blocks[1].introducer, ';');

  // The table and the indices are those the pixel-format unit chose.
  const std::unique_ptr<TMemoryStream> reduced = BitmapToMemoryStream(bitmap.get(), pf8bit, DefaultMappingMethod);
  TBitmap expected;
  expected.LoadFromStream(reduced.get());
  const giflib_ref::Image decoded = giflib_ref::Read(gif);
  ASSERT_EQ(decoded.colors.size(), 256u);
  // The palette follows the 14-byte file header and the 40-byte info header of the bitmap stream.
  const auto* quads = reinterpret_cast<const RGBQUAD*>(static_cast<const BYTE*>(reduced->GetMemory()) + 54);
  for (std::size_t i = 0; i < 256; ++i)
    ASSERT_EQ(decoded.colors[i], (giflib_ref::Rgb{quads[i].rgbRed, quads[i].rgbGreen, quads[i].rgbBlue})) << i;
  EXPECT_EQ(decoded.frames[0].indices, gif_test::IndicesOf(&expected));
}

TEST(GifWrite, ASecondBitmapGetsALocalTableAndTheNewerVersion) {
  TGIFImage image;
  image.AddFrame(Stripes(8, 4, 8).get());
  image.AddFrame(Stripes(5, 6, 4).get());
  const Bytes gif = Saved(image);
  EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF89a");
  EXPECT_EQ(image.GetScreenWidth(), 8);
  EXPECT_EQ(image.GetScreenHeight(), 6);
  const std::vector<Block> blocks = BlocksOf(gif);
  ASSERT_EQ(blocks.size(), 3u);
  // The first frame has no local table and uses the global one.
  EXPECT_EQ(blocks[0].head[8], 0);
  EXPECT_EQ(blocks[1].head[8], 0x83);  // a local table of 16 entries
  // The screen is the bounding box of both frames, 8 wide and 6 high.
  EXPECT_EQ(giflib_ref::Read(gif).frames[1].colors.size(), 16u);
}

TEST(GifWrite, WritesTheLoopBlockForTwoFramesOrMore) {
  TGIFImage image;
  image.AddFrame(Stripes(4, 4, 1).get());
  image.SetLooping(true);
  image.SetRepeatCount(0);
  // With a single frame, no loop block is written even though looping is on.
  EXPECT_EQ(BlocksOf(Saved(image))[0].introducer, ',');
  image.AddFrame(Stripes(4, 4, 1).get());
  const std::vector<Block> blocks = BlocksOf(Saved(image));
  ASSERT_EQ(blocks[0].label, 0xFF);
  // Here head is the size byte 11 followed by the identifier.
  EXPECT_EQ(std::string(blocks[0].head.begin(), blocks[0].head.end()), "\x0bNETSCAPE2.0");
  EXPECT_EQ(blocks[0].subBlocks, (std::vector<Bytes>{{1, 0, 0}}));
  image.SetRepeatCount(513);
  // The repeat count is little-endian after sub-block id 1: 513 = 0x0201 gives {1, 1, 2}.
  EXPECT_EQ(BlocksOf(Saved(image))[0].subBlocks, (std::vector<Bytes>{{1, 1, 2}}));
}

TEST(GifWrite, RefreshesTheGraphicControlBlockFromTheProperties) {
  TGIFImage image;
  image.AddFrame(Stripes(4, 4, 4).get());
  TGIFFrame* frame = image.GetFrames(0);
  frame->SetAnimateInterval(75);
  frame->SetDisposalMethod(dmRestorePrevious);
  frame->SetTransparentColor(0x0000FF);  // entry 0 of the table: red 255
  std::vector<Block> blocks = BlocksOf(Saved(image));
  ASSERT_EQ(blocks[0].label, 0xF9);
  // Disposal 3 shifted left by 2 is 0x0C, plus transparency flag 1 gives 0x0D. 75 ms is stored in
  // hundredths, truncated to 7. The transparent index is 0.
  EXPECT_EQ(blocks[0].head, (Bytes{4, 0x0D, 7, 0, 0, 0}));
  frame->SetTransparentColor(0x123456);
  blocks = BlocksOf(Saved(image));
  // No table entry matches this colour, so the transparency flag is cleared and 0x0C remains.
  EXPECT_EQ(blocks[0].head, (Bytes{4, 0x0C, 7, 0, 0, 0}));
  // Back at the defaults, the block stays.
  frame->SetAnimateInterval(0);
  frame->SetDisposalMethod(dmUndefined);
  frame->SetTransparentColor(clNone);
  blocks = BlocksOf(Saved(image));
  // The block is still written with every field zero, and the version stays 89a.
  EXPECT_EQ(blocks[0].head, (Bytes{4, 0, 0, 0, 0, 0}));
  EXPECT_EQ(image.GetVersion(), gv89a);
}

TEST(GifWrite, WritesCommentsAsSubBlocks) {
  TGIFImage image;
  image.AddFrame(Stripes(4, 4, 1).get());
  TStringList lines;
  lines.Add(std::string(300, 'c'));
  lines.Add("");
  lines.Add("end");
  image.SetComment(&lines);
  TStringList* frameComment = image.GetFrames(0)->GetComment();
  frameComment->Add("gone");
  // The frame comment is emptied again, so no comment block is written for the frame. The image
  // comment is the only 0xFE block.
  frameComment->Delete(0);
  const Bytes gif = Saved(image);
  EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF89a");
  const std::vector<Block> blocks = BlocksOf(gif);
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].introducer, ',');
  EXPECT_EQ(blocks[1].label, 0xFE);
  // The image comment is written after the image block, just before the trailer.
  EXPECT_EQ(blocks[1].subBlocks, (std::vector<Bytes>{Bytes(255, 'c'), Bytes{'e', 'n', 'd'}}));
}

TEST(GifWrite, TakesTheBackgroundIndexFromTheGlobalTable) {
  TGIFImage image;
  image.AddFrame(Stripes(4, 4, 4).get());
  // Byte 11 of the screen descriptor is the background index. Colours not in the table, and
  // clNone, give 0.
  EXPECT_EQ(Saved(image)[11], 0);
  image.SetBackgroundColor(0x1111EE);  // entry 1: blue 17, green 17, red 238
  EXPECT_EQ(Saved(image)[11], 1);
  image.SetBackgroundColor(0xE2EEEE);  // in no entry
  EXPECT_EQ(Saved(image)[11], 0);
  image.SetBackgroundColor(0xFFFF00);
  EXPECT_EQ(Saved(image)[11], 15);
  image.SetBackgroundColor(clNone);
  EXPECT_EQ(Saved(image)[11], 0);
}

TEST(GifWrite, WritesTheFramesBoundingBoxAsTheScreen) {
  // The frames reach 3 + 2 = 5 across and 4 + 2 = 6 down. The saved screen is 5 x 6, not the 100 x
  // 80 that was read.
  auto image = Loaded(Builder().Head(100, 80, 2).Image(3, 4, 2, 2, {0, 1, 2, 3}).Image(1, 1, 2, 2, {3, 2, 1, 0}).End().bytes());
  const Bytes gif = Saved(*image);
  // Screen width and height are little-endian 16-bit values at bytes 6 to 9.
  EXPECT_EQ(gif[6] | gif[7] << 8, 5);
  EXPECT_EQ(gif[8] | gif[9] << 8, 6);
}

TEST(GifWrite, CopiesReadRastersByteForByte) {
  // The second raster is cut off inside its only sub-block: marked corrupted, and written with
  // the byte that block holds and the zero block the file lost, so the trailer stays a trailer.
  const Builder first = Builder().Head(4, 2, 2).Control(0x04, 3, 0).Image(0, 0, 4, 2, {0, 1, 2, 3, 3, 2, 1, 0});
  Bytes bytes = Builder().Raw(first.bytes()).Image(0, 0, 2, 1, {1, 2}).bytes();
  // Removes the last data byte and the zero block, leaving the sub-block short.
  bytes.resize(bytes.size() - 2);
  auto image = Loaded(bytes);
  ASSERT_EQ(image->GetCount(), 2);
  EXPECT_TRUE(image->GetFrames(1)->GetCorrupted());
  Bytes expected = bytes;
  // 0x91 is the table flag with resolution field 1 and size field 1, both meaning 2 bits, or 4
  // entries.
  expected[10] = 0x91;  // the colour resolution written is that of the table
  expected[expected.size() - 2] = 1;
  expected.push_back(0);
  expected.push_back(0x3B);
  const Bytes saved = Saved(*image);
  EXPECT_EQ(saved, expected);
  auto back = Loaded(saved);
  ASSERT_EQ(back->GetCount(), 2);
  // The rewritten stream decodes to the same indices as the damaged frame did.
  EXPECT_EQ(gif_test::IndicesOf(back->GetFrames(1)->GetBitmap()), gif_test::IndicesOf(image->GetFrames(1)->GetBitmap()));
}

TEST(GifWrite, WriteDataCountsTheBytes) {
  TGIFImage image;
  image.AddFrame(Stripes(3, 3, 1).get());
  TMemoryStream data;
  image.WriteData(&data);
  const Bytes gif = Saved(image);
  // WriteData writes a 4-byte count of the GIF bytes that follow. ReadData reads that count back
  // and then the bytes.
  ASSERT_EQ(data.GetSize(), static_cast<std::int64_t>(4 + gif.size()));
  std::int32_t count = 0;
  std::memcpy(&count, data.GetMemory(), 4);
  EXPECT_EQ(count, static_cast<std::int32_t>(gif.size()));
  data.SetPosition(0);
  TGIFImage back;
  back.ReadData(&data);
  EXPECT_EQ(back.GetCount(), 1);
}

TEST(GifWrite, LeavesTheTargetUntouchedWhenItFails) {
  TMemoryStream target;
  TGIFImage empty;
  try {
    empty.SaveToStream(&target);
    ADD_FAILURE();
  } catch (const EInvalidGraphicOperation& e) {
    // An image without frames is refused with SNoGIFData.
    EXPECT_EQ(e.Message, SNoGIFData);
  }
  // A second frame with nothing in it fails after the first is encoded.
  TGIFImage image;
  image.AddFrame(Stripes(3, 3, 1).get());
  TBitmap nothing;
  image.AddFrame(&nothing);
  EXPECT_THROW(image.SaveToStream(&target), EInvalidGraphicOperation);
  // The target stays empty because the second frame failed after the first was encoded.
  EXPECT_EQ(target.GetSize(), 0);
  // Encoding aborted by the progress handler resets the frame and keeps its bitmap.
  TGIFImage aborted;
  aborted.AddFrame(Stripes(3, 3, 1).get());
  aborted.GetFrames(0)->SetAnimateInterval(40);
  aborted.OnProgress = [](TObject*, TProgressStage stage, BYTE, bool, const TRect&, const AnsiString&) {
    // Aborting at the first psRunning stage stops encoding partway through.
    if (stage == psRunning) Abort();
  };
  EXPECT_THROW(aborted.SaveToStream(&target), EAbort);
  EXPECT_EQ(target.GetSize(), 0);
  // The test expects the interval to be back at 0 while the bitmap is kept.
  EXPECT_EQ(aborted.GetFrames(0)->GetAnimateInterval(), 0);
  EXPECT_EQ(aborted.GetFrames(0)->GetBitmap()->GetWidth(), 3);
}

TEST(GifWrite, EncodesOnlyOneFourAndEightBitImages) {
  TGIFImage image;
  image.AddFrame(Stripes(3, 3, 1).get());
  TMemoryStream bmp;
  gif_test::TrueColorBitmap(2, 2, Photo)->SaveToStream(&bmp);
  try {
    image.GetFrames(0)->EncodeBitmapStream(&bmp);
    ADD_FAILURE();
  } catch (const EInvalidGraphicOperation& e) {
    // A 24-bit bitmap stream is refused. Only 1-, 4- and 8-bit streams are encoded.
    EXPECT_EQ(e.Message, SGIFEncodeError);
  }
}

TEST(GifWrite, EncodeAllFramesShowsTheReducedColours) {
  TGIFImage image;
  image.Assign(gif_test::TrueColorBitmap(16, 16, Photo).get());
  EXPECT_EQ(image.GetBitmap()->GetPixelFormat(), pf24bit);
  image.EncodeAllFrames();
  // After EncodeAllFrames the frame shows the reduced 8-bit picture in place of the assigned
  // true-colour one.
  EXPECT_EQ(image.GetBitmap()->GetPixelFormat(), pf8bit);
}

}  // namespace
