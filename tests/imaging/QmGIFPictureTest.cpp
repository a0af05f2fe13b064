// GIF images as pictures: the frame list and its index, the property setters, assignment
// between images, frames, bitmaps and other pictures, drawing, greyscale and the registration
// that makes a ".gif" file a GIF image.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "imaging/AniFile.h"
#include "imaging/QmGIF.h"
#include "imaging/QmGIFTexts.h"
#include "imaging/QmUtils.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Icon.h"
#include "platform/win32/GlobalMemory.h"
#include "tests/imaging/AniFiles.h"
#include "tests/imaging/GifBytes.h"
#include "tests/imaging/GifTestUtil.h"
#include "tests/support/TempFolder.h"

namespace {

using gif_bytes::Builder;
using gif_test::IndicesOf;
using gif_test::Loaded;
using gif_test::PalettedBitmap;

// Pixel indices 0 to 3, row by row; as a 2 x 2 frame they give each pixel its own table entry. The
// later tests expect them back unchanged.
const std::vector<std::uint8_t> kFour = {0, 1, 2, 3};

// Three 2 x 2 frames against the grey global table, the second transparent at entry 2, a
// background colour and a comment.
std::unique_ptr<TGIFImage> ThreeFrames() {
  // The control block sits between the first and second Image, so only the second frame is
  // transparent at entry 2. The colours checked in these tests show table entry i as (i, 2i, 3i).
  // For example, entry 2 reads back as 0x060402 and entry 3 as 0x090603.
  return Loaded(Builder()
                    .Head(4, 4, 2, 1)
                    .Image(0, 0, 2, 2, kFour)
                    .Control(0x01, 5, 2)
                    .Image(2, 0, 2, 2, {3, 2, 1, 0})
                    .Image(0, 2, 2, 2, {1, 1, 2, 2}, 2, 2)
                    .Comment({"made here"})
                    .End()
                    .bytes());
}

// The bitmap is 3 x 2 with pixels 0 to 5, so `bits` must give at least six palette entries. Entry
// i has red 255 - i, green 200 and blue i * 16, because RGBQUAD lists blue first.
std::unique_ptr<TBitmap> Small(int bits = 4) {
  std::vector<RGBQUAD> colors;
  for (int i = 0; i < 1 << bits; ++i) colors.push_back({static_cast<BYTE>(i * 16), 200, static_cast<BYTE>(255 - i), 0});
  return PalettedBitmap(3, 2, bits, colors, {0, 1, 2, 3, 4, 5});
}

// Counts the OnChange calls made while `change` runs. The handler is cleared before returning
// because it captures the local counter, and a later change would otherwise write to a dead stack
// slot.
int ChangesDuring(TGIFImage& image, const std::function<void()>& change) {
  int changes = 0;
  image.OnChange = [&changes](TObject*) { ++changes; };
  change();
  image.OnChange = nullptr;
  return changes;
}

// An index past the end is clamped to the last frame, 2, and reports one change. Setting the index
// it already has reports none. A negative index gives -1, meaning no current frame, and with no
// frame there is no transparent colour.
TEST(GifPicture, KeepsTheFrameIndexWithinTheList) {
  auto image = ThreeFrames();
  EXPECT_EQ(ChangesDuring(*image, [&] { image->SetFrameIndex(10); }), 1);
  EXPECT_EQ(image->GetFrameIndex(), 2);
  EXPECT_EQ(ChangesDuring(*image, [&] { image->SetFrameIndex(2); }), 0);
  image->SetFrameIndex(-5);
  EXPECT_EQ(image->GetFrameIndex(), -1);
  EXPECT_EQ(image->GetTransparentColor(), clNone);
  image->SetFrameIndex(1);
  EXPECT_EQ(image->GetTransparentColor(), 0x060402);
  EXPECT_TRUE(image->GetTransparent());
}

// Deleting the current last frame moves the index back to 1. The screen shrinks to what the two
// remaining frames cover: width 2 + 2 = 4 for the frame at x 2, and height 2. MoveFrame carries
// the index with the moved frame, so it goes from 1 to 0. The index checks use rfind at position 0
// as a starts-with test.
TEST(GifPicture, DeletesAndMovesFrames) {
  auto image = ThreeFrames();
  image->SetFrameIndex(2);
  image->DeleteFrame(2);
  EXPECT_EQ(image->GetCount(), 2);
  EXPECT_EQ(image->GetFrameIndex(), 1);
  EXPECT_EQ(image->GetScreenWidth(), 4);
  EXPECT_EQ(image->GetScreenHeight(), 2);
  TGIFFrame* second = image->GetFrames(1);
  image->MoveFrame(1, 0);
  EXPECT_EQ(image->GetFrames(0), second);
  EXPECT_EQ(image->GetFrameIndex(), 0);
  for (const auto& call : std::vector<std::function<void()>>{[&] { image->DeleteFrame(2); },
                                                              [&] { image->MoveFrame(0, 5); },
                                                              [&] { image->GetFrames(-1); }}) {
    try {
      call();
      ADD_FAILURE();
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message.rfind("List index out of bounds (", 0), 0u) << e.Message;
    }
  }
  image->DeleteFrame(0);
  image->DeleteFrame(0);
  EXPECT_EQ(image->GetFrameIndex(), -1);
  EXPECT_TRUE(image->GetEmpty());
}

// 65535 is stored as 30000. A second value above that reports no change. SetLooping(false) on a
// fresh image also changes nothing.
TEST(GifPicture, SettersStoreAndReportChanges) {
  TGIFImage image;
  EXPECT_EQ(ChangesDuring(image, [&] { image.SetRepeatCount(65535); }), 1);
  EXPECT_EQ(image.GetRepeatCount(), 30000);
  EXPECT_EQ(ChangesDuring(image, [&] { image.SetRepeatCount(40000); }), 0);
  EXPECT_EQ(ChangesDuring(image, [&] { image.SetLooping(false); }), 0);
  EXPECT_EQ(ChangesDuring(image, [&] { image.SetBackgroundColor(clRed); }), 1);
  for (const auto& resize : std::vector<std::function<void()>>{[&] { image.SetWidth(3); }, [&] { image.SetHeight(3); }}) {
    try {
      resize();
      ADD_FAILURE();
    } catch (const EInvalidGraphicOperation& e) {
      EXPECT_EQ(e.Message, SGIFNoResize);
    }
  }
  image.AddFrame(Small().get());
  TGIFFrame* frame = image.GetFrames(0);
  // A frame built from a bitmap starts out as 87a. A zero interval leaves it there, while a
  // disposal method needs the control block and moves the image to 89a.
  EXPECT_EQ(image.GetVersion(), gv87a);
  EXPECT_EQ(ChangesDuring(image, [&] { frame->SetAnimateInterval(0); }), 0);
  EXPECT_EQ(image.GetVersion(), gv87a);
  EXPECT_EQ(ChangesDuring(image, [&] { frame->SetDisposalMethod(dmLeave); }), 1);
  EXPECT_EQ(image.GetVersion(), gv89a);
  // A new place widens the screen to hold the frame's data.
  auto read = ThreeFrames();
  // The 2 x 2 frame moved to (5, 1) needs width 5 + 2 = 7. Its bottom is 1 + 2 = 3, which is under
  // the existing 4, so the height stays 4.
  EXPECT_EQ(ChangesDuring(*read, [&] { read->GetFrames(0)->SetTopLeft(TPoint(5, 1)); }), 1);
  EXPECT_EQ(read->GetScreenWidth(), 7);
  EXPECT_EQ(read->GetScreenHeight(), 4);
}

// The copy keeps the source's frame index as well as its frames, background and transparency.
TEST(GifPicture, AnImageAssignedFromAnotherSharesItsData) {
  auto source = ThreeFrames();
  source->SetFrameIndex(1);
  TGIFImage copy;
  copy.Assign(source.get());
  EXPECT_TRUE(copy.Equals(source.get()));
  EXPECT_EQ(copy.GetCount(), 3);
  EXPECT_EQ(copy.GetFrameIndex(), 1);
  EXPECT_EQ(copy.GetBackgroundColor(), source->GetBackgroundColor());
  EXPECT_EQ(IndicesOf(copy.GetFrames(2)->GetBitmap()), (std::vector<std::uint8_t>{1, 1, 2, 2}));
  EXPECT_EQ(copy.GetFrames(1)->GetTransparentColor(), 0x060402);
  // Lines added through the shared list are seen by both; setting the comment parts them.
  copy.GetComment()->Add("shared");
  // The source shows two lines: its own "made here" plus the line added through the copy.
  EXPECT_EQ(source->GetComment()->GetCount(), 2);
  TStringList lines;
  lines.Add("copy only");
  copy.SetComment(&lines);
  EXPECT_FALSE(copy.Equals(source.get()));
  EXPECT_EQ(copy.GetComment()->GetStrings(0), "copy only");
  EXPECT_EQ(source->GetComment()->GetStrings(0), "made here");
  // An image assigned to itself stays as it is.
  const int before = source->GetCount();
  // Assigning an image to itself reports no change and keeps all the frames.
  EXPECT_EQ(ChangesDuring(*source, [&] { source->Assign(source.get()); }), 0);
  EXPECT_EQ(source->GetCount(), before);
}

// The target's frames come from 16-colour bitmaps, while the assigned frame brings a 4-entry
// table. After the round trip it still has its 4 colours, and index 3 at (1, 1) still shows (3, 6,
// 9).
TEST(GifPicture, AFrameMovedIntoAnotherImageWritesItsTableAsLocal) {
  auto source = ThreeFrames();
  TGIFImage target;
  target.AddFrame(Small().get());
  target.AddFrame(Small().get());
  target.GetFrames(1)->Assign(source->GetFrames(0));
  TGIFImage back;
  {
    // The saved bytes and the loaded image end with this block, so the checks below rely on `back`
    // holding the frames on its own.
    const std::vector<std::uint8_t> gif = gif_test::Saved(target);
    back.Assign(Loaded(gif).get());
  }
  ASSERT_EQ(back.GetCount(), 2);
  EXPECT_EQ(back.GetFrames(1)->GetColorCount(), 4);
  EXPECT_EQ(IndicesOf(back.GetFrames(1)->GetBitmap()), kFour);
  EXPECT_EQ(back.GetFrames(1)->GetBitmap()->GetCanvas()->GetPixels(1, 1), 0x090603);
}

TEST(GifPicture, AnImageTakesOneOfItsOwnFrames) {
  auto image = ThreeFrames();
  // The image keeps only that frame, and its table becomes the image's 4-entry global table.
  image->Assign(image->GetFrames(2));
  ASSERT_EQ(image->GetCount(), 1);
  EXPECT_EQ(image->GetFrameIndex(), 0);
  EXPECT_EQ(IndicesOf(image->GetBitmap()), (std::vector<std::uint8_t>{1, 1, 2, 2}));
  EXPECT_EQ(image->GetGlobalColorCount(), 4);
}

// A 4-bit bitmap gives one 4-bit frame of the same width, and copying the image back to a bitmap
// returns the same indices. An empty image copies to an empty bitmap.
TEST(GifPicture, CopiesToAndFromBitmaps) {
  auto bitmap = Small();
  TGIFImage image;
  image.Assign(bitmap.get());
  EXPECT_EQ(image.GetCount(), 1);
  EXPECT_EQ(image.GetWidth(), 3);
  EXPECT_EQ(image.GetPixelFormat(), pf4bit);
  TBitmap out;
  out.Assign(&image);
  EXPECT_EQ(IndicesOf(&out), IndicesOf(bitmap.get()));
  TGIFImage empty;
  out.Assign(&empty);
  EXPECT_TRUE(out.GetEmpty());
  // Asking an empty image for its bitmap gives it one empty frame.
  EXPECT_TRUE(empty.GetBitmap()->GetEmpty());
  EXPECT_EQ(empty.GetCount(), 1);
  EXPECT_EQ(empty.GetFrameIndex(), 0);
}

// One frame per icon over the window colour, each shown for its jiffies of 1/60 s.
TEST(GifPicture, AnAnimatedCursorBecomesOneFramePerIcon) {
  using namespace anifiles;
  // Rates are in jiffies of 1/60 s. Six jiffies give 6 * 1000 / 60 = 100 ms, and ten give 166 ms,
  // with the fraction of 166.67 dropped.
  Header header;
  header.icons = header.steps = 4;
  header.rate = 6;
  TMemoryStream stream;
  // Each "rate" chunk times the next frame; the fourth keeps the header's rate.
  Fill(stream, Riff({Anih(header), Chunk("rate", Dwords({6})), Chunk("rate", Dwords({6})), Chunk("rate", Dwords({10})),
                     Frames({SolidIcon(4, 'R'), SolidIcon(4, 'G'), SolidIcon(8, 'B'), SolidIcon(24, 'Y')})}));
  TAnimatedCursorImage cursor;
  cursor.LoadFromStream(&stream);
  ASSERT_EQ(cursor.GetIconCount(), 4);
  TGIFImage image;
  image.Assign(&cursor);
  ASSERT_EQ(image.GetCount(), 4);
  EXPECT_EQ(image.GetBackgroundColor(), clWindow);
  EXPECT_EQ(image.GetVersion(), gv89a);
  // The index ends on the last frame added, 3.
  EXPECT_EQ(image.GetFrameIndex(), 3);
  const WORD intervals[] = {100, 100, 166, 100};
  const TColor colours[] = {clRed, clLime, clBlue, clYellow};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(image.GetFrames(i)->GetAnimateInterval(), intervals[i]) << i;
    TBitmap frame;
    frame.Assign(image.GetFrames(i));
    // Each frame, copied to a bitmap, shows its icon's solid colour at (16, 16).
    EXPECT_EQ(frame.GetCanvas()->GetPixels(16, 16), colours[i]) << i;
  }
}

// The white half, transparent in the icon, is drawn as magenta 0xFF00FF, and the frame reports
// magenta as its transparent colour.
TEST(GifPicture, DrawsAnIconOnMagenta) {
  // A red 8 x 8 icon whose left half is transparent (white).
  auto picture = gif_test::TrueColorBitmap(8, 8, [](int x, int) { return x < 4 ? clWhite : clRed; });
  std::unique_ptr<TIcon> icon(CreateIconFromBitmap(picture.get(), clWhite));
  TGIFImage image;
  image.AddFrame(icon.get());
  TBitmap* bitmap = image.GetBitmap();
  ASSERT_EQ(bitmap->GetWidth(), icon->GetWidth());
  EXPECT_EQ(bitmap->GetCanvas()->GetPixels(1, 1), 0xFF00FF);
  EXPECT_EQ(bitmap->GetCanvas()->GetPixels(6, 6), clRed);
  EXPECT_EQ(image.GetFrames(0)->GetTransparentColor(), 0xFF00FF);
}

// Every frame's pixels must come out with equal red, green and blue.
TEST(GifPicture, GrayscaleGreysTablesAndKeepsTransparency) {
  auto image = ThreeFrames();
  image->Grayscale(false);
  for (int i = 0; i < image->GetCount(); ++i) {
    for (TColor c : gif_test::ColorsOf(image->GetFrames(i)->GetBitmap())) {
      ASSERT_EQ(c & 0xFF, (c >> 8) & 0xFF);
      ASSERT_EQ(c & 0xFF, (c >> 16) & 0xFF);
    }
  }
  const TGIFColorTable& global = image->GetGlobalColorTable();
  EXPECT_EQ(global.Colors[3].Red, global.Colors[3].Blue);
  // Entry 1 (1, 2, 3) greys to 1; entry 2 (2, 4, 6) to 3.
  EXPECT_EQ(image->GetBackgroundColor(), 0x010101);
  EXPECT_EQ(image->GetFrames(1)->GetTransparentColor(), 0x030303);
  // The greyed image written and read again keeps its transparent entry.
  auto back = Loaded(gif_test::Saved(*image));
  EXPECT_EQ(back->GetFrames(1)->GetTransparentColor(), 0x030303);
  EXPECT_EQ(back->GetGlobalColorTable().Colors[2].Green, 3);

  TGIFImage built;
  // In the result, x 0 is blue and x 1 is red. The greys expected below are listed in that order.
  built.AddFrame(gif_test::TrueColorBitmap(2, 1, [](int x, int) { return x ? clRed : clBlue; }).get());
  built.Grayscale(true);
  EXPECT_EQ(gif_test::ColorsOf(built.GetBitmap()), (std::vector<TColor>{0x1C1C1C, 0x4C4C4C}));
  TGIFImage none;
  // An image with no frames throws rather than doing nothing.
  EXPECT_THROW(none.Grayscale(false), EInvalidGraphicOperation);
}

// The target matches frame 0's indices 0 to 3 stretched twice over. Pixel (3, 3) falls on index 3,
// which is (3, 6, 9), and pixel (0, 0) falls on index 0, which is black.
TEST(GifPicture, DrawsTheCurrentFrame) {
  auto image = ThreeFrames();
  TBitmap target;
  target.SetPixelFormat(pf24bit);
  target.SetSize(4, 4);
  target.GetCanvas()->StretchDraw(TRect(0, 0, 4, 4), image.get());
  EXPECT_EQ(target.GetCanvas()->GetPixels(3, 3), 0x090603);
  EXPECT_EQ(target.GetCanvas()->GetPixels(0, 0), 0);
}

// Frame 1 is stretched twice over a white brush. Pixels 2 and 3 of the top row fall on index 2,
// which shows white while the image is transparent. Once transparency is off, index 2 shows its
// own colour (2, 4, 6).
TEST(GifPicture, LeavesTheTransparentColourOutOnlyWhenTheImageIsTransparent) {
  auto image = ThreeFrames();
  image->SetFrameIndex(1);  // indices 3 2 / 1 0, index 2 transparent
  auto drawn = [&image] {
    TBitmap target;
    target.SetPixelFormat(pf24bit);
    target.GetCanvas()->GetBrush()->SetColor(clWhite);
    target.SetSize(4, 4);
    target.GetCanvas()->StretchDraw(TRect(0, 0, 4, 4), image.get());
    return gif_test::ColorsOf(&target);
  };
  std::vector<TColor> pixels = drawn();
  EXPECT_EQ(pixels[0], 0x090603);
  EXPECT_EQ(pixels[2], clWhite);
  EXPECT_EQ(pixels[3], clWhite);
  EXPECT_EQ(pixels[15], 0);
  image->SetTransparent(false);
  pixels = drawn();
  EXPECT_EQ(pixels[2], 0x060402);
  EXPECT_EQ(pixels[15], 0);
}

// The mask drops the top byte that ColorToRGB leaves, so only the RGB value is compared.
TEST(GifPicture, CarriesTheTransparentColourToAndFromBitmaps) {
  auto image = ThreeFrames();
  image->SetFrameIndex(1);
  TBitmap out;
  out.Assign(image.get());
  EXPECT_TRUE(out.GetTransparent());
  EXPECT_EQ(ColorToRGB(out.GetTransparentColor()) & 0xFFFFFF, 0x060402);

  auto bitmap = Small();
  bitmap->SetTransparentColor(0x0ec820);
  bitmap->SetTransparent(true);
  TGIFImage from;
  from.Assign(bitmap.get());
  EXPECT_EQ(from.GetFrames(0)->GetTransparentColor(), 0x0ec820);
  EXPECT_TRUE(from.GetTransparent());
}

// The CF_GIF block holds a 4-byte count followed by the file bytes. The count plus 4 must equal
// the global block's size, and the bytes start with the 89a signature.
TEST(GifPicture, GoesToTheClipboardAsBitmapAndGifData) {
  auto image = ThreeFrames();
  Clipboard()->Assign(image.get());
  Clipboard()->Open();
  EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
  ASSERT_TRUE(Clipboard()->HasFormat(CF_GIF));
  {
    HANDLE block = Clipboard()->GetAsHandle(CF_GIF);
    const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(block));
    std::int32_t count = 0;
    std::memcpy(&count, bytes, 4);
    EXPECT_EQ(static_cast<SIZE_T>(count) + 4, GlobalSize(block));
    EXPECT_EQ(std::string(bytes + 4, bytes + 10), "GIF89a");
    GlobalUnlock(block);
  }
  Clipboard()->Close();
  // A picture pasted from there is a GIF image of all the frames.
  TPicture picture;
  picture.Assign(Clipboard());
  auto* pasted = dynamic_cast<TGIFImage*>(picture.GetGraphic());
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->GetCount(), 3);
  EXPECT_EQ(IndicesOf(pasted->GetFrames(2)->GetBitmap()), (std::vector<std::uint8_t>{1, 1, 2, 2}));

  // Built from a bitmap and never written: the bitmap alone.
  TGIFImage built;
  built.AddFrame(Small().get());
  Clipboard()->Assign(&built);
  EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
  EXPECT_FALSE(Clipboard()->HasFormat(CF_GIF));
  // Clearing keeps the image from staying on the clipboard after the test.
  Clipboard()->Clear();
}

// The image goes to the clipboard first so its GIF data is there. The bitmap is then replaced by
// another program's, and the palette handle returned with it is freed once the data is set.
TEST(GifPicture, TakesFrameZeroFromTheClipboardBitmap) {
  auto image = ThreeFrames();
  Clipboard()->Assign(image.get());
  // Another program's bitmap beside the GIF data.
  auto other = Small(8);
  WORD format = 0;
  HANDLE data = nullptr;
  HPALETTE palette = nullptr;
  other->SaveToClipboardFormat(format, data, palette);
  ASSERT_TRUE(OpenClipboard(nullptr));
  SetClipboardData(CF_BITMAP, data);
  CloseClipboard();
  DeleteObject(palette);
  TGIFImage pasted;
  Clipboard()->Open();
  pasted.LoadFromClipboardFormat(CF_BITMAP, Clipboard()->GetAsHandle(CF_BITMAP), nullptr);
  Clipboard()->Close();
  // The pasted image keeps all three GIF frames. Frame 0 is taken from the foreign 3 x 2 bitmap,
  // and frame 1 keeps its indices from the GIF data.
  ASSERT_EQ(pasted.GetCount(), 3);
  EXPECT_EQ(pasted.GetFrameIndex(), 0);
  EXPECT_EQ(pasted.GetFrames(0)->GetBitmap()->GetWidth(), 3);
  EXPECT_EQ(IndicesOf(pasted.GetFrames(0)->GetBitmap()), IndicesOf(other.get()));
  EXPECT_EQ(IndicesOf(pasted.GetFrames(1)->GetBitmap()), (std::vector<std::uint8_t>{3, 2, 1, 0}));
  Clipboard()->Clear();  // what the clipboard holds at exit would count as leaked
}

// The file holds one 2 x 2 frame. Loading it through TPicture by its ".gif" name must yield a
// TGIFImage.
TEST(GifPicture, IsThePictureOfGifFiles) {
  const TempFolder folder("qmgif");
  const std::string path = folder.File("picture.gif");
  {
    TMemoryStream stream;
    const gif_bytes::Bytes bytes = Builder().Head(2, 2, 2).Image(0, 0, 2, 2, kFour).End().bytes();
    stream.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
    stream.SaveToFile(path);
  }
  TPicture picture;
  picture.LoadFromFile(path);
  auto* gif = dynamic_cast<TGIFImage*>(picture.GetGraphic());
  ASSERT_NE(gif, nullptr);
  EXPECT_EQ(gif->GetCount(), 1);
}

}  // namespace
