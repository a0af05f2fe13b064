// The waterfall setup dialog's form (its tabs, controls and events) and its own steps: the
// create handler, the settings load and show, "OK", "Default Setting" and the handlers of the
// eagles, butterflies and time of day.
#include "savers/waterfall/Unit2.h"

TForm2* Form2 = nullptr;

// Every tab sheet is added before any sheet is built, because the Build steps place their controls
// on TabSheet1 to TabSheet4; the events are bound last, once every control they name exists.
TForm2::TForm2(TComponent* AOwner)
    : TSetupDialog(AOwner, *this, "Lumivelle Waterfall  Setup", "Rillmoor") {
  BuildAboutArea("1.0");
  Label1 = Add<TLabel>(this, "Label1", {176, 8, 222, 16}, "Lumivelle Waterfall Screensaver");
  Label1->GetFont()->SetHeight(-13);
  Label1->GetFont()->SetStyle({fsBold});
  BuildButtons();
  TabSheet1 = AddSheet("TabSheet1", "Settings");
  TabSheet2 = AddSheet("TabSheet2", "Display");
  TabSheet3 = AddSheet("TabSheet3", "Time of Day");
  TabSheet4 = AddSheet("TabSheet4", "Clock");
  // The dialog opens on the Settings tab.
  PageControl1->SetActivePageIndex(0);
  BuildSettingsSheet();
  BuildDisplaySheet(TabSheet2);
  BuildTimeOfDaySheet();
  BuildClockSheet(TabSheet4);
  BindSharedEvents();
  BindEvents();
}

// The initial control values (two eagles of at most five, eagles and butterflies shown) match the
// TWaterfallSettings defaults, so the dialog looks right before any settings are shown.
void TForm2::BuildSettingsSheet() {
  GroupBox1 = Add<TGroupBox>(TabSheet1, "GroupBox1", {8, 8, 225, 65, 0}, "Sound");
  CheckBox1PlaySound = Add<TCheckBox>(GroupBox1, "CheckBox1PlaySound", {16, 16, 97, 17, 0}, "Play Sound");
  Memo1 = AddNote(GroupBox1, "Memo1", {8, 32, 209, 29, 1}, clMenu, SoundNote);
  GroupBox2 = Add<TGroupBox>(TabSheet1, "GroupBox2", {8, 72, 225, 41, 1}, "Frame rate");
  CheckBox2ShowFPS = Add<TCheckBox>(GroupBox2, "CheckBox2ShowFPS", {16, 16, 97, 17, 0}, "Show FPS");
  RadioGroup1 = Add<TRadioGroup>(TabSheet1, "RadioGroup1", {240, 8, 185, 65, 2}, "Terminate");
  // The two Terminate radios are parented on the sheet rather than on RadioGroup1 and are placed
  // over its area.
  RadioButton3KeyMouse = Add<TRadioButton>(TabSheet1, "RadioButton3KeyMouse", {256, 24, 113, 17, 3}, "Keybord and Mouse");
  RadioButton4Key = Add<TRadioButton>(TabSheet1, "RadioButton4Key", {256, 44, 145, 17, 4}, "Keybord only (ESC key)");
  GroupBox9 = Add<TGroupBox>(TabSheet1, "GroupBox9", {8, 112, 225, 73, 5}, "Speed setting");
  RadioButton1Slow = Add<TRadioButton>(GroupBox9, "RadioButton1Slow", {16, 16, 113, 17, 0}, "Slow");
  RadioButton2Normal = Add<TRadioButton>(GroupBox9, "RadioButton2Normal", {16, 32, 113, 17, 1}, "Normal");
  RadioButton5Fast = Add<TRadioButton>(GroupBox9, "RadioButton5Fast", {16, 48, 113, 17, 2}, "Fast");
  GroupBox5 = Add<TGroupBox>(TabSheet1, "GroupBox5", {240, 72, 185, 113, 6}, "Objects");
  Label12 = Add<TLabel>(GroupBox5, "Label12", {12, 20, 87, 13}, "Number of Eagles:");
  // The spin edit is bounded by its maximum of 5, which also bounds NumEagles when it is set from
  // the control.
  QmSpinEdit1 = Add<TQmSpinEdit>(GroupBox5, "QmSpinEdit1", {112, 16, 61, 21, 0});
  QmSpinEdit1->SetMaxValue(5);
  QmSpinEdit1->SetValue(2);
  CheckBox1 = Add<TCheckBox>(GroupBox5, "CheckBox1", {12, 52, 97, 17, 1}, "Show Eagles");
  CheckBox1->SetChecked(true);
  CheckBox2 = Add<TCheckBox>(GroupBox5, "CheckBox2", {12, 80, 97, 17, 2}, "Show Butterfly");
  CheckBox2->SetChecked(true);
}

void TForm2::BuildTimeOfDaySheet() {
  GroupBox11 = Add<TGroupBox>(TabSheet3, "GroupBox11", {8, 8, 185, 85, 0}, "Setting");
  RadioButton1 = Add<TRadioButton>(GroupBox11, "RadioButton1", {12, 20, 113, 17, 1}, "Off");
  RadioButton2 = Add<TRadioButton>(GroupBox11, "RadioButton2", {12, 40, 153, 17, 2}, "Demo mode (fast cycle)");
  // Demo mode starts checked, matching FlagDemoDaytime's default of true.
  RadioButton2->SetChecked(true);
  RadioButton3 = Add<TRadioButton>(GroupBox11, "RadioButton3", {12, 60, 113, 17, 3}, "Real time of day");
  GroupBox12 = Add<TGroupBox>(TabSheet3, "GroupBox12", {200, 8, 229, 177, 1}, "Surise/Sunset");
  Label18 = Add<TLabel>(GroupBox12, "Label18", {8, 16, 82, 13}, "Choose your City:");
  Label19 = Add<TLabel>(GroupBox12, "Label19", {8, 80, 102, 13}, "Apparent Sunrise:");
  Label20 = Add<TLabel>(GroupBox12, "Label20", {8, 96, 99, 13}, "Apparent Sunset:");
  // Only the two caption labels are navy and bold; the value labels beside them keep the default
  // font.
  for (TLabel* label : {Label19, Label20}) {
    label->GetFont()->SetColor(clNavy);
    label->GetFont()->SetStyle({fsBold});
  }
  LabelSunrise = Add<TLabel>(GroupBox12, "LabelSunrise", {116, 80, 61, 13});
  LabelSunset = Add<TLabel>(GroupBox12, "LabelSunset", {116, 96, 59, 13});
  ComboBox1 = Add<TComboBox>(GroupBox12, "ComboBox1", {8, 32, 209, 21, 0});
  Memo4 = AddNote(GroupBox12, "Memo4", {8, 116, 213, 57, 1}, clSilver, CityNote);
  CheckBox4 = Add<TCheckBox>(GroupBox12, "CheckBox4", {8, 60, 153, 17, 2}, "Daylight Saving Time");
  GroupBox13 = Add<TGroupBox>(TabSheet3, "GroupBox13", {8, 96, 185, 89, 2});
  Label21 = Add<TLabel>(GroupBox13, "Label21", {32, 28, 109, 13}, "running in Demo mode.");
  CheckBox3 = Add<TCheckBox>(GroupBox13, "CheckBox3", {12, 12, 165, 17, 0}, "Show simulate time, when");
  CheckBox3->SetChecked(true);
  CheckBox5 = Add<TCheckBox>(GroupBox13, "CheckBox5", {12, 60, 165, 17, 1}, "Show string Surise/Sunset");
  CheckBox5->SetChecked(true);
}

// The handlers write each control's state back into the settings fields, both when the user
// changes a control and when ShowSettings sets it.
void TForm2::BindEvents() {
  OnCreate = Handler(this, &TForm2::FormCreate);
  Button1OK->OnClick = Handler(this, &TForm2::Button1OKClick);
  Button1Default->OnClick = Handler(this, &TForm2::Button1DefaultClick);
  QmSpinEdit1->OnChange = Handler(this, &TForm2::QmSpinEdit1Change);
  CheckBox1->OnClick = Handler(this, &TForm2::CheckBox1Click);
  CheckBox2->OnClick = Handler(this, &TForm2::CheckBox2Click);
  RadioButton1->OnClick = Handler(this, &TForm2::RadioButton1Click);
  RadioButton2->OnClick = Handler(this, &TForm2::RadioButton2Click);
  RadioButton3->OnClick = Handler(this, &TForm2::RadioButton3Click);
  CheckBox3->OnClick = Handler(this, &TForm2::CheckBox3Click);
  CheckBox5->OnClick = Handler(this, &TForm2::CheckBox5Click);
  ComboBox1->OnChange = Handler(this, &TForm2::ComboBox1Change);
  CheckBox4->OnClick = Handler(this, &TForm2::CheckBox4Click);
}

// The city list has to be filled before the settings are shown, because ShowCity picks the stored
// city from that list.
void TForm2::FormCreate(TObject*) {
  ProbeDisplay();
  FillCityList();
  LoadAndShowSettings();
}

// The dialog reads all 26 values, IndexCity included; unreadable values take their first-run
// values, and AsLoaded receives the loaded copy that "OK" later compares against.
bool TForm2::LoadSettings() {
  TLoadOptions options;
  options.WithIndexCity = true;
  options.FirstRunForUnreadable = true;
  options.AsLoaded = &AsLoaded;
  return LoadWaterfallSettings(*SetReg1, *this, DesktopMode(), options);
}

// Passing AsLoaded as the unchanged set means values the user left untouched are written only
// where the file lacks them.
AnsiString TForm2::WriteSettings(registry::Damaged WhenDamaged) {
  return WriteWaterfallSettings(*SetReg1, *this, WhenDamaged, &AsLoaded);
}

void TForm2::ShowSettings() {
  ShowGeneralSettings();
  // Setting the spin edit, check boxes and radios can fire their handlers, which write back the
  // very values being shown, so the fields are unchanged.
  QmSpinEdit1->SetValue(NumEagles);  // bounded to 0..5; a changed text runs QmSpinEdit1Change
  CheckBox1->SetChecked(FlagShowEagles);
  CheckBox2->SetChecked(FlagShowButterfly);
  ShowDisplaySettings();
  ShowClockSettings();
  (FlagDaytime ? RadioButton3 : FlagDemoDaytime ? RadioButton2 : RadioButton1)->SetChecked(true);
  CheckBox3->SetChecked(FlagShowSimulateTime);
  CheckBox5->SetChecked(ShowRisSet);
  ShowCity();
}

void TForm2::Button1OKClick(TObject*) {
  // The dialog stays open when storing fails, so the user keeps the edited values.
  if (StoreSettings()) Close();
}

// The place of the city and whether its sun lines are shown are not reset.
void TForm2::Button1DefaultClick(TObject*) {
  // The defaults are taken against the current desktop mode, as on a first run, and the city
  // fields are then copied back over them.
  TWaterfallSettings defaults = FirstRunSettings(DesktopMode());
  defaults.RegLat = RegLat;
  defaults.RegLng = RegLng;
  defaults.RegOfUTC = RegOfUTC;
  defaults.ShowRisSet = ShowRisSet;
  // Only the TWaterfallSettings part is assigned, so AsLoaded, the shown sun times and the
  // controls stay as they were until ShowSettings refreshes the controls.
  static_cast<TWaterfallSettings&>(*this) = defaults;
  ShowSettings();
}

// Reads the control's integer value rather than its text.
void TForm2::QmSpinEdit1Change(TObject*) { NumEagles = QmSpinEdit1->GetAsInteger(); }

void TForm2::CheckBox1Click(TObject*) { FlagShowEagles = CheckBox1->GetChecked(); }

void TForm2::CheckBox2Click(TObject*) { FlagShowButterfly = CheckBox2->GetChecked(); }

// Reads both radios instead of using the sender, so whichever of the three was clicked, both flags
// follow the group: Off leaves both false, demo sets only FlagDemoDaytime, and real time sets only
// FlagDaytime.
void TForm2::RadioButton1Click(TObject*) {
  FlagDemoDaytime = RadioButton2->GetChecked();
  FlagDaytime = RadioButton3->GetChecked();
}

// Shares RadioButton1Click's body, since the new state comes from the radios themselves.
void TForm2::RadioButton2Click(TObject* Sender) { RadioButton1Click(Sender); }

void TForm2::RadioButton3Click(TObject* Sender) { RadioButton1Click(Sender); }

void TForm2::CheckBox3Click(TObject*) { FlagShowSimulateTime = CheckBox3->GetChecked(); }

// Sets whether the scene shows its sunrise and sunset lines.
void TForm2::CheckBox5Click(TObject*) { ShowRisSet = CheckBox5->GetChecked(); }
