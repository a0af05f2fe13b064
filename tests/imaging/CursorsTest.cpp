// The screen's cursors from resources: the two start-up cursors, numbers from 100 for each
// registration, animated cursors through a temporary file, and the nesting wait cursor.
#include <gtest/gtest.h>

#include <filesystem>

#include "imaging/QmUtils.h"
#include "imaging/Qmconst.h"
#include "platform/user/Icons.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/Kernel32.h"
#include "platform/win32/Resources.h"
#include "tests/support/IconFiles.h"
#include "tests/support/TempFolder.h"

namespace {

// The running program's module handle, under which the tests register and look up the cursor
// resources by name.
HINSTANCE Program() { return GetModuleHandleA(nullptr); }

// The second QmconstInitialization must hand back the same crHand handle, so start-up registration
// happens once however often it is called; both cursors must differ from crDefault, or a failed
// load would pass.
TEST(StartUpCursors, TheHandAndTheDraggingHandAreRegisteredOnce) {
  QmconstInitialization();
  const HCURSOR hand = Screen->GetCursors(crHand), drag = Screen->GetCursors(crDragHand);
  ASSERT_NE(hand, Screen->GetCursors(crDefault));
  ASSERT_NE(drag, Screen->GetCursors(crDefault));
  const auto handImage = user::ImageOfCursor(hand), dragImage = user::ImageOfCursor(drag);
  EXPECT_EQ(handImage->width, 32);
  EXPECT_EQ(handImage->height, 32);
  EXPECT_EQ(handImage->hotSpot.x, 6);
  EXPECT_EQ(handImage->hotSpot.y, 16);
  EXPECT_EQ(dragImage->hotSpot.x, 15);
  EXPECT_EQ(dragImage->hotSpot.y, 16);
  // Index 16 * 32 + 6 = 518 is row 16, column 6 of the 32-wide image, the hand's hot spot; the
  // value is full alpha with colour 0.
  EXPECT_EQ(handImage->pixels[16 * 32 + 6], 0xFF000000u);  // the fingertip's outline is under the hot spot
  QmconstInitialization();
  EXPECT_EQ(Screen->GetCursors(crHand), hand);
}

// Numbers are handed out from 100 upward, lowest free first.
TEST(DefineCursor, EachRegistrationTakesTheNextFreeNumber) {
  EXPECT_EQ(DefineCursor(Program(), "QM_HANDCUR"), 100);
  EXPECT_EQ(DefineCursor(Program(), "QM_HANDCUR"), 101);
  EXPECT_NE(Screen->GetCursors(100), Screen->GetCursors(101));
  // Setting a number to nullptr frees it: 100 is again the lowest free, so the next call returns
  // 100 rather than 102.
  Screen->SetCursors(100, nullptr);
  EXPECT_EQ(DefineCursor(Program(), "QM_DRAGCUR"), 100);  // a freed number is taken again
  // Both numbers are freed so later tests find 100 free again.
  Screen->SetCursors(100, nullptr);
  Screen->SetCursors(101, nullptr);
  // FAIL is reached only if no exception is raised.
  try {
    DefineCursor(Program(), "QM_NONE");
    FAIL();
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message, "Resource QM_NONE not found");
  }
}

// Every number from 100 to 32767 is filled, so no free number is left for DefineCursor.
TEST(DefineCursor, NoFreeNumberIsOutOfResources) {
  HCURSOR shared = LoadCursorA(nullptr, IDC_CROSS);  // the system's: not destroyed when replaced
  for (int n = 100; n <= 32767; ++n) Screen->SetCursors(n, shared);
  try {
    DefineCursor(Program(), "QM_HANDCUR");
    FAIL();
  } catch (const EOutOfResources& e) {
    EXPECT_EQ(e.Message, "Out of system resources");
  }
  // Freed again so later tests start from 100.
  for (int n = 100; n <= 32767; ++n) Screen->SetCursors(n, nullptr);
}

// TMPDIR points at an empty folder, so the folder being empty afterwards shows the temporary file
// was removed.
TEST(DefineCursor, AnimatedCursorsGoThroughATemporaryFileThatIsDeleted) {
  const TempFolder folder("animated-cursor");
  setenv("TMPDIR", folder.Path().c_str(), 1);
  // Two frames: the first with hot spot (9, 3), the second with none.
  static const auto ani = iconfiles::AnimatedCursorFile(
      {iconfiles::File(2, {{iconfiles::Square(32, 'W'), 1, {9, 3}}}), iconfiles::File(2, {{iconfiles::Square(32, 'K'), 1}})});
  win32::RegisterResource("QM_TEST_ANI", RT_ANICURSOR, ani.data(), ani.size());
  // Unlike DefineCursor, a missing resource gives nullptr here instead of an exception.
  EXPECT_EQ(LoadAniCursor(Program(), "QM_NONE"), nullptr);
  const TCursor number = DefineCursor(Program(), "QM_TEST_ANI");
  const auto image = user::ImageOfCursor(Screen->GetCursors(number));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->hotSpot.x, 9);  // the first frame
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
  Screen->SetCursors(number, nullptr);
  unsetenv("TMPDIR");
}

// An unmatched StopWait leaves the cursor alone; each StartWait needs its own StopWait, and only
// the last one restores the cursor set before the first.
TEST(WaitCursor, NestedCallsAndAStopWithoutAStart) {
  Screen->SetCursor(crIBeam);
  StopWait();
  EXPECT_EQ(Screen->GetCursor(), crIBeam);
  StartWait();
  EXPECT_EQ(Screen->GetCursor(), crHourGlass);
  StartWait();
  StopWait();
  EXPECT_EQ(Screen->GetCursor(), crHourGlass);
  StopWait();
  EXPECT_EQ(Screen->GetCursor(), crIBeam);
  Screen->SetCursor(crDefault);
}

}  // namespace
