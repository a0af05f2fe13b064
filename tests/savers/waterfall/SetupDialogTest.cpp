// The waterfall's setup dialog driven through its controls: what each shows of the stored
// settings, the clock edits' corrections, the mode radios with the mouse and the keyboard, the
// driver's answers, the colour and the links, and what "OK", "Cancel" and "Default Setting"
// leave in the settings file.
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include "platform/registry/HiveFile.h"
#include "platform/registry/Registry.h"
#include "platform/user/WinUser.h"
#include "platform/vcl/Clipbrd.h"
#include "savers/waterfall/WinMain.h"
#include "tests/savers/common/StoredSaverSettings.h"
#include "tests/savers/waterfall/DialogFixture.h"
#include "tests/support/FileSizeCap.h"

namespace waterfall_test {
namespace {

// --- What the dialog shows of stored settings ---

struct StoredCase {
  // Becomes the instantiated test's name through the lambda that closes the instantiation, so it
  // must hold only letters, digits or underscores, as gtest requires of a test name.
  const char* Name;
  // Changes made to the settings that OpenWith is given before the dialog opens; each case touches
  // only the values it is about.
  std::function<void(TWaterfallSettings&)> Edit;
  // Checks run on the opened dialog, on its controls and on the fields that the dialog keeps
  // beside them.
  std::function<void(TForm2&)> Expect;
};

// Each case runs in its own fixture instance, so every case opens a fresh dialog on freshly stored
// settings.
class StoredValues : public DialogTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredValues, ShowTheirControlsAndTheFieldsFollowThem) {
  // The dialog is returned already open, so the checks below see what it shows straight after
  // opening.
  TForm2* dialog = OpenWith(GetParam().Edit);
  GetParam().Expect(*dialog);
  // Values outside the offered choices are corrected without a message box: none of these cases
  // may produce one.
  EXPECT_TRUE(Shown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Dialog, StoredValues,
    ::testing::Values(
        StoredCase{"SpeedSevenShowsNormal", [](TWaterfallSettings& s) { s.SetSpeed = 7; },
                   [](TForm2& d) {
                     // Speeds 0, 1 and 2 are Slow, Normal and Fast (see the cases below); 7 is
                     // none of them, so Normal is checked and the field itself is set to 1.
                     EXPECT_TRUE(d.RadioButton2Normal->GetChecked());
                     EXPECT_EQ(d.SetSpeed, 1);
                   }},
        StoredCase{"AWidthNotOfferedIsTheDesktops",
                   [](TWaterfallSettings& s) {
                     // 1600 x 1200 has no radio, so the dialog falls back to the desktop's mode,
                     // here 1024 x 768 at 32 bits, and sets flag_defres.
                     s.flag_defres = false;
                     s.ResHor = 1600;
                     s.ResVert = 1200;
                     s.ColorDepth = 16;
                   },
                   [](TForm2& d) {
                     EXPECT_TRUE(d.RadioButton13desktop->GetChecked());
                     EXPECT_TRUE(d.flag_defres);
                     EXPECT_EQ(d.ResHor, 1024);
                     EXPECT_EQ(d.ResVert, 768);
                     EXPECT_EQ(d.ColorDepth, 32);
                     // With the desktop's mode chosen the depth radios take no input, so the
                     // 16-bit radio is disabled.
                     EXPECT_FALSE(d.RadioButton10_16->GetEnabled());
                   }},
        StoredCase{"EightBitsCheckNoDepth",
                   [](TWaterfallSettings& s) {
                     // 800 x 600 is offered but 8 bits is not, so the resolution radio is checked
                     // and no depth radio is.
                     s.flag_defres = false;
                     s.ResHor = 800;
                     s.ResVert = 600;
                     s.ColorDepth = 8;
                   },
                   [](TForm2& d) {
                     EXPECT_TRUE(d.RadioButton6800x600->GetChecked());
                     // All three depth radios stay enabled, because the chosen resolution is one
                     // the driver lists at every depth.
                     for (TRadioButton* r : {d.RadioButton10_16, d.RadioButton11_24, d.RadioButton12_32}) {
                       EXPECT_FALSE(r->GetChecked());
                       EXPECT_TRUE(r->GetEnabled());
                     }
                     // The field keeps the unoffered 8 until a depth is clicked; clicking the
                     // 24-bit radio then sets it to 24.
                     EXPECT_EQ(d.ColorDepth, 8);
                     // Called through the class because the lambda has no fixture object to call
                     // Click on.
                     DialogTest::Click(d.RadioButton11_24);
                     EXPECT_EQ(d.ColorDepth, 24);
                   }},
        StoredCase{"BothTimesOfDayShowTheRealOne",
                   [](TWaterfallSettings& s) { s.FlagDaytime = s.FlagDemoDaytime = true; },
                   [](TForm2& d) {
                     // Both flags set at once: the dialog checks the radio for the real time of
                     // day and clears FlagDemoDaytime, so the two can never both be on.
                     EXPECT_TRUE(d.RadioButton3->GetChecked());
                     EXPECT_FALSE(d.RadioButton2->GetChecked());
                     EXPECT_TRUE(d.FlagDaytime);
                     EXPECT_FALSE(d.FlagDemoDaytime);
                   }},
        StoredCase{"NineEaglesShowFive", [](TWaterfallSettings& s) { s.NumEagles = 9; },
                   [](TForm2& d) {
                     // Nine eagles are beyond what the spin edit allows; the spin edit and the
                     // field both read 5.
                     EXPECT_EQ(d.QmSpinEdit1->GetText(), "5");
                     EXPECT_EQ(d.NumEagles, 5);
                   }},
        // The clock controls follow "Show clock" from the start.
        StoredCase{"NoClockDisablesItsControls", [](TWaterfallSettings& s) { s.flag_clock = false; },
                   [](TForm2& d) {
                     // Every control of the clock group is disabled, as listed below; a failing
                     // check names the control.
                     EXPECT_FALSE(d.CheckBox3Showclock->GetChecked());
                     for (TControl* c : std::initializer_list<TControl*>{d.Label10, d.Edit1X, d.Label11, d.EditY,
                                                                         d.PanelColor, d.Button1, d.Label13, d.Edit3R})
                       EXPECT_FALSE(c->GetEnabled()) << c->GetName();
                     // While disabled, the colour panel shows clMenu rather than the stored clock
                     // colour; see ShowClockSwitchesTheClockControls for the colour coming back.
                     EXPECT_EQ(d.PanelColor->GetColor(), clMenu);
                   }}),
    [](const auto& info) { return std::string(info.param.Name); });

// Each stored value is set away from its first-run value, so a control that ignored the stored
// value would show a different state.
TEST_F(DialogTest, ShowsEveryStoredValueInItsControl) {
  TForm2* d = OpenWith([](TWaterfallSettings& s) {
    s.flag_fps = false;
    s.TermMouse = false;
    s.Gamma = 100;
    s.flag_defres = false;
    s.ResHor = 1152;
    s.ResVert = 864;
    s.ColorDepth = 24;
    s.clockX = 500;
    s.clockY = 300;
    s.clockRad = 120;
    s.ColorClock = 0x0080FF;
    s.SetSpeed = 0;
    s.NumEagles = 4;
    s.FlagShowButterfly = false;
    s.FlagShowSimulateTime = false;
    s.ShowRisSet = false;
    s.IndexCity = 2015;
    // The place values are copied from the table entry of the same index so the stored index and
    // place agree.
    s.RegLat = CityTable[2015].Lat;
    s.RegLng = CityTable[2015].Lng;
    s.RegOfUTC = CityTable[2015].OfUTC;
  });
  EXPECT_FALSE(d->CheckBox1PlaySound->GetChecked());
  EXPECT_FALSE(d->CheckBox2ShowFPS->GetChecked());
  // TermMouse false selects the radio that ends the saver with a key.
  EXPECT_TRUE(d->RadioButton4Key->GetChecked());
  // SetSpeed 0 is the Slow radio.
  EXPECT_TRUE(d->RadioButton1Slow->GetChecked());
  EXPECT_EQ(d->QmSpinEdit1->GetText(), "4");
  EXPECT_TRUE(d->CheckBox1->GetChecked());
  EXPECT_FALSE(d->CheckBox2->GetChecked());
  // 1152 x 864 at 24 bits is offered, so both its resolution and depth radios are checked.
  EXPECT_TRUE(d->RadioButton81152x864->GetChecked());
  EXPECT_TRUE(d->RadioButton11_24->GetChecked());
  // Gamma 100 lies within the bar's range, so it is shown as stored.
  EXPECT_EQ(d->TrackBar1->GetPosition(), 100);
  EXPECT_TRUE(d->CheckBox3Showclock->GetChecked());
  EXPECT_EQ(d->Edit1X->GetText(), "500");
  EXPECT_EQ(d->EditY->GetText(), "300");
  EXPECT_EQ(d->Edit3R->GetText(), "120");
  // The panel shows the stored clock colour unchanged because "Show clock" is on.
  EXPECT_EQ(d->PanelColor->GetColor(), static_cast<TColor>(0x0080FF));
  EXPECT_TRUE(d->RadioButton1->GetChecked());
  EXPECT_FALSE(d->CheckBox3->GetChecked());
  EXPECT_FALSE(d->CheckBox5->GetChecked());
  // The combo shows the name of the city whose table index is stored.
  EXPECT_EQ(d->ComboBox1->GetText(), "LONDON GB");
  // The caption and the client size are fixed values of the dialog, not taken from the settings.
  EXPECT_EQ(d->GetCaption(), "Lumivelle Waterfall  Setup");
  EXPECT_EQ(d->GetClientWidth(), 457);
  EXPECT_EQ(d->GetClientHeight(), 381);
}

// --- The clock edits ---

struct ClampCase {
  const char* Name;
  // Each case starts from the clock at that mode's corner: (934, 90, 70) at 1024 wide, (710, 90,
  // 70) at 800 wide.
  int ModeWidth;  // the resolution radio clicked first (the clock moves to its corner)
  // A pointer to member, so one case can name whichever of the three edits it types into.
  TEdit* TForm2::*Edit;
  const char* Typed;  // "" deletes the text
  // The clock the dialog holds after the edit is left, checked in its fields and in all three
  // edits.
  int X, Y, Radius;
};

class ClockEdits : public DialogTest, public ::testing::WithParamInterface<ClampCase> {};

// The correction is made only when the edit loses focus, not as each key is typed.
TEST_P(ClockEdits, KeepTheClockOnTheScreenWhenLeft) {
  const ClampCase& c = GetParam();
  TForm2* d = Open();
  // Only 800 and 1024 are used as widths; any other value would pick 1024 x 768.
  Click(c.ModeWidth == 800 ? d->RadioButton6800x600 : d->RadioButton71024x768);
  // The edit is resolved on this dialog instance from the case's member pointer.
  TEdit* edit = d->*c.Edit;
  Type(edit, c.Typed);
  // Typing nothing leaves the text as it was, so a Delete key press clears it; the existing field
  // comment says "" deletes the text.
  if (!*c.Typed) Key(edit, VK_DELETE);
  // Leaving triggers the correction, which moves whichever of the three values is out of bounds.
  Leave(edit);
  EXPECT_EQ(d->clockX, c.X);
  EXPECT_EQ(d->clockY, c.Y);
  EXPECT_EQ(d->clockRad, c.Radius);
  // The edits are rewritten with the corrected numbers, so what is shown matches the fields.
  EXPECT_EQ(d->Edit1X->GetText(), IntToStr(c.X));
  EXPECT_EQ(d->EditY->GetText(), IntToStr(c.Y));
  EXPECT_EQ(d->Edit3R->GetText(), IntToStr(c.Radius));
}

// The centre keeps the radius plus 20 from every edge: with radius 70 at 1024 x 768 x runs 90 to
// 934; at 800 x 600 y runs 90 to 510. A radius of 10 leaves 70. Radius 1000 at 800 x 600 becomes
// 300 - 40 = 260, so y is 260 + 20 = 280 and x is 800 - 280 = 520.
INSTANTIATE_TEST_SUITE_P(
    Dialog, ClockEdits,
    ::testing::Values(ClampCase{"EmptyXIsTheLeftLimit", 1024, &TForm2::Edit1X, "", 90, 90, 70},
                      ClampCase{"XBeyondTheWidth", 1024, &TForm2::Edit1X, "5000", 934, 90, 70},
                      ClampCase{"YBeyondTheHeight", 800, &TForm2::EditY, "999999999999", 710, 510, 70},
                      ClampCase{"ARadiusTooSmall", 1024, &TForm2::Edit3R, "10", 934, 90, 70},
                      // The radius is kept within half the height, then the centre within the rest.
                      ClampCase{"ARadiusTooLargeMovesTheCentre", 800, &TForm2::Edit3R, "1000", 520, 280, 260}),
    [](const auto& info) { return std::string(info.param.Name); });

// The dialog opens at the 1024 x 768 desktop, so Edit1X starts with the corner's 934.
TEST_F(DialogTest, ClockEditsTakeDigitsOnlyAndReadPastedTextAsANumber) {
  TForm2* d = Open();
  // Neither a letter nor a minus sign is accepted as a keystroke; the text stays "934".
  Type(d->Edit1X, "a-");
  EXPECT_EQ(d->Edit1X->GetText(), "934");
  // The caret is put after the last digit before a backspace character is typed; the test expects
  // the text to stay "934".
  d->Edit1X->SetSelStart(3);
  Type(d->Edit1X, "\b");
  EXPECT_EQ(d->Edit1X->GetText(), "934");
  // After the edit is left and entered again, typing "512" gives exactly "512", without the
  // earlier digits in front.
  Leave(d->Edit1X);
  Type(d->Edit1X, "512");
  EXPECT_EQ(d->Edit1X->GetText(), "512");
  // A paste through Shift+Insert does not go through the key filter, so the text keeps its spaces,
  // sign and letter as pasted.
  Clipboard()->SetAsText("  -3x7");
  d->EditY->SetFocus();
  // Shift+Insert is posted as a key message and the queue is processed, as a real paste would
  // arrive.
  user::PostInput(d->EditY->GetHandle(), WM_KEYDOWN, VK_INSERT, 0, {.shift = true});
  Application->ProcessMessages();
  EXPECT_EQ(d->EditY->GetText(), "  -3x7");
  // On leaving, whatever number the pasted text reads as is below the top limit, so the clock
  // moves to y = 90 and the edit is rewritten.
  Leave(d->EditY);
  EXPECT_EQ(d->clockY, 90);
  EXPECT_EQ(d->EditY->GetText(), "90");
}

// A value out of the dialog's range (hand-edited, or stored for another screen): the run uses it
// at the nearest value within, the dialog shows that, and "OK", the user touching nothing,
// leaves it stored as it was.
struct RangeCase {
  // Becomes the test's name through the name generator lambda below.
  const char* Name;
  // Puts one or two values outside the dialog's range into the plain settings before they are
  // stored.
  std::function<void(TWaterfallSettings&)> Edit;
  int Gamma, X, Y, Radius;  // within the range, on the 1024 x 768 desktop
};

class OutOfRange : public DialogTest, public ::testing::WithParamInterface<RangeCase> {};

// The same stored settings are checked twice: once through the saver's scene and once through the
// dialog, then after "OK" in the file.
TEST_P(OutOfRange, TheRunAndTheDialogUseTheNearestValueWithinAndAnUntouchedOKKeepsIt) {
  const RangeCase& c = GetParam();
  // Plain settings are edited first and the edited copy kept in s, so the final check compares
  // against the out-of-range values.
  TWaterfallSettings s = Plain();
  c.Edit(s);
  Store(s);
  // The scene reads the stored settings as a run would; its gamma and clock objects show the
  // corrected values.
  const TForm1* scene = CreateScene();
  EXPECT_EQ(scene->DDgamma1->GetRGB(), c.Gamma);
  EXPECT_EQ((std::array{scene->DXClock1->GetXcenter(), scene->DXClock1->GetYcenter(), scene->DXClock1->GetRadius()}),
            (std::array{c.X, c.Y, c.Radius}));
  // The application is reset so the dialog opens as a separate run from the scene.
  ResetApplicationForTest();

  TForm2* d = Open();
  EXPECT_EQ(d->TrackBar1->GetPosition(), c.Gamma);
  EXPECT_EQ((std::array{d->Edit1X->GetText(), d->EditY->GetText(), d->Edit3R->GetText()}),
            (std::array{IntToStr(c.X), IntToStr(c.Y), IntToStr(c.Radius)}));
  // "OK" is pressed with no control touched.
  Click(d->Button1OK);
  const TWaterfallSettings stored = StoredSettings();
  // The stored values are still the out-of-range ones, not the corrected values the dialog showed.
  EXPECT_EQ((std::array{stored.Gamma, stored.clockX, stored.clockY, stored.clockRad}),
            (std::array{s.Gamma, s.clockX, s.clockY, s.clockRad}));
}

// Worked cases on the 1024 x 768 desktop: gamma 9999 shows 256 and -5 shows 0; clock (-50, 5000)
// becomes (90, 768 - 90 = 678); radius 3 becomes 70; radius 2000000000 becomes 384 - 40 = 344, so
// y is 344 + 20 = 364 and x is 1024 - 364 = 660.
INSTANTIATE_TEST_SUITE_P(
    Dialog, OutOfRange,
    ::testing::Values(RangeCase{"GammaAboveTheBar", [](TWaterfallSettings& s) { s.Gamma = 9999; }, 256, 934, 90, 70},
                      RangeCase{"GammaBelowTheBar", [](TWaterfallSettings& s) { s.Gamma = -5; }, 0, 934, 90, 70},
                      RangeCase{"ClockOffTheScreen",
                                [](TWaterfallSettings& s) {
                                  // Both axes are off the screen at once, one on each side.
                                  s.clockX = -50;
                                  s.clockY = 5000;
                                },
                                256, 90, 678, 70},
                      RangeCase{"RadiusTooSmall", [](TWaterfallSettings& s) { s.clockRad = 3; }, 256, 934, 90, 70},
                      // The radius is kept within half the height, then the centre within the rest.
                      RangeCase{"RadiusTooLarge", [](TWaterfallSettings& s) { s.clockRad = 2000000000; }, 256, 660,
                                364, 344}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- The mode radios ---

TEST_F(DialogTest, AModeChosenWithTheMouseMovesTheClockToItsCorner) {
  // A clock away from every corner, with a radius other than the default, so a move to the corner
  // is visible in all three values.
  TForm2* d = OpenWith([](TWaterfallSettings& s) {
    s.clockX = 300;
    s.clockY = 200;
    s.clockRad = 100;
  });
  // A mouse click on the 800 x 600 radio sets the mode and moves the clock to that mode's corner,
  // with the radius back to 70.
  Click(d->RadioButton6800x600);
  EXPECT_EQ(d->ResHor, 800);
  EXPECT_FALSE(d->flag_defres);
  // 710 is 800 - 90, and 90 is the radius 70 plus the 20 margin.
  EXPECT_EQ((std::array{d->clockX, d->clockY, d->clockRad}), (std::array{710, 90, 70}));
  EXPECT_EQ(d->Edit1X->GetText(), "710");

  // With the keyboard the clock stays.
  d->clockX = 300;
  // clockX was set back to 300 directly in the field, so any later move to the corner would show.
  d->RadioButton6800x600->SetFocus();
  // The down arrow moves the check to the next radio and the mode follows it, but the clock is not
  // moved.
  Key(d->RadioButton6800x600, VK_DOWN);
  EXPECT_TRUE(d->RadioButton71024x768->GetChecked());
  EXPECT_EQ(d->ResHor, 1024);
  EXPECT_EQ(d->clockX, 300);
  // Space on the already checked radio also leaves the clock where it is.
  Key(d->RadioButton71024x768, VK_SPACE);
  EXPECT_EQ(d->clockX, 300);

  // Releasing the mouse over the mode already checked moves it too.
  Click(d->RadioButton71024x768);
  EXPECT_EQ(d->clockX, 934);
  // The desktop is also 1024 wide here, so its corner is the same 934.
  Click(d->RadioButton13desktop);
  EXPECT_TRUE(d->flag_defres);
  EXPECT_EQ(d->clockX, 934);
}

TEST_F(DialogTest, ADisabledModeRadioTakesNoClick) {
  // The driver lists no 16-bit mode at 1024 x 768, so that radio is disabled (see the driver cases
  // below).
  ddraw::SetModes({{800, 600, 16}, {800, 600, 32}, {1024, 768, 24}, {1024, 768, 32}});
  TForm2* d = OpenWith([](TWaterfallSettings& s) { s.clockX = 300; });
  ASSERT_FALSE(d->RadioButton71024x768->GetEnabled());
  // Clicking the disabled radio neither checks it nor moves the clock; the mode stays the
  // desktop's 1024 wide.
  Click(d->RadioButton71024x768);
  EXPECT_FALSE(d->RadioButton71024x768->GetChecked());
  EXPECT_EQ(d->ResHor, 1024);
  EXPECT_TRUE(d->flag_defres);
  EXPECT_EQ(d->clockX, 300);
}

// --- The display driver's answers ---

struct DriverCase {
  // Becomes the test's name through the name generator lambda below.
  const char* Name;
  // Empty leaves the driver's mode list as the fixture sets it; otherwise the listed modes replace
  // it.
  std::vector<ddraw::DisplayMode> Modes;
  std::array<bool, 4> Resolutions;  // 800x600, 1024x768, 1152x864, 1280x1024 enabled
  std::array<bool, 3> Depths;       // 16, 24, 32 enabled, with 800x600 chosen
};

class DriverModes : public DialogTest, public ::testing::WithParamInterface<DriverCase> {};

TEST_P(DriverModes, EnableTheRadiosOfTheModesListed) {
  // SetModes is called only for a non-empty list, so the EveryMode case runs with the default
  // list.
  if (!GetParam().Modes.empty()) ddraw::SetModes(GetParam().Modes);
  TForm2* d = Open();
  const std::array resolutions = {d->RadioButton6800x600, d->RadioButton71024x768, d->RadioButton81152x864,
                                  d->RadioButton91280x1024};
  const std::array depths = {d->RadioButton10_16, d->RadioButton11_24, d->RadioButton12_32};
  // Before any resolution is chosen the desktop's mode is selected, so every depth radio starts
  // disabled.
  for (TRadioButton* r : depths) EXPECT_FALSE(r->GetEnabled()) << "the desktop's mode takes no depth";
  EXPECT_TRUE(d->RadioButton13desktop->GetEnabled());
  // Choosing 800 x 600 makes the depth radios follow the depths the driver lists at that
  // resolution.
  Click(d->RadioButton6800x600);
  for (std::size_t i = 0; i < resolutions.size(); ++i)
    EXPECT_EQ(resolutions[i]->GetEnabled(), GetParam().Resolutions[i]) << resolutions[i]->GetCaption();
  for (std::size_t i = 0; i < depths.size(); ++i)
    EXPECT_EQ(depths[i]->GetEnabled(), GetParam().Depths[i]) << depths[i]->GetCaption();
  // Going back to the desktop's mode disables the depth radios again.
  Click(d->RadioButton13desktop);
  for (TRadioButton* r : depths) EXPECT_FALSE(r->GetEnabled());
  EXPECT_TRUE(Shown().empty());
}

// In these cases a resolution radio is enabled only when the driver lists its 16-bit mode: 1024 x
// 768 with only 24 and 32 bits stays disabled, 1280 x 1024 with 16 and 24 bits is enabled. At 800
// x 600, each depth radio is enabled only if that depth is listed, so a missing 24 disables just
// the 24-bit radio.
INSTANTIATE_TEST_SUITE_P(
    Dialog, DriverModes,
    ::testing::Values(
        DriverCase{"EveryMode", {}, {true, true, true, true}, {true, true, true}},
        DriverCase{"ResolutionWithout16Bits",
                   {{800, 600, 16}, {800, 600, 24}, {800, 600, 32}, {1024, 768, 24}, {1024, 768, 32}},
                   {true, false, false, false},
                   {true, true, true}},
        DriverCase{"DepthMissingAt800x600",
                   {{800, 600, 16}, {800, 600, 32}, {1280, 1024, 16}, {1280, 1024, 24}},
                   {true, false, false, true},
                   {true, false, true}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DialogTest, AStoredModeWhoseRadioIsDisabledIsStillShownChecked) {
  // Only 800 x 600 is listed, so the 1280 x 1024 radio is disabled from the start.
  ddraw::SetModes({{800, 600, 16}, {800, 600, 32}});
  TForm2* d = OpenWith([](TWaterfallSettings& s) {
    s.flag_defres = false;
    s.ResHor = 1280;
    s.ResVert = 1024;
    s.ColorDepth = 32;
  });
  // The stored mode is still shown checked and kept in the fields even though its radio takes no
  // click.
  EXPECT_TRUE(d->RadioButton91280x1024->GetChecked());
  EXPECT_FALSE(d->RadioButton91280x1024->GetEnabled());
  EXPECT_TRUE(d->RadioButton12_32->GetChecked());
  EXPECT_EQ(d->ResHor, 1280);
}

TEST_F(DialogTest, WithoutDirectDrawBothProbesSaySoAndOnlyTheDesktopModeIsLeft) {
  // DirectDrawCreate fails with DDERR_GENERIC on the calls numbered 1 and 2, one per probe made
  // while the dialog opens.
  ddraw::FailCall(ddraw::Op::DirectDrawCreate, 1, DDERR_GENERIC);
  ddraw::FailCall(ddraw::Op::DirectDrawCreate, 2, DDERR_GENERIC);
  TForm2* d = Open();
  // Each failing probe shows its own box, so there are exactly two, both owned by the dialog
  // window.
  ASSERT_EQ(Shown().size(), 2u);
  for (const auto& box : Shown()) {
    EXPECT_EQ(box.text, "DirectDraw Init FAILED");
    EXPECT_EQ(box.caption, "Screen saver");
    EXPECT_EQ(box.owner, d->GetHandle());
  }
  // Without DirectDraw every resolution and depth radio is disabled; only the desktop's mode is
  // left, enabled and checked.
  for (TRadioButton* r : {d->RadioButton6800x600, d->RadioButton71024x768, d->RadioButton81152x864,
                          d->RadioButton91280x1024, d->RadioButton10_16, d->RadioButton11_24, d->RadioButton12_32})
    EXPECT_FALSE(r->GetEnabled()) << r->GetCaption();
  EXPECT_TRUE(d->RadioButton13desktop->GetEnabled());
  EXPECT_TRUE(d->RadioButton13desktop->GetChecked());
  // The gamma bar is disabled too, as gamma cannot be set without DirectDraw.
  EXPECT_FALSE(d->TrackBar1->GetEnabled());
}

TEST_F(DialogTest, WithoutAGammaRampTheBarIsGreyAndOKKeepsTheStoredGamma) {
  // The driver reports no gamma ramp support.
  ddraw::SetGammaCapability(false);
  TForm2* d = OpenWith([](TWaterfallSettings& s) { s.Gamma = 100; });
  EXPECT_FALSE(d->TrackBar1->GetEnabled());
  // The disabled bar shows 256, not the stored 100.
  EXPECT_EQ(d->TrackBar1->GetPosition(), 256);
  // The labels and the note beside the bar are drawn in clInactiveCaption.
  for (TControl* c : std::initializer_list<TControl*>{d->Label8, d->Label9, d->Memo2})
    EXPECT_EQ(c->GetFont()->GetColor(), clInactiveCaption) << c->GetName();
  Click(d->Button1OK);
  // "OK" leaves the stored 100, not the 256 the greyed bar showed.
  EXPECT_EQ(StoredSettings().Gamma, 100);
}

TEST_F(DialogTest, TheGammaBarsKeysSetTheGamma) {
  TForm2* d = Open();
  // The bar is brought onto the visible page so it can take the focus.
  ShowPageOf(d->TrackBar1);
  d->TrackBar1->SetFocus();
  // Each left arrow lowers the bar by one step, so two presses take 256 to 254 and the gamma field
  // follows.
  Key(d->TrackBar1, VK_LEFT);
  Key(d->TrackBar1, VK_LEFT);
  EXPECT_EQ(d->Gamma, 254);
}

// --- Colour, clock switch and links ---

TEST_F(DialogTest, TheColourDialogOpensOnItsOwnLastColour) {
  // The stored colour differs from the answer, so the colour the dialog opens on can be told
  // apart.
  TForm2* d = OpenWith([](TWaterfallSettings& s) { s.ColorClock = 0x123456; });
  {
    // While this object lives, each colour dialog opened returns this colour, and the colour it
    // opened on is recorded.
    user::ScopedColorDialogAnswer answer(RGB(255, 128, 0));
    // Both the button and the panel open the colour dialog; the second opening starts on the first
    // one's answer.
    Click(d->Button1);
    Click(d->PanelColor);
    // The first opening starts on 0, not on the stored 0x123456, and the second on RGB(255, 128,
    // 0).
    EXPECT_EQ(answer.OpenedOn(), (std::vector<COLORREF>{0, RGB(255, 128, 0)}));
  }
  EXPECT_EQ(d->ColorClock, static_cast<int>(RGB(255, 128, 0)));
  EXPECT_EQ(d->PanelColor->GetColor(), static_cast<TColor>(RGB(255, 128, 0)));
  // A cancelled colour dialog, answered with no colour, leaves the clock colour unchanged.
  user::ScopedColorDialogAnswer cancelled(std::nullopt);
  Click(d->Button1);
  EXPECT_EQ(d->ColorClock, static_cast<int>(RGB(255, 128, 0)));
}

TEST_F(DialogTest, ShowClockSwitchesTheClockControls) {
  TForm2* d = OpenWith([](TWaterfallSettings& s) { s.ColorClock = 0x123456; });
  // The first click turns the clock off, disabling its controls and greying the panel to clMenu.
  Click(d->CheckBox3Showclock);
  EXPECT_FALSE(d->flag_clock);
  EXPECT_FALSE(d->Edit3R->GetEnabled());
  EXPECT_EQ(d->PanelColor->GetColor(), clMenu);
  // The second click turns it back on, and the panel shows the clock colour again.
  Click(d->CheckBox3Showclock);
  EXPECT_TRUE(d->flag_clock);
  EXPECT_TRUE(d->Edit3R->GetEnabled());
  EXPECT_EQ(d->PanelColor->GetColor(), static_cast<TColor>(0x123456));
}

TEST_F(DialogTest, TheAboutLinksOpenTheWebPageAndTheMail) {
  TForm2* d = Open();
  // Label3 opens the web page and Label5 the mail link, recorded in that order.
  Click(d->Label3);
  Click(d->Label5);
  ASSERT_EQ(Links->Calls().size(), 2u);
  EXPECT_EQ(Links->Calls()[0].verb, "open");
  EXPECT_EQ(Links->Calls()[0].file, "http://www.quillmont.test");
  EXPECT_EQ(Links->Calls()[1].file, "mailto:info@quillmont.test");
  // Both calls pass no parameters and ask for SW_SHOW.
  for (const auto& call : Links->Calls()) {
    EXPECT_EQ(call.parameters, "");
    EXPECT_EQ(call.show, SW_SHOW);
  }
}

// Tab selects a field's text, not a note's: a selected note would scroll to its last line.
TEST_F(DialogTest, TabbingOverANoteKeepsItsFirstLineInView) {
  TForm2* d = Open();
  // Leaving the check box passes the focus on to the note beside it.
  d->CheckBox1PlaySound->SetFocus();
  Leave(d->CheckBox1PlaySound);
  ASSERT_EQ(d->GetActiveControl(), d->Memo1);
  // The caret stays at the start with nothing selected, so the note's first line remains in view.
  EXPECT_EQ(d->Memo1->GetSelStart(), 0);
  EXPECT_EQ(d->Memo1->GetSelLength(), 0);
  // Leaving the note moves on to the next control.
  Leave(d->Memo1);
  EXPECT_EQ(d->GetActiveControl(), d->CheckBox2ShowFPS) << "Tab goes on; a note does not keep it";
}

// --- OK, Cancel, Default Setting ---

TEST_F(DialogTest, OKWritesEveryValueAsTheControlsLeftThem) {
  // Each click below changes a value away from its first-run value, so the stored set shows each
  // change.
  TForm2* d = Open();  // a first run writes the defaults
  Click(d->CheckBox1PlaySound);
  Click(d->RadioButton5Fast);
  Click(d->CheckBox2);
  Click(d->RadioButton6800x600);
  Click(d->RadioButton10_16);
  Click(d->RadioButton3);
  // At 800 x 600 the clock sits at (710, 90); a radius of 100 then needs x at most 800 - 120 = 680
  // and y at least 120.
  Type(d->Edit3R, "100");
  Leave(d->Edit3R);
  Click(d->Button1OK);
  // "OK" writes the settings and ends the application.
  EXPECT_TRUE(Application->GetTerminated());
  // The first-run settings for the 1024 x 768 desktop at 32 bits, with the clicked changes applied
  // on top.
  TWaterfallSettings expected = FirstRunSettings({1024, 768, 32});
  expected.flag_PlaySound = false;
  // The Fast radio is speed 2.
  expected.SetSpeed = 2;
  expected.FlagShowButterfly = false;
  expected.flag_defres = false;
  expected.ResHor = 800;
  expected.ResVert = 600;
  expected.ColorDepth = 16;
  expected.clockX = 680;  // 710 kept 120 from the right edge
  // 120 is the radius 100 plus the 20 margin from the top.
  expected.clockY = 120;
  expected.clockRad = 100;
  expected.FlagDaytime = true;
  expected.FlagDemoDaytime = false;
  ExpectSameSettings(StoredSettings(), expected);
}

TEST_F(DialogTest, CancelAndTheCloseBoxWriteNothing) {
  // A known file is stored first, and its bytes are kept to compare after each run.
  Store(Plain());
  const std::string before = FileBytes();
  // Run 0 uses the Cancel button, run 1 the close box, and run 2 "Default Setting" followed by
  // Cancel.
  for (int run = 0; run < 3; ++run) {
    TForm2* d = Open();
    Click(d->CheckBox2ShowFPS);
    Click(d->RadioButton91280x1024);
    Type(d->Edit1X, "40");
    Leave(d->Edit1X);
    Click(d->RadioButton1);
    // The combo's selection is changed by message, as a change made through the list would be.
    d->ComboBox1->Perform(CB_SETCURSEL, 347, 0);
    if (run == 2) Click(d->Button1Default);
    // The close box is reached by posting WM_CLOSE to the dialog window.
    if (run == 1)
      user::PostInput(d->GetHandle(), WM_CLOSE, 0, 0);
    else
      ClickControl(d->Button1Cancel);
    // The posted message or the button click is handled here, before the checks.
    Application->ProcessMessages();
    EXPECT_TRUE(Application->GetTerminated()) << run;
    // Neither the close box nor Cancel writes anything, even after "Default Setting".
    EXPECT_EQ(FileBytes(), before) << run;
    // The application is reset so the next run opens its own dialog.
    ResetApplicationForTest();
  }
}

// The defaults come back, the desktop's mode taken anew; the place and the sun lines switch
// are not reset, and the list selects its first city, whose place the settings then take.
TEST_F(DialogTest, DefaultSettingShowsTheDefaultsAndWritesNothing) {
  // Values away from the defaults, so each reset is visible; ShowRisSet false is the one that must
  // stay.
  TForm2* d = OpenWith([](TWaterfallSettings& s) {
    s.flag_fps = false;
    s.Gamma = 12;
    s.flag_defres = false;
    s.ResHor = 800;
    s.ResVert = 600;
    s.ColorDepth = 16;
    s.NumEagles = 5;
    s.ShowRisSet = false;
    s.IndexCity = 2359;
    s.RegLat = CityTable[2359].Lat;
    s.RegLng = CityTable[2359].Lng;
    s.RegOfUTC = CityTable[2359].OfUTC;
  });
  // The file's bytes are kept to show that "Default Setting" writes nothing.
  const std::string before = FileBytes();
  // The desktop changes after the dialog opened, so the defaults must read the desktop's mode anew
  // to give 1280 x 1024 x 24.
  gdi::SetDesktopMode({1280, 1024, 24});
  // Earlier messages are cleared, so the final check sees only what "Default Setting" sent.
  Messages->Calls.clear();
  Click(d->Button1Default);
  EXPECT_EQ(FileBytes(), before);
  EXPECT_TRUE(d->flag_fps);
  EXPECT_TRUE(d->CheckBox2ShowFPS->GetChecked());
  EXPECT_EQ(d->TrackBar1->GetPosition(), 256);
  EXPECT_TRUE(d->RadioButton13desktop->GetChecked());
  // The clock moves to the new desktop's corner: 1280 - 90 = 1190.
  EXPECT_EQ((std::array{d->ResHor, d->ResVert, d->ColorDepth, d->clockX}), (std::array{1280, 1024, 24, 1190}));
  EXPECT_EQ(d->QmSpinEdit1->GetText(), "2");
  // The sun lines switch keeps its stored false.
  EXPECT_FALSE(d->ShowRisSet);
  // The list selects its first city, and the index and place fields take that city's values.
  EXPECT_EQ(d->ComboBox1->GetItemIndex(), 0);
  EXPECT_EQ(d->IndexCity, 0);
  EXPECT_FLOAT_EQ(d->RegLat, 50.783333f);
  EXPECT_FLOAT_EQ(d->RegLng, 6.1f);
  EXPECT_EQ(d->RegOfUTC, 1);
  EXPECT_EQ(d->LabelSunrise->GetCaption(), "4:21AM");
  EXPECT_TRUE(MessageTexts().empty());
}

// --- A damaged settings file, a value that cannot be read ---

TEST_F(DialogTest, ADamagedFileIsNamedAtOpenAndOKKeepsItBesideTheNewOne) {
  // The settings file is written by hand in the settings folder under Config.
  const std::filesystem::path folder = Config / "quillmont";
  std::filesystem::create_directories(folder);
  const std::string damaged = "QUILLMONT REGISTRY 1\n\n[SOFTWARE]\nthis is no value\n";
  std::ofstream(folder / "registry.txt", std::ios::binary) << damaged;
  TForm2* d = Open();
  ASSERT_EQ(Shown().size(), 1u);
  // The expected description is built by the registry library for the same file and line, so the
  // test does not copy its wording.
  std::string described = registry::DescribeProblem({registry::HiveProblem::Kind::Damaged, folder / "registry.txt", 4, {}});
  described[0] = 'T';  // the box's text starts with a capital
  // The box begins with that description and a full stop, followed by more text that the test does
  // not check here.
  EXPECT_TRUE(Shown()[0].text.starts_with(described + ".")) << Shown()[0].text;
  EXPECT_EQ(Shown()[0].caption, "Screen saver");
  // Opening the dialog writes nothing over the damaged file, although a first run normally writes
  // the defaults.
  EXPECT_EQ(FileBytes(), damaged);  // the first run's writes leave it alone
  Click(d->RadioButton5Fast);
  Click(d->Button1OK);
  // "OK" writes a new file that holds the change.
  EXPECT_EQ(StoredSettings().SetSpeed, 2);
  std::vector<std::string> kept;
  // The damaged bytes are kept in a file whose name starts with "registry.txt.damaged-"; exactly
  // one such file must exist.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().starts_with("registry.txt.damaged-")) {
      std::ifstream in(entry.path(), std::ios::binary);
      kept.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  EXPECT_EQ(kept, std::vector<std::string>{damaged});
}

// One damaged line in the waterfall's key, the fountain's key whole: the dialog opens with the
// values that still read and the first-run values of those lost (none when the damaged line held
// no value, all of them when the damage hit the key's own line), one box names the line and
// says which, and nothing is stored over the file at open. "OK" without a change keeps every
// value that still reads, the fountain's too, writes the lost ones as the dialog shows them, and
// keeps the damaged file beside the new one.
struct DamagedCase {
  // Becomes the test's name through the name generator lambda below.
  const char* Name;
  // Must appear as a whole line in the waterfall's key before the fountain's key, as the test
  // asserts.
  const char* Line;    // a line of the waterfall's key...
  const char* Damage;  // ...and what damage makes of it
  // Names of the values that take their first-run values; empty when the damaged line held no
  // value.
  std::vector<std::string> Lost;
};

// Builds the stored settings, the fountain's settings and the values the dialog must show for each
// damaged case.
class DamagedSection : public DialogTest, public ::testing::WithParamInterface<DamagedCase> {
 protected:
  // Stored values that differ from the first run's, so each can be told apart.
  static TWaterfallSettings Before() {
    TWaterfallSettings s = Plain();
    s.flag_clock = false;
    s.Gamma = 100;
    s.clockY = 300;
    s.SetSpeed = 2;
    s.NumEagles = 4;
    s.FlagShowButterfly = false;
    return s;
  }
  static TSaverSettings Fountain() {
    // The fountain's key is written with its own first-run settings for the same desktop, then
    // changed so its values can be told from the defaults.
    TSaverSettings s = FirstRunSaverSettings({1024, 768, 32}, 33023);
    s.Gamma = 0x80;
    s.SetSpeed = 0;
    return s;
  }
  // Before() with the lost values at their first run's.
  static TWaterfallSettings Expected() {
    // Starts from the stored values and replaces only the lost ones, so values that still read are
    // expected as stored.
    TWaterfallSettings s = Before();
    const TWaterfallSettings firstRun = FirstRunSettings({1024, 768, 32});
    // Each table entry holds its field as a member pointer in a variant; visit copies that field
    // from the first-run settings.
    for (const auto& value : WaterfallSettingValues)
      if (std::ranges::find(GetParam().Lost, value.Name) != GetParam().Lost.end())
        std::visit([&](auto Field) { s.*Field = firstRun.*Field; }, value.Field);
    return s;
  }
};

TEST_P(DamagedSection, TheDialogShowsWhatStillReadsAndOKKeepsIt) {
  // The waterfall's key is written first and the fountain's key after it, both in the same file.
  Store(Before());
  TSetReg fountain(nullptr);
  fountain.SetCompanyName("Quillmont");
  fountain.SetProductName("Sorrelin");
  WriteSettingValues<TSaverSettings>(fountain, Fountain(), SaverSettingValues);
  std::string damaged = FileBytes();
  // The line is matched with its newline so that only a whole line is found.
  const auto at = damaged.find(std::string(GetParam().Line) + "\n");
  ASSERT_NE(at, std::string::npos) << damaged;
  // The damage must fall in the waterfall's key, before the fountain's section starts.
  ASSERT_LT(at, damaged.find("[SOFTWARE\\Quillmont\\Sorrelin]"));
  // Only the line's own text is replaced; its newline stays, so a Damage with a newline inserts a
  // line.
  damaged.replace(at, std::strlen(GetParam().Line), GetParam().Damage);
  const std::filesystem::path file = Config / "quillmont" / "registry.txt";
  std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
  const int line = 1 + static_cast<int>(std::count(damaged.begin(), damaged.begin() + static_cast<std::ptrdiff_t>(at), '\n'));

  // Standard error is captured while the dialog opens, to check the line written there.
  testing::internal::CaptureStderr();
  TForm2* d = Open();
  const std::string said = testing::internal::GetCapturedStderr();
  const std::string described = registry::DescribeProblem({registry::HiveProblem::Kind::Damaged, file, line, {}});
  const std::size_t lost = GetParam().Lost.size();
  // The sentence depends on how many values were lost: none, all of them or some.
  const std::string shows =
      lost == 0                              ? "the dialog shows its settings, all of which could still be read"
      : lost == WaterfallSettingValues.size() ? "the dialog shows the first-run settings"
                                              : "the dialog shows the settings that could still be read and the first-run values for the rest";
  // "T" replaces the first letter of "the dialog", so the second sentence starts with a capital.
  std::string box = described + ".\r\nT" + shows.substr(1) + "; \"OK\" keeps the damaged file beside the new one.";
  // The box's first letter is also made a capital.
  box[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(box[0])));
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0].text, box);
  // Standard error gets the program's name, the description and the sentence, on one line with no
  // capitals added.
  EXPECT_EQ(said, std::string(program_invocation_short_name) + ": " + described + "; " + shows + "\n");
  // Nothing is written over the damaged file when the dialog opens.
  EXPECT_EQ(FileBytes(), damaged);
  ExpectSameSettings(*d, Expected());
  // The controls show the same expected values: gamma on the bar, clock y, eagles and the clock
  // switch.
  EXPECT_EQ(d->TrackBar1->GetPosition(), Expected().Gamma);
  EXPECT_EQ(d->EditY->GetText(), IntToStr(Expected().clockY));
  EXPECT_EQ(d->QmSpinEdit1->GetText(), IntToStr(Expected().NumEagles));
  EXPECT_EQ(d->CheckBox3Showclock->GetChecked(), Expected().flag_clock);

  // "OK" with no change writes every value: those that still read, and the lost ones as the dialog
  // showed them.
  Click(d->Button1OK);
  EXPECT_TRUE(Application->GetTerminated());
  ExpectSameSettings(StoredSettings(), Expected());
  // The fountain's key in the same file keeps its own values through the rewrite.
  saver_test::ExpectSameSaverSettings(saver_test::StoredSaverSettings("Sorrelin"), Fountain());
  std::vector<std::string> kept;
  // One kept copy holds exactly the damaged bytes.
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
    if (entry.path().filename().string().starts_with("registry.txt.damaged-")) {
      std::ifstream in(entry.path(), std::ios::binary);
      kept.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  EXPECT_EQ(kept, std::vector<std::string>{damaged});
}

// Seven hex digits make a line that no longer reads as a dword; "dword:" with nothing after it
// loses the first value; "NumEagles=4" is an extra line of no value, inserted before the real line
// so nothing is lost; a key line without its closing bracket loses the whole key.
INSTANTIATE_TEST_SUITE_P(
    Dialog, DamagedSection,
    ::testing::Values(
        DamagedCase{"AValueOfSevenHexDigits", "\"NumEagles\"=dword:00000004", "\"NumEagles\"=dword:0000004", {"NumEagles"}},
        DamagedCase{"TheFirstValue", "\"flag_clock\"=dword:00000000", "\"flag_clock\"=dword:", {"flag_clock"}},
        DamagedCase{"ALineOfNoValue", "\"NumEagles\"=dword:00000004", "NumEagles=4\n\"NumEagles\"=dword:00000004", {}},
        DamagedCase{"TheKeysOwnLine", "[SOFTWARE\\Quillmont\\Rillmoor]", "[SOFTWARE\\Quillmont\\Rillmoor",
                    [] {
                      // The lost list for the key's own line holds every value name from the
                      // table.
                      std::vector<std::string> all;
                      for (const auto& value : WaterfallSettingValues) all.emplace_back(value.Name);
                      return all;
                    }()}),
    [](const auto& info) { return std::string(info.param.Name); });

// A file that lacks values (a run killed while it wrote them one by one, a hand edit) or holds
// one in another type: the box names the first, the dialog opens with the values it read and
// the others at their first-run values, "Cancel" leaves the file as it is and "OK" stores a
// complete set.
struct UnreadableCase {
  // Becomes the test's name through the name generator lambda below.
  const char* Name;
  std::vector<std::string> Values;  // in table order
  bool AsText;                      // stored as a text instead of being missing
  // The exact box text, naming only the first unreadable value in table order.
  const char* Box;
};

// Stores settings with some values deleted or stored as text, and computes what the dialog must
// show.
class UnreadableValues : public DialogTest, public ::testing::WithParamInterface<UnreadableCase> {
 protected:
  // Stored values that differ from the first run's, so each can be told apart.
  static TWaterfallSettings Before() {
    TWaterfallSettings s = Plain();
    s.flag_fps = false;
    s.Gamma = 100;
    s.SetSpeed = 2;
    s.NumEagles = 4;
    s.FlagShowEagles = false;
    // City 347 is stored so that a lost index or place shows up as a different city.
    TakeCity(s, 347);
    return s;
  }
  // Sets the index and the three place values from one table entry, so they always agree.
  static void TakeCity(TWaterfallSettings& s, int Index) {
    s.IndexCity = Index;
    s.RegLat = CityTable[Index].Lat;
    s.RegLng = CityTable[Index].Lng;
    s.RegOfUTC = CityTable[Index].OfUTC;
  }
  // Before() with the unreadable values at their first run's.
  static TWaterfallSettings Expected() {
    // Starts from the stored values and replaces only the unreadable ones with their first-run
    // values.
    TWaterfallSettings s = Before();
    const TWaterfallSettings firstRun = FirstRunSettings({1024, 768, 32});
    for (const auto& value : WaterfallSettingValues)
      if (std::ranges::find(GetParam().Values, value.Name) != GetParam().Values.end())
        std::visit([&](auto Field) { s.*Field = firstRun.*Field; }, value.Field);
    // Called again after the copy, so a first-run index brings its own city's place.
    TakeCity(s, s.IndexCity);  // the list shows the city of the index, and the place follows it
    return s;
  }
  // The key is opened without creating it; it must exist because Store wrote it.
  static void StoreDamaged() {
    Store(Before());
    TRegistry key;
    ASSERT_TRUE(key.OpenKey("\\SOFTWARE\\Quillmont\\Rillmoor", false));
    // Each named value is either written as the text "7" or deleted, according to the case.
    for (const std::string& name : GetParam().Values)
      if (GetParam().AsText) key.WriteString(name, "7");
      else key.DeleteValue(name);
  }
};

// Checks the box and standard error at open, then Cancel, then a second run's "OK", then a third
// open.
TEST_P(UnreadableValues, AreNamedAndTheDialogOpensWithTheirFirstRunValues) {
  StoreDamaged();
  const std::string before = FileBytes();
  testing::internal::CaptureStderr();
  TForm2* d = Open();
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0].text, GetParam().Box);
  // This box's caption is the application's title.
  EXPECT_EQ(Shown()[0].caption, Application->GetTitle());
  // Standard error adds the settings file's full path after the box text.
  EXPECT_EQ(said, std::string(program_invocation_short_name) + ": " + GetParam().Box + " in the settings file " +
                      (Config / "quillmont" / "registry.txt").string() + "\n");
  // The box does not end the application; the dialog stays open.
  EXPECT_FALSE(Application->GetTerminated());
  ExpectSameSettings(*d, Expected());
  EXPECT_EQ(d->ComboBox1->GetItemIndex(), Expected().IndexCity);
  // Cancel must leave the damaged file byte for byte.
  ClickControl(d->Button1Cancel);
  Application->ProcessMessages();
  EXPECT_TRUE(Application->GetTerminated());
  EXPECT_EQ(FileBytes(), before);

  ResetApplicationForTest();
  // A second run opens on the same damaged file and presses "OK" at once.
  Click(Open()->Button1OK);
  EXPECT_TRUE(Application->GetTerminated());
  // The stored set now holds every value, the unreadable ones at their first-run values.
  ExpectSameSettings(StoredSettings(), Expected());
  ResetApplicationForTest();
  // A third open must show no new box, as the file is complete again.
  const std::size_t shown = Shown().size();
  Open();
  EXPECT_EQ(Shown().size(), shown);
}

// The first five table values stay in the file, so flag_defres is the first one missing and the
// only one named; two values stored as text are named by the first of them, with a different
// message.
INSTANTIATE_TEST_SUITE_P(
    Dialog, UnreadableValues,
    ::testing::Values(
        UnreadableCase{"AllButTheFirstFive",
                       {"flag_defres", "ResHor", "ResVert", "ColorDepth", "clockX", "clockY", "clockRad", "ColorClock",
                        "SetSpeed", "NumEagles", "FlagShowEagles", "FlagShowButterfly", "FlagDaytime", "FlagDemoDaytime",
                        "FlagShowSimulateTime", "FlagDaylightSavingTime", "RegLat", "RegLng", "RegOfUTC", "ShowRisSet",
                        "IndexCity"},
                       false, "Failed to get data for 'flag_defres'"},
        UnreadableCase{"TheFirst", {"flag_clock"}, false, "Failed to get data for 'flag_clock'"},
        UnreadableCase{"TheCityIndex", {"IndexCity"}, false, "Failed to get data for 'IndexCity'"},
        UnreadableCase{"NumbersStoredAsTexts", {"SetSpeed", "NumEagles"}, true, "Invalid data type for 'SetSpeed'"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A run with the keyboard-only ending stores the clock and the gamma while the dialog is open,
// and a value goes missing from the file: "OK" stores what the user changed (also over what
// the run stored), keeps the run's values where the user changed nothing, and writes the
// missing value, so the file holds a complete set.
TEST_F(DialogTest, OKKeepsWhatARunStoredMeanwhileWhereTheUserChangedNothing) {
  // The dialog opens on plain settings; the user then changes the speed and the clock's y.
  Store(Plain());
  TForm2* d = Open();
  Click(d->RadioButton5Fast);
  Type(d->EditY, "300");
  Leave(d->EditY);
  // A second writer stores values into the same key while the dialog is open, as a run would.
  TSetReg run(nullptr);
  run.SetCompanyName("Quillmont");
  run.SetProductName("Rillmoor");
  ASSERT_TRUE(run.Write("clockX", 933));
  ASSERT_TRUE(run.Write("clockY", 91));
  ASSERT_TRUE(run.Write("Gamma", 255));
  // The run's speed of 0 is overwritten at "OK" by the user's Fast.
  ASSERT_TRUE(run.Write("SetSpeed", 0));
  TRegistry key;
  ASSERT_TRUE(key.OpenKey("\\SOFTWARE\\Quillmont\\Rillmoor", false));
  // NumEagles is deleted from the file after the dialog read it.
  key.DeleteValue("NumEagles");
  Click(d->Button1OK);
  EXPECT_TRUE(Application->GetTerminated());
  // The expected set is the plain one plus the run's x and gamma and the user's y and speed;
  // NumEagles is written with the dialog's plain value.
  TWaterfallSettings expected = Plain();
  expected.clockX = 933;
  expected.Gamma = 255;
  expected.clockY = 300;
  expected.SetSpeed = 2;
  ExpectSameSettings(StoredSettings(), expected);
}

// A settings file that cannot be read other than by damage: when the dialog opens, its box and
// one line on standard error name the file (or the folder in whose place a file is) and the
// reason, and the dialog shows the first-run settings; "OK" cannot store them, and its box says
// which file and why.
struct UnreadableFileCase {
  // Becomes the test's name through the name generator lambda below.
  const char* Name;
  // Makes the settings file unreadable, given the file's path; one case clears environment
  // variables instead.
  std::function<void(const std::filesystem::path& File)> Make;
  const char* Problem;  // "{file}" stands for the settings file, "{folder}" for its folder
};

// Restores HOME after each case, since one case unsets it.
class UnreadableFile : public DialogTest, public ::testing::WithParamInterface<UnreadableFileCase> {
 protected:
  void TearDown() override {
    // HOME is set back only if it was set when the test began.
    if (!Home.empty()) ::setenv("HOME", Home.c_str(), 1);
    DialogTest::TearDown();
  }
  // The HOME value read before the case's Make ran; empty when it was not set.
  std::string Home;
};

TEST_P(UnreadableFile, IsNamedWithTheReasonWhenTheDialogOpensAndWhenOKFails) {
  const std::filesystem::path file = Config / "quillmont" / "registry.txt";
  std::filesystem::create_directories(file.parent_path());
  // HOME is saved before Make, which may unset it.
  if (const char* home = std::getenv("HOME")) Home = home;
  GetParam().Make(file);
  std::string problem = GetParam().Problem;
  // Each placeholder is replaced once, at its first occurrence, by the file's or the folder's
  // path.
  for (const auto& [name, path] : {std::pair{"{file}", file}, {"{folder}", file.parent_path()}})
    if (const auto at = problem.find(name); at != std::string::npos) problem.replace(at, std::strlen(name), path.string());
  testing::internal::CaptureStderr();
  TForm2* d = Open();
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_EQ(Shown().size(), 1u);
  // The box adds that the dialog shows the first-run settings, after the problem with a capital
  // letter.
  std::string box = problem + ".\r\nThe dialog shows the first-run settings.";
  box[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(box[0])));
  EXPECT_EQ(Shown()[0].text, box);
  EXPECT_EQ(Shown()[0].caption, "Screen saver");
  EXPECT_EQ(said, std::string(program_invocation_short_name) + ": " + problem + "; the dialog shows the first-run settings\n");
  // The dialog shows the first-run settings for the 1024 x 768 desktop.
  ExpectSameSettings(*d, FirstRunSettings({1024, 768, 32}));
  // "OK" fails at the first value, flag_clock, and a second box names it with the same problem
  // below.
  Click(d->Button1OK);
  ASSERT_EQ(Shown().size(), 2u);
  EXPECT_EQ(Shown()[1].text, "Failed to set data for 'flag_clock'\r\n" + problem);
  // The failure keeps the dialog open.
  EXPECT_FALSE(Application->GetTerminated());
}

INSTANTIATE_TEST_SUITE_P(
    Dialog, UnreadableFile,
    ::testing::Values(
        UnreadableFileCase{"LargerThan16MiB",
                           [](const std::filesystem::path& File) {
                             std::ofstream(File) << "QUILLMONT REGISTRY 1\n";
                             // The file is grown to one byte beyond the library's size limit.
                             std::filesystem::resize_file(File, registry::kMaxHiveFileSize + 1);
                           },
                           "the settings file {file} cannot be read: larger than 16 MiB"},
        UnreadableFileCase{"ANamedPipe", [](const std::filesystem::path& File) { ::mkfifo(File.c_str(), 0600); },
                           "the settings file {file} cannot be read: not a regular file"},
        UnreadableFileCase{"AFolder", [](const std::filesystem::path& File) { std::filesystem::create_directory(File); },
                           "the settings file {file} cannot be read: not a regular file"},
        UnreadableFileCase{"DevZeroThroughALink",
                           [](const std::filesystem::path& File) { std::filesystem::create_symlink("/dev/zero", File); },
                           "the settings file {file} cannot be read: not a regular file"},
        UnreadableFileCase{"ALinkIntoAMissingFolder",
                           [](const std::filesystem::path& File) {
                             // The link points into a folder that does not exist.
                             std::filesystem::create_symlink(File.parent_path() / "gone" / "registry.txt", File);
                           },
                           "the settings file {file} cannot be read: a link into the missing folder {folder}/gone"},
        UnreadableFileCase{"AFileInTheFoldersPlace",
                           [](const std::filesystem::path& File) {
                             // The folder is removed, and a regular file is written in its place.
                             std::filesystem::remove_all(File.parent_path());
                             std::ofstream(File.parent_path()) << "not a folder";
                           },
                           "the settings folder {folder} is not a folder"},
        UnreadableFileCase{"NoHomeNorConfigHome",
                           [](const std::filesystem::path&) {
                             ::unsetenv("XDG_CONFIG_HOME");
                             ::unsetenv("HOME");
                           },
                           "there is no folder for the settings file: neither XDG_CONFIG_HOME nor HOME is set"}),
    [](const auto& info) { return std::string(info.param.Name); });

// "OK" where the settings cannot be written: the box says so, below the system's text the file
// or folder and why, as standard error does; the dialog stays open, and what was in the settings
// folder is still there as it was.
struct UnwritableCase {
  // Becomes the test's name through the name generator lambda below.
  const char* Name;
  // Breaks the settings folder of a dialog opened on a sound file; the guard keeps it broken.
  std::function<std::shared_ptr<void>(const std::filesystem::path& Folder)> Break;
  const char* Cause;  // "{config}" stands for the test's configuration folder
  // With a cap the captured standard error may be cut short, so it is not checked.
  bool Capped = false;  // a file-size cap, which holds for the captured standard error too
};

// Compares the configuration folder before and after a failed "OK".
class UnwritableSettings : public DialogTest, public ::testing::WithParamInterface<UnwritableCase> {
 protected:
  // What the config folder holds: each entry's kind, and a regular file's size and bytes.
  std::map<std::string, std::string> Snapshot() const {
    // Keys are paths relative to Config; values describe each entry.
    std::map<std::string, std::string> entries;
    AddEntries(Config, entries);
    return entries;
  }
  void AddEntries(const std::filesystem::path& Folder, std::map<std::string, std::string>& Entries) const {
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(Folder)) {
      // A link is recorded as a link and its target is not read.
      const fs::file_type type = fs::symlink_status(entry.path()).type();  // a link is not followed
      std::string& held = Entries[entry.path().lexically_relative(Config).string()];
      // The entry's kind is recorded as the number of its file_type.
      held = std::to_string(static_cast<int>(type));
      // Folders are walked recursively, so entries at every depth are compared.
      if (type == fs::file_type::directory) AddEntries(entry.path(), Entries);
      if (type != fs::file_type::regular) continue;
      const auto size = fs::file_size(entry.path());
      held += ":" + std::to_string(size);
      // Only files under 64 KiB have their bytes recorded; larger ones, such as the one grown past
      // the limit, are compared by size alone.
      if (size < 65536) {
        std::ifstream in(entry.path(), std::ios::binary);
        held += ":" + std::string(std::istreambuf_iterator<char>(in), {});
      }
    }
  }
};

TEST_P(UnwritableSettings, OKSaysSoKeepsTheDialogOpenAndLeavesTheFolderAsItWas) {
  Store(Plain());
  TForm2* d = Open();
  // A change so that "OK" has something to write.
  Click(d->RadioButton5Fast);
  const std::filesystem::path folder = Config / "quillmont";
  testing::internal::CaptureStderr();
  {
    const auto broken = GetParam().Break(folder);
    // The snapshot is taken after the damage, so it compares only what "OK" does.
    const auto before = Snapshot();
    Click(d->Button1OK);
    EXPECT_EQ(Snapshot(), before);
  }
  const std::string said = testing::internal::GetCapturedStderr();
  std::string cause = GetParam().Cause;
  // "{config}" is eight characters long and is replaced by the configuration folder's path.
  cause.replace(cause.find("{config}"), 8, Config.string());
  ASSERT_EQ(Shown().size(), 1u);
  // The box starts with the failure for flag_clock, the first value written, followed by the
  // cause.
  EXPECT_EQ(Shown()[0].text, "Failed to set data for 'flag_clock'\r\n" + cause);
  if (!GetParam().Capped) {
    EXPECT_NE(said.find(std::string(program_invocation_short_name) + ": Failed to set data for 'flag_clock': " + cause +
                        "\n"),
              std::string::npos)
        << said;
  }
  // This box's caption is the application's title.
  EXPECT_EQ(Shown()[0].caption, Application->GetTitle());
  EXPECT_FALSE(Application->GetTerminated());
  // The dialog keeps the user's Fast after the failure.
  EXPECT_EQ(d->SetSpeed, 2);
}

// Removes the file first, so Make can create a folder, a pipe or a link at its path.
void Replace(const std::filesystem::path& File, const std::function<void()>& Make) {
  std::filesystem::remove(File);
  Make();
}

// A link named registry.txt that points to "registry.txt" points to itself, which gives "Too many
// levels of symbolic links". With a cap the write fails with "File too large", also when the file
// was damaged before.
INSTANTIATE_TEST_SUITE_P(
    Dialog, UnwritableSettings,
    ::testing::Values(
        UnwritableCase{"ConfigHomeIsAFile",
                       [](const std::filesystem::path& Folder) -> std::shared_ptr<void> {
                         // A regular file beside the settings folder is named as the configuration
                         // home.
                         const std::filesystem::path file = Folder.parent_path() / "a file";
                         std::ofstream(file) << "not a folder";
                         ::setenv("XDG_CONFIG_HOME", file.c_str(), 1);
                         return nullptr;
                       },
                       "the settings folder {config}/a file is not a folder"},
        UnwritableCase{"SettingsFolderIsAFile",
                       [](const std::filesystem::path& Folder) -> std::shared_ptr<void> {
                         // The settings folder is removed and a file is written at its path.
                         std::filesystem::remove_all(Folder);
                         std::ofstream(Folder) << "not a folder";
                         return nullptr;
                       },
                       "the settings folder {config}/quillmont is not a folder"},
        UnwritableCase{"FileIsAFolder",
                       [](const std::filesystem::path& Folder) -> std::shared_ptr<void> {
                         Replace(Folder / "registry.txt", [&] { std::filesystem::create_directory(Folder / "registry.txt"); });
                         return nullptr;
                       },
                       "the settings file {config}/quillmont/registry.txt cannot be read: not a regular file"},
        UnwritableCase{"FileIsANamedPipe",
                       [](const std::filesystem::path& Folder) -> std::shared_ptr<void> {
                         Replace(Folder / "registry.txt", [&] { ::mkfifo((Folder / "registry.txt").c_str(), 0600); });
                         return nullptr;
                       },
                       "the settings file {config}/quillmont/registry.txt cannot be read: not a regular file"},
        UnwritableCase{"FileIsALinkLoop",
                       [](const std::filesystem::path& Folder) -> std::shared_ptr<void> {
                         Replace(Folder / "registry.txt",
                                 [&] { std::filesystem::create_symlink("registry.txt", Folder / "registry.txt"); });
                         return nullptr;
                       },
                       "the settings file {config}/quillmont/registry.txt cannot be read: Too many levels of symbolic links"},
        UnwritableCase{"FileIsLargerThanTheLimit",
                       [](const std::filesystem::path& Folder) -> std::shared_ptr<void> {
                         // The stored file is grown one byte beyond the limit.
                         std::filesystem::resize_file(Folder / "registry.txt", registry::kMaxHiveFileSize + 1);
                         return nullptr;
                       },
                       "the settings file {config}/quillmont/registry.txt cannot be read: larger than 16 MiB"},
        UnwritableCase{"DiskIsFull",
                       [](const std::filesystem::path&) -> std::shared_ptr<void> {
                         // The cap is returned as the guard, so it lasts until the test's block
                         // ends.
                         return std::make_shared<FileSizeCap>(16);
                       },
                       "the settings file {config}/quillmont/registry.txt cannot be written: File too large", true},
        UnwritableCase{"DiskIsFullAndTheFileIsDamaged",
                       [](const std::filesystem::path& Folder) -> std::shared_ptr<void> {
                         // The file is overwritten with a header and a line that is no value,
                         // before the cap is set.
                         std::ofstream(Folder / "registry.txt", std::ios::binary) << "QUILLMONT REGISTRY 1\ngarbage\n";
                         return std::make_shared<FileSizeCap>(16);
                       },
                       "the settings file {config}/quillmont/registry.txt cannot be written: File too large", true}),
    [](const auto& info) { return std::string(info.param.Name); });

// The dialog keeps the user's changes through a failed "OK": once there is room, "OK" stores them.
TEST_F(DialogTest, AfterAFailedOKTheNextOneStoresTheChanges) {
  // Plain settings store speed 1, which the failed "OK" must leave.
  Store(Plain());
  TForm2* d = Open();
  Click(d->RadioButton5Fast);
  {
    // The cap lasts only for the first "OK".
    const FileSizeCap full(16);
    Click(d->Button1OK);
  }
  ASSERT_EQ(Shown().size(), 1u);
  // The failed write left the file's speed at 1.
  EXPECT_EQ(StoredSettings().SetSpeed, 1);
  // With the cap gone, the same dialog's "OK" stores Fast and ends the application.
  Click(d->Button1OK);
  EXPECT_TRUE(Application->GetTerminated());
  EXPECT_EQ(StoredSettings().SetSpeed, 2);
}

}  // namespace
}  // namespace waterfall_test
