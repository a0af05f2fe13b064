// Each program's full-screen run while the screen changes its size, as when a monitor is plugged
// in or out: on the next frames the scene covers the new screen again, scaled as at the start.
#include <gtest/gtest.h>

#include "tests/savers/common/EndByMouse.h"
#include "tests/savers/common/ScreenRun.h"
#include "tests/support/ResizableDisplay.h"

namespace {

using namespace launcher;

const std::vector<std::string> kModelines = {
    "\"1920x1080\" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync",
    "\"1280x720\" 74.25 1280 1390 1430 1650 720 725 730 750 +hsync +vsync",
};

struct Size {
  int Width;
  int Height;
  bool operator==(const Size&) const = default;
};
std::ostream& operator<<(std::ostream& Out, const Size& S) { return Out << S.Width << "x" << S.Height; }

// The user's command that sets the screen's size; whether it did.
bool SetScreenSize(const std::string& display, const Size& size) {
  return Xrandr(display, {"-s", std::to_string(size.Width) + "x" + std::to_string(size.Height)});
}

class ScreenSizeTest : public ::testing::TestWithParam<const char*> {
 protected:
  const TempFolder Folder{"quillmont-screen-size"};
};

TEST_P(ScreenSizeTest, TheSceneCoversTheScreenAfterEachChangeOfSize) {
  const ResizableDisplay server(Folder.Path() / "server", kModelines);
  if (server.Name().empty()) GTEST_SKIP() << server.Failure();
  const Connection x = Connect(server.Name());
  ASSERT_TRUE(x);
  const fs::path errors = Folder.Path() / "errors.txt";
  const pid_t child = LaunchOnDisplay(GetParam(), "/s", server.Name(), Folder.Path() / "config", errors);
  const Look start = SettledScene(x.get(), child);
  if (!start.Settled) {
    if (!start.Ended) Stop(child);
    FAIL() << "no scene was shown\n" << TextOf(errors);
  }
  for (const Size size : {Size{1280, 720}, Size{1920, 1080}}) {
    SCOPED_TRACE(::testing::Message() << size);
    if (!SetScreenSize(server.Name(), size)) {
      ADD_FAILURE() << "xrandr failed";
      break;
    }
    // Covered: the window has the screen's place and size, and shows the scene of the start
    // scaled to it.
    const Area covering{0, 0, size.Width, size.Height};
    Area window;
    Screenshot seen;
    const auto until = Clock::now() + 30s;
    do {
      std::this_thread::sleep_for(20ms);
      window = LargestWindow(x.get());
      seen = Capture(x.get());
    } while (!(window == covering && Size{seen.Width, seen.Height} == size &&
               Agreement(Samples(seen), start.Samples) > 0.85) &&
             Clock::now() < until);
    EXPECT_EQ(window, covering) << "the scene's window";
    EXPECT_GT(Agreement(Samples(seen), start.Samples), 0.85);
    if (Size{seen.Width, seen.Height} != size) {
      ADD_FAILURE() << "the screen is " << Size{seen.Width, seen.Height};
      continue;
    }
    // The scene reaches every corner (its sprites leave the last column and row black).
    constexpr int kIn = 4;
    for (const auto& [cx, cy] : {std::pair{kIn, kIn}, std::pair{size.Width - kIn, kIn}, std::pair{kIn, size.Height - kIn},
                                 std::pair{size.Width - kIn, size.Height - kIn}})
      EXPECT_FALSE(Near(seen.At(cx, cy), 0, 8)) << "black at " << cx << "," << cy;
  }
  const std::optional<int> status = EndByMouse(server.Name(), child);
  if (!status) Stop(child);
  ASSERT_TRUE(status && WIFEXITED(*status)) << TextOf(errors);
  EXPECT_EQ(WEXITSTATUS(*status), 0) << TextOf(errors);
}

INSTANTIATE_TEST_SUITE_P(Programs, ScreenSizeTest, ::testing::Values(RILLMOOR_PROGRAM, SORRELIN_PROGRAM),
                         [](const auto& info) { return fs::path(info.param).stem().string(); });

}  // namespace
