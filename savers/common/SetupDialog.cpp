// The shared dialog's form, the parts both programs lay out alike, the handlers of the sound,
// frame-rate, end-of-run, speed, gamma and clock controls, the about links and the damaged
// settings file's box.
#include "savers/common/SetupDialog.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "platform/user/ShellApi.h"
#include "platform/user/WinUser.h"
#include "platform/win32/Kernel32.h"
#include "platform/win32/Resources.h"
#include "savers/common/ScreenSaver.h"
#include "savers/common/SettingValues.h"

const std::array<const char*, 3> SoundNote = {
    "If you don't hear the sound, download and ",
    "install Windows Media Player",
    "",
};

// These lines describe the scene's "+" and "-" gamma keys, which work only when the keyboard alone
// ends the run.
const std::array<const char*, 8> GammaNote = {
    "You may setting Gamma level when screensaver ",
    "is running. ",
    "\"+\" key - make lighten",
    "\"-\" key - make darken",
    "",
    "note: this option available only if you choose ",
    "\"Keyboard only (ESC key)\"  terminate ",
    "screensaver mode (see Setting tab).",
};

const std::array<const char*, 4> ClockNote = {
    "Use cursor key to set position clock when screensaver is running. ",
    "note: this option available only if you choose \"Keyboard only (ESC key)\"  terminate ",
    "screensaver mode (see Setting tab).",
    "",
};

namespace {

// Optional blanks and a sign, then digits up to the first other character; no digits read as 0,
// too many digits as the nearest value that fits.
long long ReadInteger(const AnsiString& Text) {
  // Only spaces are skipped as blanks. Example: "  -42x" skips two spaces, reads the sign, then
  // reads 4 and 2, stops at x and returns -42.
  std::size_t i = 0;
  while (i < Text.size() && Text[i] == ' ') ++i;
  bool negative = false;
  if (i < Text.size() && (Text[i] == '+' || Text[i] == '-')) negative = Text[i++] == '-';
  long long value = 0;
  // The accumulated value is capped at INT_MAX plus one, so value times 10 stays far inside long
  // long's range. Example: "99999999999" yields 2147483648, and an input with no digits, such as
  // "+", yields 0.
  for (; i < Text.size() && std::isdigit(static_cast<unsigned char>(Text[i])); ++i)
    value = std::min<long long>(value * 10 + (Text[i] - '0'), std::numeric_limits<int>::max() + 1LL);
  return negative ? -value : value;
}

// Upper-cases only the first character of the copy it receives. It turns a description into the
// start of a sentence for the boxes.
AnsiString Capitalised(AnsiString Text) {
  if (!Text.empty()) Text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(Text[0])));
  return Text;
}

}  // namespace

// Sets up a fixed dialog frame, 457 by 381 client pixels, centred on the screen. The store is
// named by company and product before any load or write goes through SetReg1. ColorDialog1 serves
// Button1Click, which both the clock's colour button and its colour panel call.
TSetupDialog::TSetupDialog(TComponent* AOwner, TSaverSettings& Settings, const char* Caption,
                           const char* ProductName)
    : TForm(AOwner), FSettings(Settings) {
  SetBorderStyle(bsDialog);
  SetCaption(Caption);
  SetClientWidth(457);
  SetClientHeight(381);
  SetPosition(poScreenCenter);
  SetColor(clBtnFace);
  TFont font;
  font.SetName("MS Sans Serif");
  font.SetHeight(-11);
  SetFont(&font);

  SetReg1 = new TSetReg(this);
  SetReg1->SetName("SetReg1");
  SetReg1->SetCompanyName("Quillmont");
  SetReg1->SetProductName(ProductName);
  ColorDialog1 = new TColorDialog(this);
  ColorDialog1->SetName("ColorDialog1");
  ColorDialog1->SetCtl3D(true);
}

// Each sheet joins PageControl1, so BuildButtons, which creates that control, must run before any
// sheet is added.
TTabSheet* TSetupDialog::AddSheet(const char* Name, const char* Caption) {
  auto* sheet = new TTabSheet(this);
  sheet->SetName(Name);
  sheet->SetPageControl(PageControl1);
  sheet->SetCaption(Caption);
  return sheet;
}

// Clear makes a repeated call replace the note rather than append to it. BeginUpdate and EndUpdate
// put all Count lines in with a single repaint.
void TSetupDialog::ShowNote(TMemo* Memo, TColor Color, const char* const* Lines, std::size_t Count) {
  Memo->SetBorderStyle(bsNone);
  Memo->SetColor(Color);
  Memo->SetReadOnly(true);
  TStringList* lines = Memo->GetLines();
  lines->BeginUpdate();
  lines->Clear();
  for (std::size_t i = 0; i < Count; ++i) lines->Add(Lines[i]);
  lines->EndUpdate();
}

// The picture comes from the program's RCDATA resource "ABOUT". The two address labels get a navy,
// underlined font and a hand cursor to look like links. Their clicks are bound in BindSharedEvents
// to Label3Click and Label5Click.
void TSetupDialog::BuildAboutArea(const char* Version) {
  Image1 = Add<TImage>(this, "Image1", {6, 7, 156, 117});
  TResourceStream picture(GetModuleHandleA(nullptr), "ABOUT", RT_RCDATA);
  TBitmap about;
  about.LoadFromStream(&picture);
  Image1->GetPicture()->SetGraphic(&about);
  Label2 = Add<TLabel>(this, "Label2", {176, 40, 34, 13}, "version");
  Label3version = Add<TLabel>(this, "Label3version", {216, 40, 15, 13}, Version);
  Label3 = Add<TLabel>(this, "Label3", {176, 56, 112, 13}, MakerWebPage);
  Label4 = Add<TLabel>(this, "Label4", {312, 56, 30, 13}, "e-mail:");
  Label5 = Add<TLabel>(this, "Label5", {352, 56, 98, 13}, MakerMail);
  for (TLabel* link : {Label3, Label5}) {
    link->GetFont()->SetColor(clNavy);
    link->GetFont()->SetStyle({fsUnderline});
    link->SetCursor(crHandPoint);
  }
}

// PageControl1 is created here, and AddSheet depends on it.
void TSetupDialog::BuildButtons() {
  Button1Default = Add<TButton>(this, "Button1Default", {8, 352, 89, 25, 0}, "Default Setting");
  Button1OK = Add<TButton>(this, "Button1OK", {296, 352, 75, 25, 1}, "OK");
  Button1Cancel = Add<TButton>(this, "Button1Cancel", {376, 352, 75, 25, 2}, "Cancel");
  for (TButton* button : {Button1Default, Button1OK, Button1Cancel}) button->SetCursor(crHandPoint);
  PageControl1 = Add<TPageControl>(this, "PageControl1", {8, 128, 441, 217, 3});
}

// The three edits are given digit-only typing and range checks on exit in BindSharedEvents.
void TSetupDialog::BuildClockSheet(TTabSheet* Sheet) {
  GroupBox4 = Add<TGroupBox>(Sheet, "GroupBox4", {8, 8, 185, 57, 0}, "Clock settings");
  CheckBox3Showclock = Add<TCheckBox>(GroupBox4, "CheckBox3Showclock", {56, 24, 97, 17, 0}, "Show clock");
  GroupBox7 = Add<TGroupBox>(Sheet, "GroupBox7", {200, 8, 225, 57, 1}, "Color clock");
  Button1 = Add<TButton>(GroupBox7, "Button1", {88, 24, 75, 25, 0}, "Set color");
  PanelColor = Add<TPanel>(GroupBox7, "PanelColor", {40, 24, 33, 25, 1});
  PanelColor->SetColor(clGray);
  for (TControl* control : {static_cast<TControl*>(Button1), static_cast<TControl*>(PanelColor)})
    control->SetCursor(crHandPoint);
  GroupBox6 = Add<TGroupBox>(Sheet, "GroupBox6", {8, 64, 185, 57, 2}, "Screen position");
  Label10 = Add<TLabel>(GroupBox6, "Label10", {8, 32, 40, 13}, "X center");
  Label11 = Add<TLabel>(GroupBox6, "Label11", {96, 32, 37, 13}, "Ycenter");
  Edit1X = Add<TEdit>(GroupBox6, "Edit1X", {56, 24, 33, 21, 0});
  EditY = Add<TEdit>(GroupBox6, "EditY", {144, 24, 33, 21, 1});
  GroupBox8 = Add<TGroupBox>(Sheet, "GroupBox8", {200, 64, 225, 57, 3}, "Size");
  Label13 = Add<TLabel>(GroupBox8, "Label13", {8, 32, 77, 13}, "Radius of clock:");
  Edit3R = Add<TEdit>(GroupBox8, "Edit3R", {96, 24, 65, 21, 0});
  Memo3 = AddNote(Sheet, "Memo3", {8, 128, 417, 57, 4}, clMenu, ClockNote);
}

// Every control named here must already exist, so this runs after the program has built its
// sheets. Each resolution radio gets two handlers: OnClick for the mode and OnMouseUp for the
// clock reset in ResetClock. The colour panel shares Button1Click with the "Set color" button, and
// the three clock edits share one key filter.
void TSetupDialog::BindSharedEvents() {
  CheckBox1PlaySound->OnClick = Handler(this, &TSetupDialog::CheckBox1PlaySoundClick);
  CheckBox2ShowFPS->OnClick = Handler(this, &TSetupDialog::CheckBox2ShowFPSClick);
  RadioButton3KeyMouse->OnClick = Handler(this, &TSetupDialog::RadioButton3KeyMouseClick);
  RadioButton4Key->OnClick = Handler(this, &TSetupDialog::RadioButton4KeyClick);
  RadioButton1Slow->OnClick = Handler(this, &TSetupDialog::RadioButton1SlowClick);
  RadioButton2Normal->OnClick = Handler(this, &TSetupDialog::RadioButton2NormalClick);
  RadioButton5Fast->OnClick = Handler(this, &TSetupDialog::RadioButton5FastClick);
  RadioButton6800x600->OnClick = Handler(this, &TSetupDialog::RadioButton6800x600Click);
  RadioButton71024x768->OnClick = Handler(this, &TSetupDialog::RadioButton71024x768Click);
  RadioButton81152x864->OnClick = Handler(this, &TSetupDialog::RadioButton81152x864Click);
  RadioButton91280x1024->OnClick = Handler(this, &TSetupDialog::RadioButton91280x1024Click);
  RadioButton13desktop->OnClick = Handler(this, &TSetupDialog::RadioButton13desktopClick);
  RadioButton6800x600->OnMouseUp = Handler(this, &TSetupDialog::RadioButton6800x600MouseUp);
  RadioButton71024x768->OnMouseUp = Handler(this, &TSetupDialog::RadioButton71024x768MouseUp);
  RadioButton81152x864->OnMouseUp = Handler(this, &TSetupDialog::RadioButton81152x864MouseUp);
  RadioButton91280x1024->OnMouseUp = Handler(this, &TSetupDialog::RadioButton91280x1024MouseUp);
  RadioButton13desktop->OnMouseUp = Handler(this, &TSetupDialog::RadioButton13desktopMouseUp);
  RadioButton10_16->OnClick = Handler(this, &TSetupDialog::RadioButton10_16Click);
  RadioButton11_24->OnClick = Handler(this, &TSetupDialog::RadioButton11_24Click);
  RadioButton12_32->OnClick = Handler(this, &TSetupDialog::RadioButton12_32Click);
  TrackBar1->OnChange = Handler(this, &TSetupDialog::TrackBar1Change);
  CheckBox3Showclock->OnClick = Handler(this, &TSetupDialog::CheckBox3ShowclockClick);
  Button1->OnClick = Handler(this, &TSetupDialog::Button1Click);
  PanelColor->OnClick = Handler(this, &TSetupDialog::Button1Click);
  for (TEdit* edit : {Edit1X, EditY, Edit3R}) edit->OnKeyPress = Handler(this, &TSetupDialog::Edit1XKeyPress);
  Edit1X->OnExit = Handler(this, &TSetupDialog::Edit1XExit);
  EditY->OnExit = Handler(this, &TSetupDialog::EditYExit);
  Edit3R->OnExit = Handler(this, &TSetupDialog::Edit3RExit);
  Label3->OnClick = Handler(this, &TSetupDialog::Label3Click);
  Label5->OnClick = Handler(this, &TSetupDialog::Label5Click);
  Button1Cancel->OnClick = Handler(this, &TSetupDialog::Button1CancelClick);
}

// The same description goes to standard error and to a warning box. The box's first letters are
// capitalised for a sentence. A damaged file adds the note that "OK" keeps it beside the new one,
// which matches StoreSettings writing with Damaged::KeepAside.
void TSetupDialog::ReportSettingsProblem(const registry::HiveProblem& Problem, const AnsiString& Shows) {
  const bool damaged = Problem.kind == registry::HiveProblem::Kind::Damaged;
  const AnsiString described = registry::DescribeProblem(Problem);
  SayOnStandardError(described + "; " + Shows);
  const AnsiString text = Capitalised(described) + ".\r\n" + Capitalised(Shows) +
                          (damaged ? "; \"OK\" keeps the damaged file beside the new one." : ".");
  MessageBoxA(GetHandle(), text.c_str(), "Screen saver", MB_OK | MB_ICONWARNING);
}

// The file's problem is looked up before the load, so the box can describe the file as it was
// found. ReadWhatStillReads is live only for the load. An exception is caught here only after the
// load has read every value, so both flags become true. The exception's own box is shown only when
// no problem box will follow. Example: with a damaged file and the key not found, found stays
// false and the box says the first-run settings are shown.
void TSetupDialog::LoadAndShowSettings() {
  const auto problem = registry::FindHiveProblem();
  bool found = false;
  bool lost = false;
  try {
    // What a damaged file still holds is shown, and so kept by "OK".
    const registry::ReadWhatStillReads readable;
    found = LoadSettings();
  } catch (Exception& E) {
    // Raised only once the program's values were read, those it could not read at their
    // first-run values; the box about the file says so when there is one.
    found = lost = true;
    if (!problem) Application->ShowException(&E);
  }
  if (problem)
    ReportSettingsProblem(*problem, !found ? "the dialog shows the first-run settings"
                                    : lost ? "the dialog shows the settings that could still be read and the first-run "
                                             "values for the rest"
                                           : "the dialog shows its settings, all of which could still be read");
  ShowSettings();
}

// A write that succeeds returns true even with a doubt; the doubt is only shown, as a warning.
// Each failure falls through to mark the settings unstored and return false. That flag makes
// RunScreenSaver end with status 1 unless a later "OK" stores them.
bool TSetupDialog::StoreSettings() {
  try {
    // The damaged file the box named at open gives way to the new one and is kept beside it.
    const AnsiString doubt = WriteSettings(registry::Damaged::KeepAside);
    MarkSettingsUnstored(false);
    if (!doubt.empty()) {
      SayOnStandardError(doubt);
      const AnsiString text = Capitalised(doubt) + ".";
      Application->MessageBox(text.c_str(), Application->GetTitle().c_str(), MB_OK | MB_ICONWARNING);
    }
    return true;
  } catch (ERegistryException& E) {
    SayOnStandardError(WriteFailure(E));
    // The system's own text, then the file and why.
    const AnsiString text = E.Cause.empty() ? E.Message : E.Message + "\r\n" + E.Cause;
    Application->MessageBox(text.c_str(), Application->GetTitle().c_str(), MB_OK | MB_ICONSTOP);
  } catch (Exception& E) {
    Application->ShowException(&E);
  }
  MarkSettingsUnstored(true);
  return false;
}

void TSetupDialog::CheckBox1PlaySoundClick(TObject*) { FSettings.flag_PlaySound = CheckBox1PlaySound->GetChecked(); }

void TSetupDialog::CheckBox2ShowFPSClick(TObject*) { FSettings.flag_fps = CheckBox2ShowFPS->GetChecked(); }

void TSetupDialog::RadioButton3KeyMouseClick(TObject*) { FSettings.TermMouse = RadioButton3KeyMouse->GetChecked(); }

// Both end-of-run buttons read RadioButton3KeyMouse. TermMouse therefore follows the pair's state
// whichever button was clicked.
void TSetupDialog::RadioButton4KeyClick(TObject*) { FSettings.TermMouse = RadioButton3KeyMouse->GetChecked(); }

// Each speed button writes only while it is checked, so SetSpeed takes 0, 1 or 2 from the button
// that is on.
void TSetupDialog::RadioButton1SlowClick(TObject*) {
  if (RadioButton1Slow->GetChecked()) FSettings.SetSpeed = 0;
}

void TSetupDialog::RadioButton2NormalClick(TObject*) {
  if (RadioButton2Normal->GetChecked()) FSettings.SetSpeed = 1;
}

void TSetupDialog::RadioButton5FastClick(TObject*) {
  if (RadioButton5Fast->GetChecked()) FSettings.SetSpeed = 2;
}

void TSetupDialog::TrackBar1Change(TObject*) { FSettings.Gamma = TrackBar1->GetPosition(); }

void TSetupDialog::SetClockEdits() {
  Edit1X->SetText(IntToStr(FSettings.clockX));
  EditY->SetText(IntToStr(FSettings.clockY));
  Edit3R->SetText(IntToStr(FSettings.clockRad));
}

// The reset runs only for an enabled button when the release falls inside it; a release outside
// the button leaves the clock as it is. The clock moves to the minimum radius in the top-right
// corner. Example: with ResHor 800, clockX becomes 800 minus MinClockRadius minus ClockMargin.
void TSetupDialog::ResetClock(TObject* Sender, int X, int Y) {
  const auto* radio = static_cast<TRadioButton*>(Sender);
  if (!radio->GetEnabled() || X < 0 || Y < 0 || X >= radio->GetWidth() || Y >= radio->GetHeight()) return;
  FSettings.clockRad = MinClockRadius;
  FSettings.clockX = FSettings.ResHor - MinClockRadius - ClockMargin;  // a mode's width, or the desktop's
  FSettings.clockY = MinClockRadius + ClockMargin;
  SetClockEdits();
}

void TSetupDialog::RadioButton6800x600MouseUp(TObject* Sender, TMouseButton, TShiftState, int X, int Y) {
  ResetClock(Sender, X, Y);
}

void TSetupDialog::RadioButton71024x768MouseUp(TObject* Sender, TMouseButton, TShiftState, int X, int Y) {
  ResetClock(Sender, X, Y);
}

void TSetupDialog::RadioButton81152x864MouseUp(TObject* Sender, TMouseButton, TShiftState, int X, int Y) {
  ResetClock(Sender, X, Y);
}

void TSetupDialog::RadioButton91280x1024MouseUp(TObject* Sender, TMouseButton, TShiftState, int X, int Y) {
  ResetClock(Sender, X, Y);
}

void TSetupDialog::RadioButton13desktopMouseUp(TObject* Sender, TMouseButton, TShiftState, int X, int Y) {
  ResetClock(Sender, X, Y);
}

// Turns the position, colour and size controls on or off together. The colour panel shows the
// stored colour only while the clock is on; otherwise it takes clMenu.
void TSetupDialog::EnableClockControls() {
  const bool on = CheckBox3Showclock->GetChecked();
  for (TControl* control : std::initializer_list<TControl*>{Label10, Edit1X, Label11, EditY, PanelColor, Button1,
                                                              Label13, Edit3R})
    control->SetEnabled(on);
  PanelColor->SetColor(on ? static_cast<TColor>(FSettings.ColorClock) : clMenu);
}

void TSetupDialog::CheckBox3ShowclockClick(TObject*) {
  FSettings.flag_clock = CheckBox3Showclock->GetChecked();
  EnableClockControls();
}

// A cancelled colour dialog returns false and leaves both the setting and the panel unchanged.
void TSetupDialog::Button1Click(TObject*) {
  if (!ColorDialog1->Execute()) return;
  FSettings.ColorClock = static_cast<int>(ColorDialog1->GetColor());
  PanelColor->SetColor(ColorDialog1->GetColor());
}

// Any character outside 0 to 9 is replaced by NUL, so the edit ignores it. Text that gets in by
// other means is still handled by ReadInteger's sign and stop rules on exit.
void TSetupDialog::Edit1XKeyPress(TObject*, char& Key) {
  if (Key < '0' || Key > '9') Key = '\0';
}

// The typed value is held within the range for the current radius and width. It is then written
// back, so the edit shows the value that was kept.
void TSetupDialog::Edit1XExit(TObject*) {
  FSettings.clockX = ClockCentreInRange(ReadInteger(Edit1X->GetText()), FSettings.clockRad, FSettings.ResHor);
  Edit1X->SetText(IntToStr(FSettings.clockX));
}

void TSetupDialog::EditYExit(TObject*) {
  FSettings.clockY = ClockCentreInRange(ReadInteger(EditY->GetText()), FSettings.clockRad, FSettings.ResVert);
  EditY->SetText(IntToStr(FSettings.clockY));
}

// The radius is checked first. Both centres are then checked again, because a larger radius
// narrows the range a centre may take.
void TSetupDialog::Edit3RExit(TObject*) {
  FSettings.clockRad = ClockRadiusInRange(ReadInteger(Edit3R->GetText()), FSettings.ResVert);
  FSettings.clockX = ClockCentreInRange(FSettings.clockX, FSettings.clockRad, FSettings.ResHor);
  FSettings.clockY = ClockCentreInRange(FSettings.clockY, FSettings.clockRad, FSettings.ResVert);
  SetClockEdits();
}

// The shell opens the page with the system's default handler for the address.
void TSetupDialog::Label3Click(TObject*) {
  const AnsiString page = AnsiString("http://") + MakerWebPage;
  ShellExecuteA(GetHandle(), "open", page.c_str(), "", "", SW_SHOW);
}

// The shell opens a message to the address with the system's default mail handler.
void TSetupDialog::Label5Click(TObject*) {
  const AnsiString mail = AnsiString("mailto:") + MakerMail;
  ShellExecuteA(GetHandle(), "open", mail.c_str(), "", "", SW_SHOW);
}

void TSetupDialog::Button1CancelClick(TObject*) { Close(); }

// Checking a radio button runs its click handler, which writes the value back into FSettings.
void TSetupDialog::ShowGeneralSettings() {
  CheckBox1PlaySound->SetChecked(FSettings.flag_PlaySound);
  CheckBox2ShowFPS->SetChecked(FSettings.flag_fps);
  (FSettings.TermMouse ? RadioButton3KeyMouse : RadioButton4Key)->SetChecked(true);
  // Any other stored speed shows as Normal, whose handler makes it 1.
  (FSettings.SetSpeed == 0 ? RadioButton1Slow : FSettings.SetSpeed == 2 ? RadioButton5Fast : RadioButton2Normal)
      ->SetChecked(true);
}

void TSetupDialog::ShowClockSettings() {
  CheckBox3Showclock->SetChecked(FSettings.flag_clock);
  SetClockEdits();
  PanelColor->SetColor(static_cast<TColor>(FSettings.ColorClock));
  // Also when the box kept its state and so ran no handler: the controls follow it from the start.
  EnableClockControls();
}
