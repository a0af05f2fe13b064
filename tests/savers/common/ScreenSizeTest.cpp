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
  const pid_t child = ::fork();
  if (child == 0) {
    const std::string mode = std::to_string(size.Width) + "x" + std::to_string(size.Height);
    ::execlp("xrandr", "xrandr", "-display", display.c_str(), "-s", mode.c_str(), nullptr);
    ::_exit(127);
  }
  const std::optional<int> status = WaitUntil(child, Clock::now() + 30s);
  if (!status) Stop(child);
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

// The largest window shown on the screen: the scene's, as nothing else runs there.
struct Placed {
  int X = 0, Y = 0;
  Size Extent{0, 0};
  bool operator==(const Placed&) const = default;
};
std::ostream& operator<<(std::ostream& Out, const Placed& P) { return Out << P.Extent << "+" << P.X << "+" << P.Y; }
Placed SceneWindow(Display* x) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Placed largest;
  if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return largest;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable &&
        a.width * a.height > largest.Extent.Width * largest.Extent.Height)
      largest = {a.x, a.y, {a.width, a.height}};
  }
  XFree(children);
  return largest;
}

class ScreenSizeTest : public ::testing::TestWithParam<const char*> {
 protected:
  const TemporaryFolder Folder;
};

TEST_P(ScreenSizeTest, TheSceneCoversTheScreenAfterEachChangeOfSize) {
  const ResizableDisplay server(Folder / "server", kModelines);
  if (server.Name().empty()) GTEST_SKIP() << server.Failure();
  const Connection x = Connect(server.Name());
  ASSERT_TRUE(x);
  const fs::path errors = Folder / "errors.txt";
  const pid_t child = LaunchFullScreen(GetParam(), server.Name(), Folder / "config", errors);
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
    const Placed covering{0, 0, size};
    Placed window;
    Screenshot seen;
    const auto until = Clock::now() + 30s;
    do {
      std::this_thread::sleep_for(20ms);
      window = SceneWindow(x.get());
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
