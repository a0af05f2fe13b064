// The fountain setup dialog's form (its tabs, controls and events) and its own steps: the create
// handler, the settings load and show, "OK" and "Default Setting".
#include "savers/fountain/Unit2.h"

#include "savers/fountain/FountainSettings.h"

TForm2* Form2 = nullptr;

// The form passes itself as the settings too, through its TSaverSettings base, so the shared
// handlers write straight into this object's fields.
TForm2::TForm2(TComponent* AOwner) : TSetupDialog(AOwner, *this, "SorrelinSetup", "Sorrelin") {
  BuildAboutArea("2.0");
  Label1 = Add<TLabel>(this, "Label1", {176, 16, 202, 20}, "Sorrelin Screensaver");
  Label1->GetFont()->SetHeight(-16);
  Label1->GetFont()->SetStyle({fsBold});
  Label6 = Add<TLabel>(this, "Label6", {176, 80, 262, 13}, "Freeware: copy it and give it away as you like.");
  // BuildButtons makes the page control, so it has to come before the sheets are added.
  BuildButtons();
  TabSheet1 = AddSheet("TabSheet1", "Settings");
  TabSheet2 = AddSheet("TabSheet2", "Display");
  TabSheet3 = AddSheet("TabSheet3", "Clock");
  PageControl1->SetActivePageIndex(0);
  BuildSettingsSheet();
  BuildDisplaySheet(TabSheet2);
  BuildClockSheet(TabSheet3);
  GroupBox6->SetTabOrder(1);  // the screen position before the colour
  // This comes after every builder, because until a control is built its pointer is still null.
  BindSharedEvents();
  OnCreate = Handler(this, &TForm2::FormCreate);
  Button1OK->OnClick = Handler(this, &TForm2::Button1OKClick);
  Button1Default->OnClick = Handler(this, &TForm2::Button1DefaultClick);
}

void TForm2::BuildSettingsSheet() {
  GroupBox1 = Add<TGroupBox>(TabSheet1, "GroupBox1", {8, 8, 225, 73, 0}, "Sound");
  CheckBox1PlaySound = Add<TCheckBox>(GroupBox1, "CheckBox1PlaySound", {8, 16, 97, 17, 0}, "Play Sound");
  Memo1 = AddNote(GroupBox1, "Memo1", {8, 32, 209, 33, 1}, clMenu, SoundNote);
  GroupBox2 = Add<TGroupBox>(TabSheet1, "GroupBox2", {8, 80, 225, 41, 1}, "Frame rate");
  CheckBox2ShowFPS = Add<TCheckBox>(GroupBox2, "CheckBox2ShowFPS", {8, 16, 97, 17, 0}, "Show FPS");
  RadioGroup1 = Add<TRadioGroup>(TabSheet1, "RadioGroup1", {240, 8, 185, 73, 2}, "Terminate");
  RadioButton3KeyMouse = Add<TRadioButton>(TabSheet1, "RadioButton3KeyMouse", {256, 32, 113, 17, 3}, "Keybord and Mouse");
  RadioButton4Key = Add<TRadioButton>(TabSheet1, "RadioButton4Key", {256, 48, 145, 17, 4}, "Keybord only (ESC key)");
  GroupBox9 = Add<TGroupBox>(TabSheet1, "GroupBox9", {240, 80, 185, 97, 5}, "Speed setting");
  RadioButton1Slow = Add<TRadioButton>(GroupBox9, "RadioButton1Slow", {16, 24, 113, 17, 0}, "Slow");
  RadioButton2Normal = Add<TRadioButton>(GroupBox9, "RadioButton2Normal", {16, 40, 113, 17, 1}, "Normal");
  RadioButton5Fast = Add<TRadioButton>(GroupBox9, "RadioButton5Fast", {16, 56, 113, 17, 2}, "Fast");
}

void TForm2::FormCreate(TObject*) {
  // The mode table and the gamma probe come first: showing the settings enables radios from the
  // table and sets the gamma bar only when GammaOK is true.
  ProbeDisplay();
  LoadAndShowSettings();
}

// Passing true puts first-run values in place of the ones that cannot be read; AsLoaded keeps the
// values as read, so the write can tell which ones the dialog changed.
bool TForm2::LoadSettings() { return LoadFountainSettings(*SetReg1, *this, true, &AsLoaded); }

AnsiString TForm2::WriteSettings(registry::Damaged WhenDamaged) {
  // Values still equal to AsLoaded are written only where the file lacks them, so a value that a
  // run stored in the meantime stays.
  return WriteFountainSettings(*SetReg1, *this, WhenDamaged, &AsLoaded);
}

void TForm2::ShowSettings() {
  ShowGeneralSettings();
  ShowDisplaySettings();
  ShowClockSettings();
}

void TForm2::Button1OKClick(TObject*) {
  // On failure the dialog stays open with the user's edits, and a later "OK" can try again.
  if (StoreSettings()) Close();
}

void TForm2::Button1DefaultClick(TObject*) {
  // Only the settings part of the form is replaced, with the desktop's current mode. Nothing is
  // stored until "OK", and AsLoaded is left as it was, so every default that differs from the
  // loaded values counts as a change.
  static_cast<TSaverSettings&>(*this) = FountainFirstRunSettings(DesktopMode());
  ShowSettings();
}
