// A program's full-screen run on an X server of the test's own, seen as the user sees it: the
// screen's pixels read back at 8 bits a channel, whatever the server's depth.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/savers/common/Launcher.h"
#include "tests/support/TempFolder.h"

namespace launcher {

// The program in `mode` ("/s" full screen, "/c" the setup dialog) on `display`, with its
// settings in `config`, its standard error into `errors`; `inChild` as Launch takes it.
inline pid_t LaunchOnDisplay(const std::string& program, const std::string& mode, const std::string& display,
                             const fs::path& config, const fs::path& errors,
                             const std::function<void()>& inChild = {}) {
  return Launch(program, {mode},
                {{"DISPLAY", display}, {"QT_QPA_PLATFORM", ""}, {"XDG_CONFIG_HOME", config},
                 {"LSAN_OPTIONS", "suppressions=" THIRD_PARTY_LEAKS}, {"TSAN_OPTIONS", "suppressions=" THIRD_PARTY_RACES}},
                &errors, inChild);
}

// The test's own connection; it also holds the server between runs.
using Connection = std::unique_ptr<Display, decltype(&XCloseDisplay)>;
inline Connection Connect(const std::string& display) { return {XOpenDisplay(display.c_str()), &XCloseDisplay}; }

// A rectangle of the screen.
struct Area {
  int X = 0, Y = 0, Width = 0, Height = 0;
  bool operator==(const Area&) const = default;
};
inline std::ostream& operator<<(std::ostream& Out, const Area& A) {
  return Out << A.Width << "x" << A.Height << "+" << A.X << "+" << A.Y;
}

// The user's screen command, `xrandr` with `args`, on `display`; whether it succeeded.
inline bool Xrandr(const std::string& display, std::vector<std::string> args) {
  args.insert(args.begin(), {"xrandr", "-display", display});
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(::open("/dev/null", O_WRONLY), STDOUT_FILENO);  // it tells what it does
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  const std::optional<int> status = WaitUntil(child, Clock::now() + 30s);
  if (!status) Stop(child);
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

// The largest window shown on the screen: the program's, where nothing else runs there.
inline Area LargestWindow(Display* x) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Area largest;
  if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return largest;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable &&
        a.width * a.height > largest.Width * largest.Height)
      largest = {a.x, a.y, a.width, a.height};
  }
  XFree(children);
  return largest;
}

// The pixels of the root window, or of `area` of it, as 0xRRGGBB.
struct Screenshot {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;
  std::uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

// One channel of a true-colour visual, widened or narrowed to 8 bits.
inline unsigned EightBits(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  const unsigned long top = mask >> std::countr_zero(mask);
  return static_cast<unsigned>((((pixel & mask) >> std::countr_zero(mask)) * 255 + top / 2) / top);
}

inline Screenshot Capture(Display* x, std::optional<Area> area = std::nullopt) {
  Screenshot shot;
  XWindowAttributes root;
  if (!XGetWindowAttributes(x, DefaultRootWindow(x), &root)) return shot;
  const Area taken = area.value_or(Area{0, 0, root.width, root.height});
  XImage* image = XGetImage(x, DefaultRootWindow(x), taken.X, taken.Y, static_cast<unsigned>(taken.Width),
                            static_cast<unsigned>(taken.Height), AllPlanes, ZPixmap);
  if (!image) return shot;
  const Visual* v = root.visual;
  shot.Width = image->width;
  shot.Height = image->height;
  shot.Pixels.reserve(static_cast<std::size_t>(shot.Width) * shot.Height);
  for (int y = 0; y < shot.Height; ++y)
    for (int px = 0; px < shot.Width; ++px) {
      const unsigned long p = XGetPixel(image, px, y);
      shot.Pixels.push_back(EightBits(p, v->red_mask) << 16 | EightBits(p, v->green_mask) << 8 |
                            EightBits(p, v->blue_mask));
    }
  XDestroyImage(image);
  return shot;
}

// Whether two colours differ by at most `tolerance` in each channel.
inline bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

// What two screens are compared by: the mean colour of the middle of each cell of a grid over
// the screen, so that a scaled screen, whose pixels may come from a neighbour, gives the same.
inline std::vector<std::uint32_t> Samples(const Screenshot& shot) {
  constexpr int kColumns = 32;
  constexpr int kRows = 24;
  std::vector<std::uint32_t> samples;
  if (shot.Pixels.empty()) return samples;
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      const int left = (4 * column + 1) * shot.Width / (4 * kColumns), right = (4 * column + 3) * shot.Width / (4 * kColumns);
      const int top = (4 * row + 1) * shot.Height / (4 * kRows), bottom = (4 * row + 3) * shot.Height / (4 * kRows);
      std::uint32_t sum[3] = {};
      for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
          for (int c = 0; c < 3; ++c) sum[c] += (shot.At(x, y) >> (8 * c)) & 0xFF;
      const std::uint32_t n = static_cast<std::uint32_t>(std::max(1, (right - left) * (bottom - top)));
      samples.push_back(sum[2] / n << 16 | sum[1] / n << 8 | sum[0] / n);
    }
  return samples;
}

// The share of samples of `a` near those of `b`: a 16-bit scene keeps 5 or 6 bits a channel, a
// 15-bit desktop 5, and a scaled one may take a neighbouring pixel.
inline double Agreement(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  const auto near = std::inner_product(a.begin(), a.end(), b.begin(), std::size_t{0}, std::plus<>(),
                                       [](std::uint32_t x, std::uint32_t y) { return Near(x, y, 16) ? 1u : 0u; });
  return static_cast<double>(near) / static_cast<double>(a.size());
}

inline double BlackShare(const std::vector<std::uint32_t>& samples) {
  if (samples.empty()) return 1;
  const auto black = std::count_if(samples.begin(), samples.end(), [](std::uint32_t c) { return Near(c, 0, 8); });
  return static_cast<double>(black) / static_cast<double>(samples.size());
}

// Waits until the program shows its scene on the screen, or on `area` of it: two looks in a row
// agree and show more than a black screen (a run opens on a cleared frame; an error box sits on
// black). The last look, and whether it settled so; it does not when the program ends first or
// within a minute.
struct Look {
  std::vector<std::uint32_t> Samples;
  bool Settled = false;
  std::optional<int> Ended;  // the wait status of a program that ended meanwhile
};
inline Look SettledScene(Display* x, pid_t child, std::optional<Area> area = std::nullopt) {
  Look look;
  std::vector<std::uint32_t> last;
  const auto until = Clock::now() + 60s;
  while (Clock::now() < until) {
    last = std::exchange(look.Samples, Samples(Capture(x, area)));
    look.Settled = BlackShare(look.Samples) < 0.5 && Agreement(look.Samples, last) > 0.9;
    if (look.Settled || (look.Ended = WaitUntil(child, Clock::now() + 50ms))) break;
  }
  return look;
}

}  // namespace launcher
