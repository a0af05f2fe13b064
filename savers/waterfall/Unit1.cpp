// The scene form's construction (its components, events and embedded pictures) and its set-up:
// settings, sun times, display, the eleven layers, flyers, gamma, timer, sound and cursor.
#include "savers/waterfall/Unit1.h"

#include <ctime>

#include "platform/win32/Crt.h"
#include "platform/win32/Kernel32.h"
#include "platform/win32/Resources.h"

namespace {

// Opens the named RCDATA resource of the running executable's own module and streams it into the
// sprite's bitmap, so each name must exist among that module's resources.
void LoadBitmap(TDDsprite* Sprite, const char* Name) {
  TResourceStream stream(GetModuleHandleA(nullptr), Name, RT_RCDATA);
  Sprite->GetBitmap()->LoadFromStream(&stream);
}

// Seeds rand with the clock in whole seconds, so two calls within the same second give the same
// seed.
void SeedRandomFromClock() { srand(static_cast<unsigned>(std::time(nullptr))); }

}  // namespace

// The components are fetched by name before LoadPictures, which needs every image and sprite
// pointer in place; the events are bound last, once the form is complete.
TForm1::TForm1(TComponent* AOwner) : TSceneForm(AOwner, *this, "Rillmoor") {
  Image1ground = OnPanel<TImage>("Image1ground");
  Image1hightwater = OnPanel<TImage>("Image1hightwater");
  Image1lowwater = OnPanel<TImage>("Image1lowwater");
  Image1waterfall = OnPanel<TImage>("Image1waterfall");
  DDbmp1ground = Sprite<TDDbmp>("DDbmp1ground");
  DDani1hightwater = Sprite<TDDani>("DDani1hightwater");
  DDani1lowwater = Sprite<TDDani>("DDani1lowwater");
  DDbmp1mask1 = Sprite<TDDbmp>("DDbmp1mask1");
  DDani1Waterfall = Sprite<TDDani>("DDani1Waterfall");
  DDbmp1mask2 = Sprite<TDDbmp>("DDbmp1mask2");
  DDbmp1maskstone = Sprite<TDDbmp>("DDbmp1maskstone");
  DDbmp1mask3 = Sprite<TDDbmp>("DDbmp1mask3");
  DDbmp1mask4 = Sprite<TDDbmp>("DDbmp1mask4");
  DDani1Eagles = Sprite<TDDani>("DDani1Eagles");
  DDani1Butterflys = Sprite<TDDani>("DDani1Butterflys");
  LoadPictures();

  // Both handlers capture this, so the mouse and timer events reach this form's members.
  OnMouseMove = [this](TObject* Sender, TShiftState Shift, int X, int Y) { FormMouseMove(Sender, Shift, X, Y); };
  DDtimer1->OnTimer = [this](TObject* Sender) { DDtimer1Timer(Sender); };
}

// The components do not stop the timer or the display themselves before they go; the flyer
// records must outlive the last tick.
TForm1::~TForm1() { CloseScene(); }

// The four scene pictures go into the panel images as JPEGs and reach their sprites only later,
// through CopyPictureToSprite in SetUpScene; the masks and the two flyer sheets load straight into
// their sprites as bitmaps.
void TForm1::LoadPictures() {
  LoadJpeg(Image1ground, "GROUND");
  LoadJpeg(Image1hightwater, "HIGHWATER");
  LoadJpeg(Image1lowwater, "LOWWATER");
  LoadJpeg(Image1waterfall, "WATERFALL");
  LoadBitmap(DDbmp1mask1, "MASK1");
  LoadBitmap(DDbmp1mask2, "MASK2");
  LoadBitmap(DDbmp1maskstone, "MASKSTONE");
  LoadBitmap(DDbmp1mask3, "MASK3");
  LoadBitmap(DDbmp1mask4, "MASK4");
  LoadBitmap(DDani1Eagles, "EAGLES");
  LoadBitmap(DDani1Butterflys, "BUTTERFLYS");
}

template <class TSprite>
void TForm1::BuildLayer(TSprite* Sprite, const TLayerGeometry& Layer, bool Keyed) {
  // The table's 800 x 600 geometry is scaled to the actual screen first, then the stretch size is
  // set before the surface is created; the place is set last.
  const TLayerGeometry place = Scaled(Layer);
  Sprite->SetStretching(true);
  Sprite->SetStretchWidth(place.Width);
  Sprite->SetStretchHeight(place.Height);
  Sprite->CreateSurface();
  // Only the mask layers pass Keyed, so the ground, water and waterfall sprites are built without
  // transparency.
  if (Keyed) Sprite->SetTransparency(true);
  Sprite->SetShowX(place.X);
  Sprite->SetShowY(place.Y);
}

// Unlike BuildLayer, nothing is scaled: the frame height gives the vertical step between frames in
// the sheet, e.g. the eagles' 23-pixel frames are stretched to 18 x 9 on every screen.
void TForm1::BuildSheet(TDDani* Sheet, int FrameHeight, int Width, int Height) {
  Sheet->SetYOffsetFrame(FrameHeight);
  Sheet->SetStretching(true);
  Sheet->SetStretchWidth(Width);
  Sheet->SetStretchHeight(Height);
  Sheet->CreateSurface();
  Sheet->SetTransparency(true);
}

void TForm1::SetUpScene() {
  // The idle handler is installed before anything else, so the frame loop runs on the first idle
  // message once the scene is set up.
  Application->OnIdle = [this](TObject* Sender, bool& Done) { RenderFrame(Sender, Done); };
  MouseLatch = false;
  PageParity = false;
  AnimFrame = 0;

  // The settings must be loaded first because the sun times below use RegLat, RegLng, RegOfUTC and
  // FlagDaylightSavingTime.
  LoadSettings();

  SYSTEMTIME today;
  GetLocalTime(&today);
  // Sunrise and sunset are computed once, for today's local date at the stored place, and kept for
  // the run.
  Daylight = MakeDaylightTimes(CalcSunTime(true, RegLat, RegLng, RegOfUTC, today.wYear, today.wMonth, today.wDay),
                               CalcSunTime(false, RegLat, RegLng, RegOfUTC, today.wYear, today.wMonth, today.wDay),
                               FlagDaylightSavingTime);

  if (!OpenDisplay()) return;  // its error has ended the program

  if (ShowRisSet) {
    DDmain1->SetShowTestString2(true);
    DDmain1->SetTestString2("Sunrise at: " + FormatHour(Daylight.Sunrise));
    DDmain1->SetShowTestString3(true);
    DDmain1->SetTestString3("Sunset at: " + FormatHour(Daylight.Sunset));
  }
  SetTimerAndClock();

  SeedRandomFromClock();
  CopyPictureToSprite(Image1ground, DDbmp1ground);
  BuildLayer(DDbmp1ground, GroundLayer, false);
  CopyPictureToSprite(Image1waterfall, DDani1Waterfall);
  // Each animated strip's frame height equals its layer's height: 101 for the waterfall, 38 for
  // the high water and 187 for the low water.
  DDani1Waterfall->SetYOffsetFrame(101);
  BuildLayer(DDani1Waterfall, WaterfallLayer, false);
  // The stone mask shares the waterfall's geometry, so it lies exactly over the waterfall strip.
  BuildLayer(DDbmp1maskstone, WaterfallLayer, true);
  CopyPictureToSprite(Image1hightwater, DDani1hightwater);
  DDani1hightwater->SetYOffsetFrame(38);
  BuildLayer(DDani1hightwater, HighWaterLayer, false);
  CopyPictureToSprite(Image1lowwater, DDani1lowwater);
  DDani1lowwater->SetYOffsetFrame(187);
  BuildLayer(DDani1lowwater, LowWaterLayer, false);
  BuildLayer(DDbmp1mask1, Mask1Layer, true);
  BuildLayer(DDbmp1mask2, Mask2Layer, true);
  BuildLayer(DDbmp1mask3, Mask3Layer, true);
  BuildLayer(DDbmp1mask4, Mask4Layer, true);
  BuildSheet(DDani1Eagles, 23, 18, 9);
  // InitEagles returns the number it set up, and that number replaces the stored NumEagles.
  NumEagles = InitEagles(Eagles, NumEagles);
  BuildSheet(DDani1Butterflys, 30, 15, 15);
  FlapCounter = 0;
  ButterflyCount = InitButterflies(Butterflies);
  // The clock is seeded again after the flyers are set up.
  SeedRandomFromClock();

  // The gamma is applied before the run starts; the daylight tint follows, and only in the daytime
  // or demo modes.
  ApplyGamma();
  StartRun();
  // In demo mode the time of day starts from a fixed value, whatever the clock says.
  if (FlagDemoDaytime) TimeOfDay = 43200;
  if (FlagDaytime || FlagDemoDaytime) ApplyDaylight();
  SetVisible(false);
}
