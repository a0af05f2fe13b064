// The animated-cursor reader on files written from the RIFF ACON layout: frames of every depth
// read back as pixels, the "rate" and "seq " rules, hot spots, texts, pad bytes, damaged sizes
// and truncations, and the copies to images, icons, icon lists and bitmap strips.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "imaging/AniFile.h"
#include "imaging/IcoList.h"
#include "platform/vcl/Dialogs.h"
#include "tests/imaging/AniFiles.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace anifiles;

// Solid one-colour icons only, 32 pixels wide unless told otherwise.
Bytes IconOf(int bits, char letter, int side = 32) { return SolidIcon(bits, letter, side); }

// Reads from the start of a memory stream. Any exception from LoadFromStream reaches the test.
std::unique_ptr<TAnimatedCursorImage> Read(const Bytes& file) {
  auto image = std::make_unique<TAnimatedCursorImage>();
  TMemoryStream stream;
  Fill(stream, file);
  image->LoadFromStream(&stream);
  return image;
}

// Reads the file into an image that already holds one frame; the read's failure as its text.
std::string ReadOver(TAnimatedCursorImage& image, const Bytes& file) {
  // Only EReadError is turned into its message, and an empty result means the load succeeded.
  // Other exceptions still propagate.
  try {
    TMemoryStream stream;
    Fill(stream, file);
    image.LoadFromStream(&stream);
    return "";
  } catch (const EReadError& e) {
    return e.Message;
  }
}

Bytes Plain(int frames, Header header = {}) {
  header.icons = header.steps = frames;
  std::vector<Bytes> icons;
  // Frame colours cycle R, G, B, Y, and the header counts exactly that many icons and steps.
  for (int i = 0; i < frames; ++i) icons.push_back(IconOf(4, "RGBY"[i % 4]));
  return Riff({Anih(header), Frames(icons)});
}

// The strip's colour at the middle of cell i.
TColor CellColor(TBitmap& strip, int i, int side = 32, bool vertical = false) {
  // Example: with 32-pixel cells, i = 2 in a horizontal strip gives the point (16 + 64, 16) = (80,
  // 16).
  return strip.GetCanvas()->GetPixels(side / 2 + (vertical ? 0 : side * i), side / 2 + (vertical ? side * i : 0));
}

TEST(AniFile, ReadsFramesOfEveryDepthIntoAStripOfTheirColours) {
  Header header;
  header.icons = header.steps = 5;
  const auto image = Read(Riff({Anih(header), Frames({IconOf(1, 'W'), IconOf(4, 'G'), IconOf(8, 'B'),
                                                      IconOf(24, 'Y'), IconOf(32, 'R')})}));
  ASSERT_EQ(image->GetIconCount(), 5);
  EXPECT_EQ(image->GetCursorHeader().cSteps, 5);
  // The largest colour count among the frames: the 8-bit frame gives 256.
  EXPECT_EQ(image->GetMaxColorCount(), 256);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(image->GetFrame(i)->GetIconIndex(), i);
    // With no rate chunk, each frame takes the header's rate.
    EXPECT_EQ(image->GetFrame(i)->GetJiffyRate(), 10);
    EXPECT_TRUE(image->GetFrame(i)->GetIsPlainIcon());
    EXPECT_EQ(image->GetFrame(i)->GetCursorHotSpot().x, 16);
    // Each frame keeps its chunk header as read, whose id is the four characters "icon".
    EXPECT_EQ(std::string(image->GetFrame(i)->GetIconChunk().ckID, 4), "icon");
    EXPECT_EQ(image->GetIcon(i)->GetWidth(), 32);
  }
  for (bool vertical : {false, true}) {
    TBitmap strip;
    image->AssignToBitmap(&strip, clBlack, false, vertical);
    // Cells sit side by side or stacked: 5 x 32 = 160 along the strip and 32 across.
    EXPECT_EQ(strip.GetWidth(), vertical ? 32 : 160);
    EXPECT_EQ(strip.GetHeight(), vertical ? 160 : 32);
    const TColor expected[] = {clWhite, clLime, clBlue, clYellow, clRed};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(CellColor(strip, i, 32, vertical), expected[i]) << i << vertical;
  }
}

TEST(AniFile, RejectsWhatIsNoAnimatedCursorAndKeepsThePreviousImage) {
  // Each copy differs from a valid file only in the RIFF id at byte 0 or the ACON form type at
  // byte 8. The third copy is cut inside the header.
  Bytes notRiff = Plain(1), notAcon = Plain(1);
  std::memcpy(notRiff.data(), "RIFX", 4);
  std::memcpy(notAcon.data() + 8, "ACOX", 4);
  const Bytes shortHeader(notAcon.begin(), notAcon.begin() + 10);
  const auto image = Read(Plain(2));
  for (const Bytes& file : {notRiff, notAcon, shortHeader}) {
    // A rejected stream raises "Stream read error" and leaves the two frames from the earlier read
    // in place.
    EXPECT_EQ(ReadOver(*image, file), "Stream read error");
    EXPECT_EQ(image->GetIconCount(), 2);
  }
}

TEST(AniFile, RejectsAHeaderWithoutIconFramesOrStepsAndAFileWithoutPictures) {
  Header noFlag, noSteps;
  noFlag.flags = 0;
  noSteps.steps = 0;
  const Bytes files[] = {
      Riff({Anih(noFlag), Frames({IconOf(4, 'R')})}),
      Riff({Anih(noSteps), Frames({IconOf(4, 'R')})}),
      Riff({Anih({})}),
      Riff({Frames({})}),
      Riff({}),
  };
  for (const Bytes& file : files) {
    TAnimatedCursorImage image;
    EXPECT_EQ(ReadOver(image, file), "Stream read error");
  }
}

TEST(AniFile, KeepsOnlyTheFramesThatGotAPicture) {
  Header header;
  header.icons = header.steps = 3;
  const auto image = Read(Riff({Anih(header), Frames({IconOf(4, 'R'), IconOf(4, 'G')})}));
  ASSERT_EQ(image->GetIconCount(), 2);
  // cSteps follows the frames kept, 2, while cFrames keeps the header's 3.
  EXPECT_EQ(image->GetCursorHeader().cSteps, 2);
  EXPECT_EQ(image->GetCursorHeader().cFrames, 3);
}

TEST(AniFile, IconsBeyondTheHeadersCountGetFramesOfTheirOwn) {
  Header header;
  header.rate = 7;
  const auto image = Read(Riff({Anih(header), Frames({IconOf(4, 'R'), IconOf(4, 'G'), IconOf(4, 'B')})}));
  ASSERT_EQ(image->GetIconCount(), 3);
  // Icon 0 belongs to the header's frames. The two extra icons get frames with index -1, and all
  // three take the header's rate of 7.
  const LONG indices[] = {0, -1, -1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(image->GetFrame(i)->GetIconIndex(), indices[i]);
    EXPECT_EQ(image->GetFrame(i)->GetJiffyRate(), 7);
  }
}

TEST(AniFile, EachRateAndSequenceChunkGivesOneValueToTheNextFrame) {
  Header header;
  header.icons = header.steps = 3;
  const auto image = Read(Riff({Anih(header), Chunk("rate", Dwords({20, 30, 40, 50})), Chunk("rate", Dwords({60})),
                                Chunk("seq ", Dwords({1, 0, 0})), Chunk("seq ", Dwords({1})),
                                Frames({IconOf(4, 'R'), IconOf(4, 'G'), IconOf(4, 'B')})}));
  // Frames 0 and 1 show icon 1, frame 2 icon 2; icon 0, asked for by none, gets a frame at the end.
  ASSERT_EQ(image->GetIconCount(), 4);
  // The first rate chunk gives only its first value, 20, to frame 0, and 30, 40 and 50 are
  // ignored. The second rate chunk gives 60 to frame 1. Frames 2 and 3 keep the default 10. The
  // seq chunks likewise give index 1 to frames 0 and 1 only.
  const LONG rates[] = {20, 60, 10, 10}, indices[] = {1, 1, 2, -1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(image->GetFrame(i)->GetJiffyRate(), rates[i]) << i;
    EXPECT_EQ(image->GetFrame(i)->GetIconIndex(), indices[i]) << i;
  }
  EXPECT_EQ(image->GetIcon(0), image->GetIcon(1));  // one picture, released once with the image
  TBitmap strip;
  image->AssignToBitmap(&strip, clBlack, false, false);
  const TColor expected[] = {clLime, clLime, clBlue, clRed};
  // The icons are R, G and B, so frames showing icons 1, 1, 2 and 0 come out lime, lime, blue and
  // red.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(CellColor(strip, i), expected[i]) << i;
}

TEST(AniFile, CursorsKeepTheirLastEntrysHotSpotAndIconsTakeTheirCentre) {
  const std::vector<std::string> small(16, std::string(16, 'R')), large(48, std::string(48, 'R'));
  const iconfiles::Image images[] = {{small, 4, {3, 4}}, {large, 4, {5, 6}}};
  const auto image = Read(Riff({Anih({}), Frames({iconfiles::File(2, {images[0], images[1]}), iconfiles::File(1, {images[1]})})}));
  ASSERT_EQ(image->GetIconCount(), 2);
  EXPECT_FALSE(image->GetFrame(0)->GetIsPlainIcon());
  // The cursor's two entries have hot spots (3,4) and (5,6), and the later one, (5,6), is kept.
  EXPECT_EQ(image->GetFrame(0)->GetCursorHotSpot().x, 5);
  EXPECT_EQ(image->GetFrame(0)->GetCursorHotSpot().y, 6);
  EXPECT_TRUE(image->GetFrame(1)->GetIsPlainIcon());
  // The centre of the picture, which the icon holds at the system's icon size.
  EXPECT_EQ(image->GetFrame(1)->GetCursorHotSpot().x, image->GetIcon(1)->GetWidth() / 2);
  EXPECT_EQ(image->GetFrame(1)->GetCursorHotSpot().y, image->GetIcon(1)->GetHeight() / 2);
}

TEST(AniFile, ReadsTitleAndCreatorUpTo255Characters) {
  const std::string longTitle(300, 't');
  const auto image = Read(Riff({Anih({}), List("INFO", {Chunk("INAM", Text("First title")),
                                                        Chunk("INAM", Text(longTitle + '\0')),
                                                        Chunk("IART", Text(std::string("Ann\0", 4)))}),
                                Frames({IconOf(4, 'R')})}));
  // The 300-character title is cut to 255. This later INAM replaces the first, and its trailing
  // zero is not kept.
  EXPECT_EQ(image->GetTitle(), std::string(255, 't'));
  // The zero at the end of the creator text is dropped.
  EXPECT_EQ(image->GetCreator(), "Ann");
  const auto shorter = Read(Riff({Anih({}), List("INFO", {Chunk("INAM", Text("A long first")), Chunk("INAM", Text("Ab"))}),
                                  Frames({IconOf(4, 'R')})}));
  // A later, shorter title replaces the earlier one whole; no tail of "A long first" remains.
  EXPECT_EQ(shorter->GetTitle(), "Ab");
}

TEST(AniFile, ATitleLongerThanItsListEndsTheList) {
  // The title claims 100 bytes of a list that holds 10 more: the walk goes on from the title's
  // data, here a small chunk of its own, and reads the frames after it.
  Bytes info = Text("INFO");
  Append(info, Chunk("INAM", Chunk("junk", Text("ab")), 100));
  const auto image = Read(Riff({Anih({}), Chunk("LIST", info), Frames({IconOf(4, 'R')})}));
  EXPECT_EQ(image->GetTitle(), "");
  EXPECT_EQ(image->GetIconCount(), 1);
}

TEST(AniFile, OddSizesAreFollowedByTheirPadByte) {
  Bytes oddIcon = IconOf(4, 'G');
  // One extra byte makes the icon's size odd. The pad byte after it, like the one after the 3-byte
  // junk chunk, must be skipped to find the next chunk.
  oddIcon.push_back(std::byte{0});
  ASSERT_EQ(oddIcon.size() % 2, 1u);
  Header header;
  header.icons = header.steps = 2;
  const auto image = Read(Riff({Chunk("junk", Text("abc")), Anih(header), List("INFO", {Chunk("INAM", Text("Title"))}),
                                Frames({oddIcon, IconOf(4, 'B')}), Chunk("rate", Dwords({5, 6}))}));
  EXPECT_EQ(image->GetTitle(), "Title");
  ASSERT_EQ(image->GetIconCount(), 2);
  // A rate chunk after the frames still applies: frame 0 gets 5.
  EXPECT_EQ(image->GetFrame(0)->GetJiffyRate(), 5);
  TBitmap strip;
  image->AssignToBitmap(&strip, clBlack, false, false);
  EXPECT_EQ(CellColor(strip, 0), clLime);
  EXPECT_EQ(CellColor(strip, 1), clBlue);
}

TEST(AniFile, AFrameListEndsAtAnIconThatDoesNotLoad) {
  Bytes broken = IconOf(4, 'G');
  broken.resize(60);  // the directory promises an image the data does not hold
  Header header;
  header.icons = header.steps = 3;
  const auto image = Read(Riff({Anih(header), Frames({IconOf(4, 'R'), broken, IconOf(4, 'B')})}));
  // Reading stops at the broken icon without an error, and the good icon after it is not read.
  ASSERT_EQ(image->GetIconCount(), 1);
  EXPECT_EQ(image->GetFrame(0)->GetIconIndex(), 0);
}

TEST(AniFile, DefaultRateInMilliseconds) {
  // Milliseconds are jiffies x 1000 / 60, truncated: 6 gives 100, and 10 gives 166.67, cut to 166.
  // Zero, negative and overflowing rates give 0.
  const std::pair<LONG, int> cases[] = {{6, 100}, {10, 166}, {0, 0}, {-5, 0}, {0x7FFFFFFF, 0}};
  for (const auto& [jiffies, ms] : cases) {
    Header header;
    header.rate = jiffies;
    EXPECT_EQ(Read(Riff({Anih(header), Frames({IconOf(4, 'R')})}))->GetDefaultRate(), ms) << jiffies;
  }
}

TEST(AniFile, ReadingNoBytesLeavesTheImage) {
  const auto image = Read(Plain(2));
  TMemoryStream empty;
  // A zero-byte ReadStream and a load from an empty stream both leave the two frames as they were.
  image->ReadStream(0, &empty);
  EXPECT_EQ(image->GetIconCount(), 2);
  image->LoadFromStream(&empty);
  EXPECT_EQ(image->GetIconCount(), 2);
}

// Sizes a damaged file may claim: the walk ends or skips, never moves back, never reads past
// the data; an icon claiming more than there is raises the read error.
TEST(AniFile, DamagedSizesEndTheWalkWithoutGoingBack) {
  struct Case {
    const char* name;
    Bytes file;
    int frames;  // -1: "Stream read error"
  };
  Bytes hugeIcon = Frames({IconOf(4, 'R')});
  // Patches the size field of the single icon chunk. In the RIFF list, that field follows the
  // list's 12-byte head and the icon's 4-byte id.
  std::memcpy(hugeIcon.data() + 12 + 4, "\xF0\xFF\xFF\x7F", 4);
  Bytes negativeIcon = Frames({IconOf(4, 'R')});
  std::memcpy(negativeIcon.data() + 12 + 4, "\xF0\xFF\xFF\xFF", 4);
  // A negative chunk after the frames ends the walk and keeps the frame, while one before them
  // makes the read raise. Negative lists and rates, and a header sized beyond the data, end the
  // walk. Icons beyond the data or of negative size raise, as does a list claiming more than its
  // sub-chunks. A header count of 0x7FFFFFFF still yields only the one frame read.
  const Case cases[] = {
      {"negative chunk after the frames", Riff({Anih({}), Frames({IconOf(4, 'R')}), Chunk("junk", Text("ab"), -16)}), 1},
      {"negative chunk before the frames", Riff({Anih({}), Chunk("junk", Text("ab"), -16), Frames({IconOf(4, 'R')})}), -1},
      {"negative list", Riff({Anih({}), Frames({IconOf(4, 'R')}), Chunk("LIST", Text("INFOab"), -100)}), 1},
      {"negative rate", Riff({Anih({}), Frames({IconOf(4, 'R')}), Chunk("rate", Dwords({5}), -2)}), 1},
      {"header beyond the data", Riff({Frames({IconOf(4, 'R')}), Chunk("anih", AnihData({}), 0x7FFFFFFF)}), 1},
      {"icon beyond the data", Riff({Anih({}), hugeIcon}), -1},
      {"icon of negative size", Riff({Anih({}), negativeIcon}), -1},
      {"list longer than its sub-chunks", Riff({Anih({}), Chunk("LIST", Text("framicon"), 1000)}), -1},
      {"header count beyond the limit", Riff({Anih({0x7FFFFFFF, 1}), Frames({IconOf(4, 'R')})}), 1},
  };
  for (const Case& c : cases) {
    TAnimatedCursorImage image;
    const std::string error = ReadOver(image, c.file);
    if (c.frames < 0) {
      EXPECT_EQ(error, "Stream read error") << c.name;
    } else {
      EXPECT_EQ(error, "") << c.name;
      EXPECT_EQ(image.GetIconCount(), c.frames) << c.name;
    }
  }
}

TEST(AniFile, EveryTruncationLoadsWhatItHoldsOrRaisesTheReadError) {
  Header header;
  header.icons = header.steps = 2;
  const Bytes file = Riff({Anih(header), List("INFO", {Chunk("INAM", Text("T"))}), Chunk("rate", Dwords({1, 2})),
                           Frames({IconOf(8, 'R'), IconOf(4, 'G')})});
  // Every prefix from one byte up to one byte short of the whole file.
  for (std::size_t length = 1; length < file.size(); ++length) {  // 0 bytes: nothing is read
    TAnimatedCursorImage image;
    const std::string error = ReadOver(image, Bytes(file.begin(), file.begin() + static_cast<long>(length)));
    if (error.empty()) {
      EXPECT_GE(image.GetIconCount(), 1) << length;
      // A prefix that loads must be consistent: at least one frame, and cSteps equal to the frames
      // kept.
      EXPECT_EQ(image.GetCursorHeader().cSteps, image.GetIconCount()) << length;
    } else {
      EXPECT_EQ(error, "Stream read error") << length;
    }
  }
}

TEST(AniFile, CopiesToAnotherImageWithPicturesOfItsOwn) {
  Header header;
  header.icons = header.steps = 2;
  const auto image = Read(Riff({Anih(header), List("INFO", {Chunk("INAM", Text("T"))}), Chunk("rate", Dwords({9})),
                                Frames({IconOf(4, 'R'), IconOf(4, 'G')})}));
  TAnimatedCursorImage copy;
  // Assign copies the frames, rates and title.
  copy.Assign(image.get());
  ASSERT_EQ(copy.GetIconCount(), 2);
  EXPECT_EQ(copy.GetTitle(), "T");
  // 16, from the two 4-bit frames.
  EXPECT_EQ(copy.GetMaxColorCount(), 16);
  EXPECT_EQ(copy.GetFrame(0)->GetJiffyRate(), 9);
  // The copy holds pictures of its own, so clearing the source leaves the copy still drawable.
  EXPECT_NE(copy.GetIcon(0), image->GetIcon(0));
  image->Clear();
  EXPECT_EQ(image->GetIconCount(), 0);
  EXPECT_EQ(image->GetTitle(), "");
  TBitmap strip;
  copy.AssignToBitmap(&strip, clBlack, false, false);
  EXPECT_EQ(CellColor(strip, 1), clLime);
  // Assigning nullptr clears the copy.
  copy.Assign(nullptr);
  EXPECT_EQ(copy.GetIconCount(), 0);
}

TEST(AniFile, AssignsToAnIconAnIconListAndABitmap) {
  const auto image = Read(Plain(3));
  TIcon icon;
  icon.Assign(image.get());
  EXPECT_EQ(icon.GetWidth(), 32);
  TIconList list;
  int changes = 0;
  list.OnChange = [&](TObject*) { ++changes; };
  list.Assign(image.get());
  EXPECT_EQ(list.GetCount(), 3);
  // The list takes all three icons with a single OnChange, not one per icon.
  EXPECT_EQ(changes, 1);
  TBitmap bitmap;
  bitmap.GetCanvas()->GetBrush()->SetColor(clTeal);
  bitmap.Assign(image.get());
  // The bitmap gets the horizontal strip: 3 x 32 = 96 wide, with cell 2 the blue icon.
  EXPECT_EQ(bitmap.GetWidth(), 96);
  EXPECT_EQ(CellColor(bitmap, 2), clBlue);

  TAnimatedCursorImage empty;
  icon.Assign(&empty);
  // An empty image gives empty targets rather than raising.
  EXPECT_TRUE(icon.GetEmpty());
  bitmap.Assign(&empty);
  EXPECT_TRUE(bitmap.GetEmpty());
  TPen pen;
  try {
    // TPen accepts no such image, and EConvertError names both classes.
    pen.Assign(image.get());
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "Cannot assign a TAnimatedCursorImage to a TPen");
  }
}

TEST(AniFile, TheStripShowsTheBackgroundWhereAFrameIsTransparent) {
  std::vector<std::string> holed(32, std::string(32, 'R'));
  holed[0][0] = '.';
  const auto image = Read(Riff({Anih({}), Frames({iconfiles::File(1, {{holed, 4}})})}));
  TBitmap strip;
  // With the third argument true, the background colour shows through: pixel (0,0) was '.', so it
  // is teal, and its neighbour is red.
  image->AssignToBitmap(&strip, clTeal, true, false);
  EXPECT_EQ(strip.GetCanvas()->GetPixels(0, 0), clTeal);
  EXPECT_EQ(strip.GetCanvas()->GetPixels(1, 0), clRed);
}

TEST(AniFile, ReducingTheStripKeepsTheFramesColours) {
  // Reduced to the frames' own colour count: 16 colours for 4-bit frames, all colours for
  // true-colour frames (their colour count of 0 would otherwise allow only 16).
  const auto paletted = Read(Plain(4));
  TBitmap strip;
  paletted->AssignToBitmap(&strip, clBlack, true, false);
  // Frames of 4 bits give a 4-bit strip, and every frame keeps its colour.
  EXPECT_EQ(strip.GetPixelFormat(), pf4bit);
  const TColor expected[] = {clRed, clLime, clBlue, clYellow};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(CellColor(strip, i), expected[i]);

  Header header;
  header.icons = header.steps = 2;
  const auto trueColour = Read(Riff({Anih(header), Frames({IconOf(32, 'O'), IconOf(24, 'O')})}));
  EXPECT_EQ(trueColour->GetMaxColorCount(), 0);
  trueColour->AssignToBitmap(&strip, clBlack, true, false);
  EXPECT_EQ(CellColor(strip, 0), static_cast<TColor>(iconfiles::ColorOf('O')));
  EXPECT_EQ(CellColor(strip, 1), static_cast<TColor>(iconfiles::ColorOf('O')));
}

TEST(AniFile, DrawsTheFirstFrameAtItsRealSize) {
  Header header;
  header.icons = header.steps = 2;
  const auto image = Read(Riff({Anih(header), Frames({IconOf(8, 'R', 48), IconOf(8, 'G', 48)})}));
  TBitmap target;
  target.SetPixelFormat(pf24bit);
  target.GetCanvas()->GetBrush()->SetColor(clBlack);
  target.SetSize(64, 64);
  // The rectangle gives only the position. The 48-pixel frame covers (5,6) to (52,53), so (53,54)
  // and (4,6), just outside it, stay black.
  image->Draw(target.GetCanvas(), Rect(5, 6, 10, 10));
  EXPECT_EQ(target.GetCanvas()->GetPixels(5, 6), clRed);
  EXPECT_EQ(target.GetCanvas()->GetPixels(52, 53), clRed);
  EXPECT_EQ(target.GetCanvas()->GetPixels(53, 54), clBlack);
  EXPECT_EQ(target.GetCanvas()->GetPixels(4, 6), clBlack);
}

TEST(AniFile, AFailedFileLoadLeavesTheImageEmpty) {
  const TempFolder folder("anifile");
  const std::filesystem::path path = folder.File("cursor.ani");
  const Bytes good = Plain(2);
  Bytes bad = good;
  // The last icon now claims more bytes than the file holds.
  bad.resize(bad.size() - 20);  // the last icon claims more than the file holds
  TAnimatedCursorImage image;
  for (const Bytes* file : std::initializer_list<const Bytes*>{&good, &bad}) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file->data()), static_cast<long>(file->size()));
    if (file == &good) {
      image.LoadFromFile(path.string());
      EXPECT_EQ(image.GetIconCount(), 2);
    } else {
      EXPECT_THROW(image.LoadFromFile(path.string()), EReadError);
      // Unlike a rejected stream, a failed file load leaves the image empty, not holding the
      // earlier two frames.
      EXPECT_EQ(image.GetIconCount(), 0);
    }
  }
  std::filesystem::remove(path);
  image.Assign(Read(good).get());
  // With the file gone, EFOpenError is raised, and the previously assigned frames are cleared as
  // well.
  EXPECT_THROW(image.LoadFromFile(path.string()), EFOpenError);
  EXPECT_EQ(image.GetIconCount(), 0);
}

TEST(AniFile, WritingIsNotImplemented) {
  vcl::ScopedMessageDialogSink dialogs;
  const auto image = Read(Plain(1));
  TMemoryStream out;
  // SaveToStream shows exactly one message dialog, caught by the sink, then raises EAbort without
  // writing a byte.
  EXPECT_THROW(image->SaveToStream(&out), EAbort);
  ASSERT_EQ(dialogs.Calls.size(), 1u);
  EXPECT_EQ(dialogs.Calls[0].text, "Функция не реализована");
  EXPECT_EQ(out.GetSize(), 0);
}

TEST(AniFile, FrameIndicesOutsideTheImageRaiseTheListError) {
  const auto image = Read(Plain(1));
  // With one frame, both index 1 and index -1 lie outside.
  EXPECT_THROW(image->GetFrame(1), EListError);
  EXPECT_THROW(image->GetIcon(-1), EListError);
}

}  // namespace
