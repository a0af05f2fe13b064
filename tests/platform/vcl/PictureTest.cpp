// TPicture and what TGraphic shares: copies of graphics, the file-format registry, change
// reports, and assignment between pictures and bitmaps.
#include <gtest/gtest.h>

#include <string>

#include "platform/vcl/Graphics.h"
#include "platform/vcl/Jpeg.h"
#include "tests/support/TempFolder.h"

namespace {

// The brush colour is set before SetSize, and the tests expect every pixel to be clRed, so the
// area that SetSize adds is filled with the brush colour.
std::unique_ptr<TBitmap> RedBitmap() {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(pf24bit);
  bitmap->GetCanvas()->GetBrush()->SetColor(clRed);
  bitmap->SetSize(3, 2);
  return bitmap;
}

class PictureFiles : public ::testing::Test {
 protected:
  // Each test in the fixture gets its own temporary folder for the files it writes and reads.
  std::string Path(const char* name) const { return folder_.File(name); }

 private:
  TempFolder folder_{"vcl-picture"};
};

TEST(Picture, KeepsACopyOfTheGraphic) {
  TPicture picture;
  EXPECT_EQ(picture.GetGraphic(), nullptr);
  EXPECT_EQ(picture.GetWidth(), 0);
  auto bitmap = RedBitmap();
  picture.SetGraphic(bitmap.get());
  // SetGraphic keeps a copy, not the pointer, so the width and pixels still read correctly after
  // the original is freed.
  ASSERT_NE(picture.GetGraphic(), bitmap.get());
  bitmap.reset();
  EXPECT_EQ(picture.GetWidth(), 3);
  EXPECT_EQ(picture.GetBitmap()->GetCanvas()->GetPixels(2, 1), clRed);
  picture.SetGraphic(nullptr);
  EXPECT_EQ(picture.GetGraphic(), nullptr);
}

TEST(Picture, BitmapReplacesAGraphicOfAnotherClass) {
  TPicture picture;
  TJPEGImage jpeg;
  picture.SetGraphic(&jpeg);
  // A graphic of another class is replaced by a new empty bitmap, and later calls return that same
  // bitmap.
  TBitmap* bitmap = picture.GetBitmap();
  EXPECT_EQ(picture.GetGraphic(), bitmap);
  EXPECT_TRUE(bitmap->GetEmpty());
  EXPECT_EQ(picture.GetBitmap(), bitmap);  // a bitmap stays
}

TEST(Picture, ReportsChangesOfItsGraphic) {
  TPicture picture;
  int changes = 0;
  picture.OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &picture);
    ++changes;
  };
  TBitmap* bitmap = picture.GetBitmap();
  EXPECT_EQ(changes, 1);
  bitmap->SetSize(2, 2);
  bitmap->GetCanvas()->SetPixels(0, 0, clBlue);
  // Creating the bitmap counted once, then SetSize and SetPixels add one each, giving 3; every
  // report names the picture as sender, not the bitmap.
  EXPECT_EQ(changes, 3);
}

TEST(Picture, AssignsToAndFromPicturesAndGraphics) {
  TPicture first;
  auto red = RedBitmap();
  first.Assign(red.get());
  TPicture second;
  second.Assign(&first);
  // Assigning one picture to another copies the graphic rather than sharing it.
  EXPECT_NE(second.GetGraphic(), first.GetGraphic());
  EXPECT_EQ(second.GetHeight(), 2);
  TBitmap bitmap;
  bitmap.Assign(&second);  // the picture hands over its graphic
  EXPECT_EQ(bitmap.GetCanvas()->GetPixels(0, 0), clRed);
  second.Assign(nullptr);
  EXPECT_EQ(second.GetGraphic(), nullptr);
  EXPECT_THROW(bitmap.Assign(&second), EConvertError);  // an empty picture has nothing to give
}

TEST_F(PictureFiles, LoadsByExtensionAndSavesTheGraphic) {
  auto red = RedBitmap();
  red->SaveToFile(Path("red.bmp"));
  TPicture picture;
  picture.LoadFromFile(Path("red.bmp"));
  ASSERT_NE(dynamic_cast<TBitmap*>(picture.GetGraphic()), nullptr);
  EXPECT_EQ(picture.GetWidth(), 3);
  // The file is written in the format of the graphic held, and the upper-case extension is kept in
  // the name.
  picture.SaveToFile(Path("copy.BMP"));
  TPicture again;
  again.LoadFromFile(Path("copy.BMP"));  // the extension in any case
  EXPECT_EQ(again.GetBitmap()->GetCanvas()->GetPixels(1, 1), clRed);
}

TEST_F(PictureFiles, UnknownOrDamagedFilesKeepTheGraphic) {
  TPicture picture;
  auto red = RedBitmap();
  picture.SetGraphic(red.get());
  try {
    picture.LoadFromFile(Path("picture.xyz"));
    FAIL();
  } catch (const EInvalidGraphic& e) {
    // picture.xyz does not exist, yet the unknown extension is reported, so the extension is
    // checked before any file is opened.
    EXPECT_EQ(e.Message, "Unknown picture file extension (.xyz)");
  }
  EXPECT_THROW(picture.LoadFromFile(Path("missing.bmp")), EFOpenError);
  {
    TFileStream junk(Path("junk.jpg"), fmCreate);
    junk.WriteBuffer("not a picture", 13);
  }
  EXPECT_THROW(picture.LoadFromFile(Path("junk.jpg")), EJPEG);
  // None of the three failed loads replaced the 3-pixel-wide bitmap held before them.
  EXPECT_EQ(picture.GetWidth(), 3);
}

TEST(Picture, RegisteredFormatsAreFoundAndCanBeRemoved) {
  // Binds the extension PIX to TBitmap, so a bitmap file saved under a .pix name loads.
  TPicture::RegisterFileFormat("PIX", "Test pictures", CreateGraphic<TBitmap>);
  const TempFolder folder("vcl-picture");
  const std::string name = folder.File("red.pix");
  RedBitmap()->SaveToFile(name);
  TPicture picture;
  picture.LoadFromFile(name);
  EXPECT_EQ(picture.GetWidth(), 3);
  // Unregistering by creator also removes the bmp format, which uses the same creator; the last
  // line registers bmp again so that later tests can still load bitmaps.
  TPicture::UnregisterGraphicClass(CreateGraphic<TBitmap>);
  EXPECT_THROW(picture.LoadFromFile(name), EInvalidGraphic);
  TPicture::RegisterFileFormat("bmp", "Bitmaps", CreateGraphic<TBitmap>);  // as it was for the others
}

TEST(Graphic, TransparentAndModifiedReportChanges) {
  TBitmap bitmap;
  int changes = 0;
  bitmap.OnChange = [&](TObject*) { ++changes; };
  bitmap.SetTransparent(true);
  bitmap.SetTransparent(true);
  EXPECT_TRUE(bitmap.GetTransparent());
  // Setting the same value a second time sends no change report.
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(bitmap.GetModified());
  bitmap.SetModified(false);
  EXPECT_FALSE(bitmap.GetModified());
  // SetModified(false) clears the flag without sending a change report.
  EXPECT_EQ(changes, 1);
}

}  // namespace
