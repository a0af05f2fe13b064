// Each program on desktops of every depth an X server gives (15, 16, 24 and 30 bits of colour):
// its first run stores a depth that its second run opens again, and both show the scene in the
// colours it has on a 24-bit desktop, read back from the screen.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/savers/common/EndByMouse.h"
#include "tests/savers/common/ScreenRun.h"

namespace {

using namespace launcher;

struct Desktop {
  const char* Screen;  // for the server: width x height x depth
  int BitsPerPixel;    // what a pixel takes in the server's memory, the depth a run stores
};
std::ostream& operator<<(std::ostream& Out, const Desktop& D) { return Out << D.Screen; }

using Case = std::tuple<const char*, Desktop>;  // the program and the desktop

// The depth the run stored, or 0.
int StoredDepth(const fs::path& config) {
  const std::string name = "\"ColorDepth\"=dword:";
  const std::string text = TextOf(config / "quillmont" / "registry.txt");
  const std::size_t at = text.find(name);
  return at == std::string::npos ? 0 : static_cast<int>(std::strtol(text.c_str() + at + name.size(), nullptr, 16));
}

class DesktopDepthsTest : public ::testing::TestWithParam<Case> {
 protected:
  // A full-screen run with its settings in `config`, until the scene on the screen has settled:
  // its samples then, and the run ended by the mouse with status 0. Empty after a failure.
  std::vector<std::uint32_t> RunAndLook(const std::string& display, Display* x, const fs::path& config) {
    fs::create_directories(config);
    const fs::path errors = config / "errors.txt";
    const pid_t child = LaunchOnDisplay(std::get<0>(GetParam()), "/s", display, config, errors);
    const Look look = SettledScene(x, child);
    if (!look.Settled) {
      if (!look.Ended) Stop(child);
      ADD_FAILURE() << "no scene was shown, " << BlackShare(look.Samples) * 100 << "% black, wait status "
                    << look.Ended.value_or(-1) << "\n" << TextOf(errors);
      return {};
    }
    const std::optional<int> status = EndByMouse(display, child);
    if (!status) {
      Stop(child);
      ADD_FAILURE() << "the run did not end\n" << TextOf(errors);
      return {};
    }
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status << "\n" << TextOf(errors);
    return look.Samples;
  }
  const TempFolder Folder{"quillmont-desktop-depths"};
};

TEST_P(DesktopDepthsTest, TwoRunsInARowShowTheSceneInItsColours) {
  const Desktop& desktop = std::get<Desktop>(GetParam());
  const VirtualDisplay reference("1024x768x24");
  const VirtualDisplay tried(desktop.Screen);
  ASSERT_FALSE(reference.Name().empty() || tried.Name().empty()) << "Xvfb did not start";
  const Connection referenceHeld = Connect(reference.Name());
  const Connection x = Connect(tried.Name());
  ASSERT_TRUE(referenceHeld && x);

  const std::vector<std::uint32_t> scene =
      RunAndLook(reference.Name(), referenceHeld.get(), Folder.Path() / "reference");
  ASSERT_FALSE(scene.empty());
  const fs::path config = Folder.Path() / "runs";
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    const std::vector<std::uint32_t> seen = RunAndLook(tried.Name(), x.get(), config);
    ASSERT_FALSE(seen.empty());
    EXPECT_GT(Agreement(seen, scene), 0.85);
    EXPECT_EQ(StoredDepth(config), desktop.BitsPerPixel);
  }
}

std::string Named(const ::testing::TestParamInfo<Case>& info) {
  const auto& [program, desktop] = info.param;
  std::string screen = desktop.Screen;
  return fs::path(program).stem().string() + "_Depth" + screen.substr(screen.rfind('x') + 1);
}

// A depth of 24 bits always takes 32 here: neither Xvfb nor Xorg's dummy driver stores it in 24.
INSTANTIATE_TEST_SUITE_P(Desktops, DesktopDepthsTest,
                         ::testing::Combine(::testing::Values(RILLMOOR_PROGRAM, SORRELIN_PROGRAM),
                                            ::testing::Values(Desktop{"1024x768x15", 16}, Desktop{"1024x768x16", 16},
                                                              Desktop{"1024x768x24", 32}, Desktop{"1024x768x30", 32})),
                         Named);

}  // namespace
