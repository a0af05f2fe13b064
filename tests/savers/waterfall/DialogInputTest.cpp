// The setup dialog as a user meets it: Rillmoor.scr /c on a virtual desktop of the test's own,
// driven with real pointer and key events on every tab; "OK" stores what was chosen and the
// scene then shows the chosen city's sun times; the about links are underlined; the city box
// cuts, copies and pastes with the keyboard; "Cancel" after changes leaves the settings file
// as it was, byte for byte; an "OK" that cannot store shows its box, painted and centred; "OK"
// keeps what a run stored meanwhile, and in a damaged file every value that still reads; a file
// that cannot be read is named; the exit status follows the last "OK"; a file an editor changed
// reads whole in both programs' runs and keeps every value through "OK".
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/registry/Registry.h"
#include "platform/win32/Kernel32.h"
#include "savers/waterfall/CityTable.h"
#include "savers/waterfall/SunTime.h"
#include "savers/waterfall/Unit1.h"
#include "savers/waterfall/WaterfallSettings.h"
#include "tests/savers/waterfall/DesktopUser.h"
#include "tests/savers/common/Launcher.h"
#include "tests/savers/common/StoredSaverSettings.h"
#include "tests/savers/waterfall/StoredSettings.h"
#include "tests/support/FilesystemFaults.h"

namespace {

using namespace launcher;

constexpr const char* DialogCaption = "Lumivelle Waterfall  Setup";

// The tabs' captions lie along y 138.
void ShowTab(DesktopUser& User, int X) { User.Click(X, 138); }

// Whether a row of a rectangle of `Width` columns holds `Colour` unbroken from the first column
// of that colour in the rectangle to the last: a line under or through a text.
bool LinedAcross(const std::vector<std::uint32_t>& Pixels, int Width, std::uint32_t Colour) {
  const auto width = static_cast<std::size_t>(Width);
  std::size_t first = width, last = 0;
  for (std::size_t i = 0; i < Pixels.size(); ++i)
    if (Pixels[i] == Colour) {
      first = std::min(first, i % width);
      last = std::max(last, i % width);
    }
  for (std::size_t row = 0; first <= last && row < Pixels.size() / width; ++row) {
    std::size_t column = first;
    while (column <= last && Pixels[row * width + column] == Colour) ++column;
    if (column > last) return true;
  }
  return false;
}

class DialogInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/rillmoor-dialog-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    Folder = folder;
    ::setenv("XDG_CONFIG_HOME", folder, 1);
    ASSERT_FALSE(Desktop.Name().empty()) << "Xvfb did not start";
  }
  void TearDown() override { fs::remove_all(Folder); }

  // `Program` with `Args` on the test's desktop (or another) and settings, its standard error into
  // `Errors`.
  pid_t Start(const char* Program, const std::vector<std::string>& Args, const fs::path& Errors,
              const std::function<void()>& InChild = {}, const std::string& OnDisplay = {}) const {
    return Launch(Program, Args,
                  {{"DISPLAY", OnDisplay.empty() ? Desktop.Name() : OnDisplay}, {"QT_QPA_PLATFORM", ""}, {"XDG_CONFIG_HOME", Folder},
                   {"LSAN_OPTIONS", "suppressions=" THIRD_PARTY_LEAKS}, {"TSAN_OPTIONS", "suppressions=" THIRD_PARTY_RACES}},
                  &Errors, InChild);
  }

  // Runs the dialog, lets `Use` work on it, and returns the program's exit status, which is
  // expected to be `Expected`; `InChild` runs in the program's process before it starts.
  template <class TUse>
  int RunDialog(TUse Use, int Expected = 0, const std::function<void()>& InChild = {},
                const char* FirstWindow = DialogCaption) {
    const fs::path errors = Folder / "errors.txt";
    DesktopUser user(Desktop.Name());
    const pid_t child = Start(RILLMOOR_PROGRAM, {"/c"}, errors, InChild);
    if (!user.WaitForWindow(FirstWindow)) {
      Stop(child);
      ADD_FAILURE() << "the dialog did not show\n" << TextOf(errors);
      return -1;
    }
    Use(user);
    const std::optional<int> status = WaitUntil(child, Clock::now() + 60s);
    if (!status) {
      Stop(child);
      ADD_FAILURE() << "the dialog did not close";
      return -1;
    }
    const int exit = WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
    EXPECT_EQ(exit, Expected) << TextOf(errors);
    return exit;
  }

  fs::path SettingsFile() const { return Folder / "quillmont" / "registry.txt"; }

  const VirtualDisplay Desktop{"1024x768x24"};
  // A client throughout: without one between two runs the server resets, and the next run's
  // connection may come while it does.
  const DesktopUser Holder{Desktop.Name()};
  fs::path Folder;
};

TEST_F(DialogInputTest, OKStoresWhatWasChosenOnEveryTabAndTheSceneShowsTheCitysSunTimes) {
  const int status = RunDialog([](DesktopUser& user) {
    // Settings: the sheets start at (12, 152).
    user.Click(42, 184);  // "Play Sound" off
    user.Click(42, 320);  // "Fast"
    user.Click(274, 204);  // "Keybord only (ESC key)"
    user.Click(372, 250);  // the eagles' count, then one up
    user.Key("Up");
    user.Click(270, 312);  // "Show Butterfly" off
    // Display.
    ShowTab(user, 100);
    user.Click(42, 184);  // "800x600", which puts the clock at (710, 90), radius 70
    user.Click(42, 288);  // "16-bit color"
    user.Click(420, 185);  // the gamma bar's thumb, then two steps darker
    user.Key("Left");
    user.Key("Left");
    // Time of Day.
    ShowTab(user, 175);
    user.Click(38, 228);  // "Real time of day"
    user.Click(226, 228);  // "Daylight Saving Time"
    user.Retype(260, 202, "BERGEN NO");
    // Clock.
    ShowTab(user, 240);
    user.Retype(175, 250, "300");  // Y
    user.Key("Tab");
    user.Retype(330, 250, "1000");  // the radius: at most 260 at 600 rows, the centre then moved in
    user.Key("Tab");
    user.Click(82, 192);  // "Show clock" off
    user.Click(333, 364);  // "OK"
  });
  ASSERT_EQ(status, 0);

  TWaterfallSettings expected = FirstRunSettings({1024, 768, 24});
  expected.flag_clock = false;
  expected.flag_PlaySound = false;
  expected.TermMouse = false;
  expected.Gamma = 254;
  expected.flag_defres = false;
  expected.ResHor = 800;
  expected.ResVert = 600;
  expected.ColorDepth = 16;
  expected.clockX = 520;
  expected.clockY = 300;
  expected.clockRad = 260;
  expected.SetSpeed = 2;
  expected.NumEagles = 3;
  expected.FlagShowButterfly = false;
  expected.FlagDaytime = true;
  expected.FlagDemoDaytime = false;
  expected.FlagDaylightSavingTime = true;
  expected.RegLat = CityTable[347].Lat;
  expected.RegLng = CityTable[347].Lng;
  expected.RegOfUTC = CityTable[347].OfUTC;
  expected.IndexCity = 347;
  waterfall_test::ExpectSameSettings(waterfall_test::StoredSettings(), expected);

  // The scene's lines, headless here, on the settings stored.
  TForm1* scene = nullptr;
  Application->CreateForm(scene);
  scene->DDtimer1->SetEnabled(false);
  SYSTEMTIME today;
  GetLocalTime(&today);
  const auto at = [&](bool rising) {
    return CalcSunTime(rising, CityTable[347].Lat, CityTable[347].Lng, 1, today.wYear, today.wMonth, today.wDay).Hour +
           1.0f;
  };
  EXPECT_EQ(scene->DDmain1->GetTestString2(), "Sunrise at: " + FormatHour(at(true)));
  EXPECT_EQ(scene->DDmain1->GetTestString3(), "Sunset at: " + FormatHour(at(false)));
  ResetApplicationForTest();
}

TEST_F(DialogInputTest, TheAboutLinksAreUnderlinedInTheirColour) {
  constexpr std::uint32_t Navy = 0x000080, Black = 0x000000;
  std::vector<std::uint32_t> page, mail, caption;
  const int status = RunDialog([&](DesktopUser& user) {
    // A slow build may show the window before its first paint has reached it.
    for (int tries = 0; tries < 100 && std::find(mail.begin(), mail.end(), Navy) == mail.end(); ++tries) {
      std::this_thread::sleep_for(100ms);
      mail = user.Pixels(352, 56, 98, 13);
    }
    page = user.Pixels(176, 56, 112, 13);
    caption = user.Pixels(312, 56, 30, 13);  // "e-mail:", no link
    user.Click(413, 364);  // "Cancel"
  });
  ASSERT_EQ(status, 0);
  EXPECT_TRUE(LinedAcross(page, 112, Navy));
  EXPECT_TRUE(LinedAcross(mail, 98, Navy));
  ASSERT_NE(std::find(caption.begin(), caption.end(), Black), caption.end());
  EXPECT_FALSE(LinedAcross(caption, 30, Black));
}

// Each key changes what the later ones work on, so the city stored is London only when every
// one of them did its part.
TEST_F(DialogInputTest, TheCityBoxCutsCopiesAndPastesWithTheKeyboard) {
  constexpr bool Shift = true, Ctrl = true;
  const int status = RunDialog([&](DesktopUser& user) {
    ShowTab(user, 175);
    user.Retype(260, 202, " GBLONDON");
    user.Key("Home");
    for (int i = 0; i < 3; ++i) user.Key("Right", Shift);
    user.Key("x", !Shift, Ctrl);  // " GB" to the clipboard
    user.Key("End");
    user.Key("Insert", Shift);  // "LONDON GB"
    user.Key("a", !Shift, Ctrl);
    user.Key("c", !Shift, Ctrl);  // "LONDON GB" to the clipboard
    user.Key("Down");  // the next city, its name selected
    user.Key("a", !Shift, Ctrl);
    user.Key("v", !Shift, Ctrl);  // "LONDON GB" again
    user.Click(333, 364);  // "OK"
  });
  ASSERT_EQ(status, 0);
  const auto london = std::find_if(CityTable.begin(), CityTable.end(),
                                   [](const TCity& City) { return std::string_view(City.Name) == "LONDON GB"; });
  const TWaterfallSettings stored = waterfall_test::StoredSettings();
  EXPECT_EQ(stored.IndexCity, london - CityTable.begin());
  EXPECT_EQ(stored.RegLat, london->Lat);
  EXPECT_EQ(stored.RegLng, london->Lng);
}

TEST_F(DialogInputTest, CancelAfterChangesOnEveryTabLeavesTheFileAsItWas) {
  ASSERT_EQ(RunDialog([](DesktopUser& user) { user.Click(333, 364); }), 0);  // a first run, then "OK"
  const std::string before = TextOf(SettingsFile());
  ASSERT_FALSE(before.empty());
  const int status = RunDialog([](DesktopUser& user) {
    user.Click(42, 184);  // "Play Sound"
    user.Click(42, 288);  // "Slow"
    ShowTab(user, 100);
    user.Click(42, 200);  // "1024x768"
    ShowTab(user, 175);
    user.Click(38, 188);  // "Off"
    user.Retype(260, 202, "LONDON GB");
    ShowTab(user, 240);
    user.Retype(88, 250, "500");  // X
    user.Key("Tab");
    user.Click(413, 364);  // "Cancel"
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(TextOf(SettingsFile()), before);
}

// A message box as the user sees it: drawn (its face light, its text dark; a box never painted
// shows black), and in the middle of the screen, not in a corner.
void ExpectABoxSeen(DesktopUser& User, const char* Title) {
  ASSERT_TRUE(User.WaitForWindow(Title)) << Title;
  const std::vector<std::uint32_t> pixels = User.Pixels();
  ASSERT_FALSE(pixels.empty());
  const auto light = std::ranges::count_if(pixels, [](std::uint32_t p) {
    return (p >> 16 & 0xFF) >= 0x80 && (p >> 8 & 0xFF) >= 0x80 && (p & 0xFF) >= 0x80;
  });
  const auto dark = std::ranges::count_if(pixels, [](std::uint32_t p) {
    return (p >> 16 & 0xFF) < 0x40 && (p >> 8 & 0xFF) < 0x40 && (p & 0xFF) < 0x40;
  });
  EXPECT_GT(light, std::ssize(pixels) / 2) << Title;
  EXPECT_GT(dark, 0) << Title;
  EXPECT_LT(dark, std::ssize(pixels) / 2) << Title;
  const DesktopUser::Area box = User.Place();
  const int x = box.left + box.width / 2, y = box.top + box.height / 2;
  EXPECT_TRUE(x > 1024 / 3 && x < 1024 * 2 / 3 && y > 768 / 3 && y < 768 * 2 / 3) << Title << " centred at " << x << "," << y;
}

// Makes the program a user whom the folder's modes hold: root passes them by.
void AsUserHeldByModes() {
  constexpr uid_t kNobody = 65534;
  if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(100);
}

// A disk with no room: no file can grow beyond a few bytes. A write past the limit raises
// SIGXFSZ, which would end the program unless it ignores the signal itself.
void OnAFullDisk() {
  const rlimit cap{64, 64};
  ::setrlimit(RLIMIT_FSIZE, &cap);
}

// "OK" into a folder that takes no file, and onto a full disk with a damaged file: the box says
// that the settings could not be stored, painted and centred, the dialog stays open until
// "Cancel", the run ends with an error status, and the folder is as it was: no new file, the
// damaged one where it was and nothing set aside.
TEST_F(DialogInputTest, OKThatCannotStoreShowsItsBoxAndTheRunEndsWithAnError) {
  const auto press = [](DesktopUser& user) {
    user.Click(42, 184);  // "Play Sound" off
    user.Click(333, 364);  // "OK"
    ExpectABoxSeen(user, "Lumivelle Waterfall Screensaver ");
    user.Key("Return");
    ASSERT_TRUE(user.WaitForWindow(DialogCaption));  // still open
    user.Click(413, 364);  // "Cancel"
  };
  const fs::path settings = Folder / "quillmont";
  fs::permissions(Folder, fs::perms::all);  // the other user passes through
  fs::create_directories(settings);
  fs::permissions(settings, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);
  RunDialog(press, 1, AsUserHeldByModes);
  fs::permissions(settings, fs::perms::all);
  EXPECT_TRUE(fs::is_empty(settings));

  const std::string damaged = "QUILLMONT REGISTRY 1\n\n[SOFTWARE]\nthis is no value\n";
  std::ofstream(settings / "registry.txt", std::ios::binary) << damaged;
  RunDialog(
      [&](DesktopUser& user) {
        ExpectABoxSeen(user, "Screen saver");  // the damaged file named at open
        user.Key("Return");
        ASSERT_TRUE(user.WaitForWindow(DialogCaption));
        press(user);
      },
      1, OnAFullDisk, "Screen saver");
  EXPECT_EQ(TextOf(SettingsFile()), damaged);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(settings)) names.push_back(entry.path().filename().string());
  std::ranges::sort(names);
  EXPECT_EQ(names, (std::vector<std::string>{"registry.lock", "registry.txt"}));
}

}  // namespace

namespace {

// The fountain's values of a test, stored in its own key.
TSaverSettings StoreTheFountains() {
  TSaverSettings fountain = FirstRunSaverSettings({1024, 768, 24}, 33023);
  fountain.Gamma = 0x80;
  fountain.SetSpeed = 2;
  TSetReg store(nullptr);
  store.SetCompanyName("Quillmont");
  store.SetProductName("Sorrelin");
  WriteSettingValues<TSaverSettings>(store, fountain, SaverSettingValues);
  return fountain;
}

// Makes `Line` of the file seven hex digits long and returns the damaged text.
std::string DamageLine(const fs::path& File, const std::string& Line) {
  std::string text = TextOf(File);
  const auto at = text.find(Line + "\n");
  if (at == std::string::npos) {
    ADD_FAILURE() << Line << " is not in\n" << text;
    return text;
  }
  text.erase(at + Line.size() - 8, 1);  // the first of the eight digits
  std::ofstream(File, std::ios::binary | std::ios::trunc) << text;
  return text;
}

// The copies of the damaged file kept aside, in the settings folder.
std::vector<std::string> KeptAside(const fs::path& Folder) {
  std::vector<std::string> kept;
  for (const auto& entry : fs::directory_iterator(Folder))
    if (entry.path().filename().string().starts_with("registry.txt.damaged-")) kept.push_back(TextOf(entry.path()));
  return kept;
}

// The gamma bar as the Display tab shows it: once it is drawn in place of the tab shown before
// and two looks agree.
std::vector<std::uint32_t> ShownGammaBar(DesktopUser& User) {
  const auto look = [&] { return User.Pixels(180, 176, 249, 25); };
  const std::vector<std::uint32_t> before = look();
  ShowTab(User, 100);
  std::vector<std::uint32_t> last, now = before;
  for (int tries = 0; tries < 200 && (now == before || now != last); ++tries) {
    std::this_thread::sleep_for(50ms);
    last = now;
    now = look();
  }
  return now;
}

// The waterfall's section has a damaged line, the fountain's is whole: "OK" in the waterfall's
// dialog keeps every fountain value as it was, and keeps the damaged file beside the new one.
// The same where the filesystem has neither unnamed files nor hard links, nor mode changes, nor
// renames that refuse to replace (FAT through FUSE).
TEST_F(DialogInputTest, OKOverADamagedSectionKeepsTheOtherProgramsValues) {
  for (const std::string faults : {"", "no-hard-links,no-mode-changes,plain-rename"}) {
    SCOPED_TRACE(faults);
    fs::remove_all(SettingsFile().parent_path());
    waterfall_test::StoreSettings(FirstRunSettings({1024, 768, 24}));
    const TSaverSettings fountain = StoreTheFountains();
    const std::string text = DamageLine(SettingsFile(), "\"NumEagles\"=dword:00000002");  // the waterfall's only

    const int status = RunDialog(
        [](DesktopUser& user) {
          user.Key("Return");  // the box that names the damaged line
          ASSERT_TRUE(user.WaitForWindow(DialogCaption));
          user.Click(42, 320);  // "Fast"
          user.Click(333, 364);  // "OK"
        },
        0, [&] { if (!faults.empty()) UnderFilesystemFaults(faults.c_str()); }, "Screen saver");
    ASSERT_EQ(status, 0);
    saver_test::ExpectSameSaverSettings(saver_test::StoredSaverSettings("Sorrelin"), fountain);
    EXPECT_EQ(waterfall_test::StoredSettings().SetSpeed, 2);
    EXPECT_EQ(KeptAside(SettingsFile().parent_path()), std::vector<std::string>{text});
  }
}

// The waterfall's own values that still read, none of them the first run's: the dialog shows
// them (its gamma bar as on the sound file), and "OK" with nothing touched keeps them, writes
// the damaged value at its first-run value, and keeps the fountain's values and the damaged file.
TEST_F(DialogInputTest, OKUntouchedOverADamagedSectionKeepsEveryValueThatStillReads) {
  TWaterfallSettings waterfall = FirstRunSettings({1024, 768, 32});  // the desktop's mode
  waterfall.Gamma = 100;
  waterfall.clockY = 300;
  waterfall.SetSpeed = 0;
  waterfall.NumEagles = 4;
  waterfall.FlagShowButterfly = false;
  waterfall_test::StoreSettings(waterfall);
  const TSaverSettings fountain = StoreTheFountains();
  std::vector<std::uint32_t> sound, shown;
  ASSERT_EQ(RunDialog([&](DesktopUser& user) {
              sound = ShownGammaBar(user);
              user.Click(413, 364);  // "Cancel"
            }),
            0);
  ASSERT_FALSE(sound.empty());
  const std::string text = DamageLine(SettingsFile(), "\"NumEagles\"=dword:00000004");

  const int status = RunDialog(
      [&](DesktopUser& user) {
        user.Key("Return");  // the box that names the damaged line
        ASSERT_TRUE(user.WaitForWindow(DialogCaption));
        shown = ShownGammaBar(user);
        user.Click(333, 364);  // "OK"
      },
      0, {}, "Screen saver");
  ASSERT_EQ(status, 0);
  EXPECT_TRUE(shown == sound) << "the gamma bar differs from the one on the sound file";
  waterfall.NumEagles = 2;  // the first run's
  waterfall_test::ExpectSameSettings(waterfall_test::StoredSettings(), waterfall);
  saver_test::ExpectSameSaverSettings(saver_test::StoredSaverSettings("Sorrelin"), fountain);
  EXPECT_EQ(KeptAside(SettingsFile().parent_path()), std::vector<std::string>{text});
}

// A run with the keyboard-only ending moves the clock and stores it while the dialog is open;
// "OK", the clock untouched in the dialog, keeps the run's clock and stores what the user changed.
TEST_F(DialogInputTest, OKAfterARunMovedTheClockKeepsTheRunsClock) {
  const int status = RunDialog([&](DesktopUser& user) {
    TSetReg store(nullptr);
    store.SetCompanyName("Quillmont");
    store.SetProductName("Rillmoor");
    ASSERT_TRUE(store.Write("TermMouse", false));  // the keyboard alone ends the run
    const fs::path errors = Folder / "run-errors.txt";
    const pid_t run = Start(RILLMOOR_PROGRAM, {"/s"}, errors);
    DesktopUser scene(Desktop.Name());
    if (!scene.WaitForWindow("Quillmont")) {
      Stop(run);
      FAIL() << "the run did not show\n" << TextOf(errors);
    }
    // A step at a time, each seen stored before the next, so a run slow to store is not overshot.
    int clockX = 0;
    store.Read("clockX", &clockX);
    for (const auto until = Clock::now() + 60s; clockX != 931 && Clock::now() < until;) {
      const int before = clockX;
      scene.Press(clockX > 931 ? "Left" : "Right");
      for (const auto step = Clock::now() + 5s; clockX == before && Clock::now() < step;) {
        std::this_thread::sleep_for(20ms);
        store.Read("clockX", &clockX);
      }
    }
    EXPECT_EQ(clockX, 931);
    scene.Press("Escape");
    const std::optional<int> ended = WaitUntil(run, Clock::now() + 60s);
    if (!ended) Stop(run);
    ASSERT_TRUE(ended && WIFEXITED(*ended) && WEXITSTATUS(*ended) == 0) << TextOf(errors);
    ASSERT_TRUE(user.WaitForWindow(DialogCaption));
    user.Click(42, 184);  // "Play Sound" off
    user.Click(333, 364);  // "OK"
  });
  ASSERT_EQ(status, 0);
  const TWaterfallSettings stored = waterfall_test::StoredSettings();
  EXPECT_EQ(stored.clockX, 931);
  EXPECT_EQ(stored.clockY, 90);
  EXPECT_FALSE(stored.TermMouse);
  EXPECT_FALSE(stored.flag_PlaySound);
}

// A laptop used docked and undocked: the first run on a 1920 x 1080 desktop stores its clock in
// that desktop's corner; the dialog on the 1024 x 768 desktop shows the clock within its own
// screen, and its "OK", nothing touched, leaves the file as it was, so the next run on the big
// screen draws the clock where it was.
TEST_F(DialogInputTest, AnUntouchedOKOnASmallerDesktopKeepsTheClockStoredForABiggerOne) {
  const VirtualDisplay docked{"1920x1080x24"};
  ASSERT_FALSE(docked.Name().empty()) << "Xvfb did not start";
  const fs::path errors = Folder / "run-errors.txt";
  const pid_t run = Start(RILLMOOR_PROGRAM, {"/s"}, errors, {}, docked.Name());
  DesktopUser scene(docked.Name());
  if (!scene.WaitForWindow("Quillmont")) {
    Stop(run);
    FAIL() << "the run did not show\n" << TextOf(errors);
  }
  scene.Press("Escape");
  const std::optional<int> ended = WaitUntil(run, Clock::now() + 60s);
  if (!ended) Stop(run);
  ASSERT_TRUE(ended && WIFEXITED(*ended) && WEXITSTATUS(*ended) == 0) << TextOf(errors);
  const TWaterfallSettings first = waterfall_test::StoredSettings();
  ASSERT_EQ((std::array{first.ResHor, first.clockX, first.clockY}), (std::array{1920, 1830, 90}));
  const std::string stored = TextOf(SettingsFile());

  RunDialog([](DesktopUser& user) { user.Click(333, 364); });  // "OK"
  EXPECT_EQ(TextOf(SettingsFile()), stored);
  const TWaterfallSettings after = waterfall_test::StoredSettings();
  EXPECT_EQ((std::array{after.ResHor, after.clockX, after.clockY}), (std::array{1920, 1830, 90}));
}

// A settings file that the user's program cannot read (another owner's, mode 000): the dialog
// opens with a box that names it and the reason, "OK" shows a box and cannot store, and each says
// so in one line on standard error; the run ends with an error status.
TEST_F(DialogInputTest, AFileThatCannotBeReadIsNamedWhenTheDialogOpensAndWhenOKFails) {
  fs::permissions(Folder, fs::perms::all);  // the other user passes through
  fs::create_directories(SettingsFile().parent_path());
  fs::permissions(SettingsFile().parent_path(), fs::perms::all);
  std::ofstream(SettingsFile()) << "QUILLMONT REGISTRY 1\n";
  fs::permissions(SettingsFile(), fs::perms::none);
  RunDialog(
      [](DesktopUser& user) {
        ExpectABoxSeen(user, "Screen saver");
        user.Key("Return");
        ASSERT_TRUE(user.WaitForWindow(DialogCaption));
        user.Click(333, 364);  // "OK"
        ExpectABoxSeen(user, "Lumivelle Waterfall Screensaver ");
        user.Key("Return");
        ASSERT_TRUE(user.WaitForWindow(DialogCaption));
        user.Click(413, 364);  // "Cancel"
      },
      1, AsUserHeldByModes, "Screen saver");
  const std::string problem = "the settings file " + SettingsFile().string() + " cannot be read: Permission denied";
  EXPECT_EQ(OwnLines(TextOf(Folder / "errors.txt"), RILLMOOR_PROGRAM),
            "Rillmoor.scr: " + problem + "; the dialog shows the first-run settings\n" +
                "Rillmoor.scr: Failed to set data for 'flag_clock': " + problem + "\n");
  EXPECT_EQ(TextOf(SettingsFile()), "QUILLMONT REGISTRY 1\n");
}

// "OK" whose settings are in the file but whose folder cannot be synced: a box says that the
// system could not confirm that they reached the disk, as standard error does, and the dialog
// closes as after any store: the run ends with 0.
TEST_F(DialogInputTest, OKWhoseStoreTheSystemCannotConfirmSaysSoAndEndsWithZero) {
  waterfall_test::StoreSettings(FirstRunSettings({1024, 768, 24}));
  const int status = RunDialog(
      [](DesktopUser& user) {
        user.Click(42, 184);  // "Play Sound" off
        user.Click(333, 364);  // "OK"
        ExpectABoxSeen(user, "Lumivelle Waterfall Screensaver ");
        user.Key("Return");
      },
      0, [] { UnderFilesystemFaults("folder-sync"); });
  ASSERT_EQ(status, 0);
  EXPECT_FALSE(waterfall_test::StoredSettings().flag_PlaySound);
  EXPECT_EQ(OwnLines(TextOf(Folder / "errors.txt"), RILLMOOR_PROGRAM),
            "Rillmoor.scr: the settings file " + SettingsFile().string() +
                " holds the new settings, but the system could not confirm that they reached the disk: "
                "Input/output error\n");
}

// Root's "OK" on a user's settings (sudo keeping HOME, an administrator's script): the folder,
// lock file and file its first run makes are the user's, and so stays the file, with its mode,
// after the next "OK"; the user's own "OK" then stores.
TEST_F(DialogInputTest, RootsOKLeavesTheSettingsTheUsersAndTheUsersOKStores) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can store into another user's folder";
  constexpr uid_t kNobody = 65534;
  ASSERT_EQ(::chown(Folder.c_str(), kNobody, kNobody), 0);
  const auto owner = [](const fs::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::string("missing");
    return std::to_string(status.st_uid) + ":" + std::to_string(status.st_gid);
  };
  const auto playSoundOffOrOn = [](DesktopUser& user) {
    user.Click(42, 184);  // "Play Sound"
    user.Click(333, 364);  // "OK"
  };
  ASSERT_EQ(RunDialog(playSoundOffOrOn), 0);
  const fs::path settings = SettingsFile().parent_path();
  for (const fs::path& path : {settings, settings / "registry.lock", SettingsFile()}) EXPECT_EQ(owner(path), "65534:65534") << path;
  EXPECT_EQ(fs::status(SettingsFile()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(waterfall_test::StoredSettings().flag_PlaySound);

  ASSERT_EQ(RunDialog(playSoundOffOrOn), 0);
  EXPECT_EQ(owner(SettingsFile()), "65534:65534");
  EXPECT_EQ(fs::status(SettingsFile()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(waterfall_test::StoredSettings().flag_PlaySound);

  ASSERT_EQ(RunDialog(playSoundOffOrOn, 0, AsUserHeldByModes), 0);
  EXPECT_FALSE(waterfall_test::StoredSettings().flag_PlaySound);
}

// The status follows the user's last "OK": 0 after a box about a value that cannot be read and
// an "OK" that stored a complete set, and 0 after a failed "OK" and one that then stored them.
TEST_F(DialogInputTest, TheStatusIsZeroWhenTheLastOKStoredTheSettings) {
  waterfall_test::StoreSettings(FirstRunSettings({1024, 768, 24}));
  {
    TRegistry key;
    ASSERT_TRUE(key.OpenKey("\\SOFTWARE\\Quillmont\\Rillmoor", false));
    key.WriteString("SetSpeed", "2");
  }
  RunDialog(
      [](DesktopUser& user) {
        user.Key("Return");  // "Invalid data type for 'SetSpeed'"
        ASSERT_TRUE(user.WaitForWindow(DialogCaption));
        user.Click(333, 364);  // "OK"
      },
      0, {}, "Lumivelle Waterfall Screensaver ");
  EXPECT_EQ(waterfall_test::StoredSettings().SetSpeed, 1);

  const fs::path settings = SettingsFile().parent_path();
  fs::permissions(Folder, fs::perms::all);
  fs::remove_all(settings);
  fs::create_directories(settings);
  fs::permissions(settings, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);
  RunDialog(
      [&](DesktopUser& user) {
        user.Click(42, 184);  // "Play Sound" off
        user.Click(333, 364);  // "OK", into a folder that takes no file
        ExpectABoxSeen(user, "Lumivelle Waterfall Screensaver ");
        user.Key("Return");
        ASSERT_TRUE(user.WaitForWindow(DialogCaption));
        fs::permissions(settings, fs::perms::all);
        user.Click(333, 364);  // "OK" again
      },
      0, AsUserHeldByModes);
  EXPECT_FALSE(waterfall_test::StoredSettings().flag_PlaySound);
}

// A settings file as an editor of another system, or a user's hand, leaves it.
struct Edit {
  const char* Name;
  std::string (*Apply)(std::string Text);
};
std::ostream& operator<<(std::ostream& Out, const Edit& E) { return Out << E.Name; }

constexpr std::string_view FountainsKey = "[SOFTWARE\\Quillmont\\Sorrelin]\n";

std::string WithCRLF(std::string Text) {
  for (std::size_t at = 0; (at = Text.find('\n', at)) != std::string::npos; at += 2) Text.insert(at, 1, '\r');
  return Text;
}

std::string WithABlankAfterTheFountainsKey(std::string Text) {
  return Text.insert(Text.find(FountainsKey) + FountainsKey.size() - 1, " ");
}

// Its last four values below a second listing of the key.
std::string WithTheFountainsKeyListedAgain(std::string Text) {
  const std::size_t key = Text.find(FountainsKey);
  std::size_t at = std::min(Text.find("\n\n", key), Text.size() - 1);
  for (int values = 0; values < 4; ++values) at = Text.rfind('\n', at - 1);
  return Text.insert(at + 1, FountainsKey);
}

class EditedFileTest : public DialogInputTest, public ::testing::WithParamInterface<Edit> {
 protected:
  // A full-screen run of `Program` until it shows its scene, ended by a key as a user ends it;
  // what it said on standard error.
  std::string RunAndEnd(const char* Program) {
    const fs::path errors = Folder / "run-errors.txt";
    const pid_t run = Start(Program, {"/s"}, errors);
    DesktopUser scene(Desktop.Name());
    if (!scene.WaitForWindow("Quillmont")) {
      Stop(run);
      ADD_FAILURE() << Program << " showed no scene\n" << TextOf(errors);
      return TextOf(errors);
    }
    scene.Press("Escape");
    const std::optional<int> ended = WaitUntil(run, Clock::now() + 60s);
    if (!ended) Stop(run);
    EXPECT_TRUE(ended && WIFEXITED(*ended) && WEXITSTATUS(*ended) == 0) << Program << "\n" << TextOf(errors);
    return TextOf(errors);
  }
};

// Both programs' values and another key's, 41 in all, in a file an editor changed: both runs
// read it whole, and "OK" after ticking "Show FPS" stores that change and keeps every other
// value, written with LF line ends, with nothing set aside.
TEST_P(EditedFileTest, ReadsWholeAndOKKeepsEveryValue) {
  TWaterfallSettings waterfall = FirstRunSettings({1024, 768, 32});  // the desktop's mode
  waterfall.flag_fps = false;
  // None of these the first run's, so a fall-back to those shows in the file.
  waterfall.Gamma = 100;
  waterfall.SetSpeed = 0;
  waterfall.NumEagles = 4;
  waterfall_test::StoreSettings(waterfall);
  StoreTheFountains();
  TSetReg other(nullptr);
  other.SetCompanyName("Quillmont");
  other.SetProductName("Other");
  ASSERT_TRUE(other.Write("note", "kept"));
  const std::string sound = TextOf(SettingsFile());
  std::size_t values = 0;
  for (std::size_t at = 0; (at = sound.find("\n\"", at)) != std::string::npos; ++at) ++values;
  ASSERT_EQ(values, 41u) << sound;
  const std::string edited = GetParam().Apply(sound);
  std::ofstream(SettingsFile(), std::ios::binary | std::ios::trunc) << edited;

  for (const char* program : {RILLMOOR_PROGRAM, SORRELIN_PROGRAM}) {
    const std::string said = RunAndEnd(program);
    EXPECT_EQ(said.find("damaged"), std::string::npos) << program << "\n" << said;
    EXPECT_EQ(said.find("first-run"), std::string::npos) << program << "\n" << said;
  }
  ASSERT_EQ(TextOf(SettingsFile()), edited);  // "OK" meets the file as the editor left it

  ASSERT_EQ(RunDialog([](DesktopUser& user) {
              user.Click(42, 248);  // "Show FPS"
              user.Click(333, 364);  // "OK"
            }),
            0);
  std::string expected = sound;
  const std::string off = "\"flag_fps\"=dword:00000000\n";
  const std::size_t fps = expected.find(off, expected.find("[SOFTWARE\\Quillmont\\Rillmoor]\n"));
  ASSERT_NE(fps, std::string::npos) << expected;
  expected[fps + off.size() - 2] = '1';
  EXPECT_EQ(TextOf(SettingsFile()), expected);
  EXPECT_EQ(TextOf(Folder / "errors.txt").find("damaged"), std::string::npos) << TextOf(Folder / "errors.txt");
  EXPECT_TRUE(KeptAside(SettingsFile().parent_path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Edits, EditedFileTest,
                         ::testing::Values(Edit{"CRLF", WithCRLF}, Edit{"BlankAfterAKeyLine", WithABlankAfterTheFountainsKey},
                                           Edit{"KeyListedAgain", WithTheFountainsKeyListedAgain}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
