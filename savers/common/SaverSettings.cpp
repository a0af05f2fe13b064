// The desktop's mode from the screen's device context, the first run's shared values, their
// ranges, and the settings file's trouble on standard error.
#include "savers/common/SaverSettings.h"

#include <algorithm>
#include <limits>

#include "platform/gdi/Gdi.h"
#include "platform/registry/HiveFile.h"
#include "platform/user/WinUser.h"
#include "savers/common/ScreenSaver.h"

TDesktopMode DesktopMode() {
  HDC screen = GetDC(nullptr);
  const TDesktopMode mode{GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, VERTRES),
                          GetDeviceCaps(screen, BITSPIXEL)};
  ReleaseDC(nullptr, screen);
  return mode;
}

namespace {

int ToInt(long long Value) {
  return static_cast<int>(std::clamp<long long>(Value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

TSaverSettings FirstRunSaverSettings(const TDesktopMode& Desktop, int ColorClock) {
  TSaverSettings s;
  s.ResHor = Desktop.Width;
  s.ResVert = Desktop.Height;
  s.ColorDepth = Desktop.Depth;
  s.clockX = s.ResHor - s.clockRad - ClockMargin;
  s.clockY = s.clockRad + ClockMargin;
  s.ColorClock = ColorClock;
  return s;
}

// In 64 bits: stored radii, centres and sizes are unbounded. The smallest clock wins on a screen
// too short for it (or a hand-edited height of 0), so a radius is never below it.
int ClockRadiusInRange(long long Radius, int ScreenHeight) {
  return ToInt(std::max<long long>(MinClockRadius, std::min(Radius, ScreenHeight / 2 - 40LL)));
}

int ClockCentreInRange(long long Centre, int Radius, int Extent) {
  const long long margin = Radius + static_cast<long long>(ClockMargin);
  if (Centre < margin) return ToInt(margin);
  if (Centre > Extent - margin) return ToInt(Extent - margin);
  return ToInt(Centre);
}

void KeepInRange(TSaverSettings& Settings) {
  Settings.Gamma = std::clamp(Settings.Gamma, 0, MaxGamma);
  Settings.clockRad = ClockRadiusInRange(Settings.clockRad, Settings.ResVert);
  Settings.clockX = ClockCentreInRange(Settings.clockX, Settings.clockRad, Settings.ResHor);
  Settings.clockY = ClockCentreInRange(Settings.clockY, Settings.clockRad, Settings.ResVert);
}

void SaySettingsTrouble(const AnsiString& Text) {
  const auto file = registry::HiveFilePath();
  const AnsiString where = file ? " in the settings file " + file->string() : AnsiString();
  SayOnStandardError(Text + where);
}
