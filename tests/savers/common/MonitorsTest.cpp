// The waterfall on one X screen of two monitors side by side, as `xrandr --setmonitor` declares
// them: a full-screen run covers the primary monitor and keeps the pointer there, so a mouse
// movement towards the other monitor ends the run; the setup dialog leaves the pointer free.
#include <gtest/gtest.h>

#include "tests/savers/common/EndByMouse.h"
#include "tests/savers/common/ScreenRun.h"

namespace {

using namespace launcher;

const Area kLeft{0, 0, 1920, 1080};
const Area kRight{1920, 0, 1920, 1080};

class TwoMonitorsTest : public ::testing::Test {
 protected:
  // The server's screen as the two monitors, `primary` the primary one. The test's connection
  // holds the server from here on: a server that resets forgets its monitors.
  void Declare(const Area& primary) {
    ASSERT_FALSE(Server.Name().empty()) << "Xvfb did not start";
    X = Connect(Server.Name());
    ASSERT_TRUE(X);
    // Xvfb's one output is named "screen": the left monitor takes it over, so that the output's
    // own monitor, the whole screen, is no longer listed beside the two.
    ASSERT_TRUE(Xrandr(Server.Name(), {"--setmonitor", Named("Left", primary == kLeft), "1920/508x1080/286+0+0",
                                       "screen", "--setmonitor", Named("Right", primary == kRight),
                                       "1920/508x1080/286+1920+0", "none"}));
  }
  static std::string Named(const std::string& name, bool primary) { return primary ? "*" + name : name; }

  pid_t Start(const std::string& mode) const {
    return LaunchOnDisplay(RILLMOOR_PROGRAM, mode, Server.Name(), Folder.Path() / "config", Errors());
  }
  fs::path Errors() const { return Folder.Path() / "errors.txt"; }

  const TempFolder Folder{"quillmont-monitors"};
  const VirtualDisplay Server{"3840x1080x24"};
  Connection X{nullptr, &XCloseDisplay};
};

struct Arrangement {
  const char* Name;
  Area Primary;
  Area Other;
};
std::ostream& operator<<(std::ostream& Out, const Arrangement& A) { return Out << A.Name; }

class FullScreenOnTwoMonitorsTest : public TwoMonitorsTest, public ::testing::WithParamInterface<Arrangement> {};

TEST_P(FullScreenOnTwoMonitorsTest, TheSceneCoversThePrimaryAndAMovementOnTheOtherEndsTheRun) {
  const auto& [name, primary, other] = GetParam();
  Declare(primary);
  if (HasFatalFailure()) return;
  XWarpPointer(X.get(), None, DefaultRootWindow(X.get()), 0, 0, 0, 0, primary.X + primary.Width / 2,
               primary.Y + primary.Height / 2);
  XSync(X.get(), False);
  const pid_t child = Start("/s");
  const Look look = SettledScene(X.get(), child, primary);
  if (!look.Settled) {
    if (!look.Ended) Stop(child);
    FAIL() << "no scene was shown on the primary monitor\n" << TextOf(Errors());
  }
  EXPECT_EQ(BlackShare(Samples(Capture(X.get(), other))), 1.0) << "the other monitor shows more than the desktop";
  const std::optional<int> status =
      EndByMouse(Server.Name(), child, {other.X + 400, 300}, {other.X + other.Width - 400, other.Height - 300});
  if (!status) Stop(child);
  ASSERT_TRUE(status) << "the run did not end\n" << TextOf(Errors());
  ASSERT_TRUE(WIFEXITED(*status)) << "wait status " << *status << "\n" << TextOf(Errors());
  EXPECT_EQ(WEXITSTATUS(*status), 0) << TextOf(Errors());
}

INSTANTIATE_TEST_SUITE_P(Arrangements, FullScreenOnTwoMonitorsTest,
                         ::testing::Values(Arrangement{"PrimaryOnTheLeft", kLeft, kRight},
                                           Arrangement{"PrimaryOnTheRight", kRight, kLeft}),
                         [](const auto& info) { return std::string(info.param.Name); });

// While the dialog is shown, another program can take the pointer.
TEST_F(TwoMonitorsTest, TheSetupDialogLeavesThePointerFree) {
  Declare(kLeft);
  if (HasFatalFailure()) return;
  const pid_t child = Start("/c");
  Area dialog;
  std::optional<int> ended;
  for (const auto until = Clock::now() + 60s; dialog.Width == 0 && !ended && Clock::now() < until;)
    if (!(ended = WaitUntil(child, Clock::now() + 20ms))) dialog = LargestWindow(X.get());
  const Look look = dialog.Width ? SettledScene(X.get(), child, dialog) : Look{{}, false, ended};
  if (!look.Settled) {
    if (!look.Ended) Stop(child);
    FAIL() << "no dialog was shown\n" << TextOf(Errors());
  }
  const Window root = DefaultRootWindow(X.get());
  EXPECT_EQ(
      XGrabPointer(X.get(), root, False, PointerMotionMask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime),
      GrabSuccess);
  XUngrabPointer(X.get(), CurrentTime);
  Stop(child);
}

}  // namespace
