// Colour resolution and the canvas's drawing tools (pen, brush, font): plain values that
// report each real change to whoever realises them in a device context.
#include <array>

#include "platform/user/WinUser.h"
#include "platform/vcl/Graphics.h"

namespace {

// Stores Value in Field and reports a change, only when it differs.
template <class T>
void Update(T& Field, const T& Value, auto&& changed) {
  // Equal values return here before assigning, so OnChange fires only on a real change; setting a
  // pen's colour to the one it already has notifies no one.
  if (Field == Value) return;
  Field = Value;
  changed();
}

// value * numerator / denominator, rounded half away from zero, as points and pixels convert.
int ScaleRounded(int value, int numerator, int denominator) {
  // Widens to 64 bits so value * numerator cannot overflow int before dividing.
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  // Integer division truncates toward zero, so half the denominator is moved away from zero first.
  // For example, (-11, 72, 96) gives -792, then (-792 - 48) / 96 = -8.
  return static_cast<int>(product < 0 ? (product - half) / denominator : (product + half) / denominator);
}

}  // namespace

void OutOfResources() { throw EOutOfResources("Out of system resources"); }

TColor ColorToRGB(TColor Color) {
  if (Color >= 0) return Color;
  // A set top bit makes the colour negative, and only then is the low byte taken as a
  // system-colour index: clBtnFace, 0x8000000F, asks for index 15.
  return static_cast<TColor>(GetSysColor(static_cast<int>(static_cast<unsigned>(Color) & 0xFF)));
}

void TGraphicsObject::Changed() {
  if (OnChange) OnChange(this);
}

// ---- TPen

void TPen::Assign(TPersistent* Source) {
  auto* pen = dynamic_cast<TPen*>(Source);
  if (pen == nullptr) return TGraphicsObject::Assign(Source);
  // Self-assignment returns without notifying.
  if (pen == this) return;
  FColor = pen->FColor;
  FWidth = pen->FWidth;
  FStyle = pen->FStyle;
  FMode = pen->FMode;
  // Unlike the setters, Assign reports one change even when every copied field already matched.
  Changed();
}

void TPen::SetColor(TColor Value) { Update(FColor, Value, [this] { Changed(); }); }
void TPen::SetWidth(int Value) { Update(FWidth, Value, [this] { Changed(); }); }
void TPen::SetStyle(TPenStyle Value) { Update(FStyle, Value, [this] { Changed(); }); }
void TPen::SetMode(TPenMode Value) { Update(FMode, Value, [this] { Changed(); }); }

// ---- TBrush

void TBrush::Assign(TPersistent* Source) {
  auto* brush = dynamic_cast<TBrush*>(Source);
  if (brush == nullptr) return TGraphicsObject::Assign(Source);
  if (brush == this) return;
  FColor = brush->FColor;
  FStyle = brush->FStyle;
  Changed();
}

void TBrush::SetColor(TColor Value) { Update(FColor, Value, [this] { Changed(); }); }
void TBrush::SetStyle(TBrushStyle Value) { Update(FStyle, Value, [this] { Changed(); }); }

// ---- TFont

void TFont::Assign(TPersistent* Source) {
  auto* font = dynamic_cast<TFont*>(Source);
  if (font == nullptr) return TGraphicsObject::Assign(Source);
  if (font == this) return;
  FName = font->FName;
  FHeight = font->FHeight;
  FColor = font->FColor;
  FStyle = font->FStyle;
  FPitch = font->FPitch;
  FCharset = font->FCharset;
  Changed();
}

void TFont::SetName(const AnsiString& Value) { Update(FName, Value, [this] { Changed(); }); }

// Height -11 at 96 pixels per inch gives -(-8), so 8 points.
int TFont::GetSize() const { return -ScaleRounded(FHeight, 72, PixelsPerInch); }
// 8 points gives -(768 + 36) / 72 = -11. Going through SetHeight means a size that rounds to the
// current height reports no change.
void TFont::SetSize(int Value) { SetHeight(-ScaleRounded(Value, PixelsPerInch, 72)); }

void TFont::SetHeight(int Value) { Update(FHeight, Value, [this] { Changed(); }); }
void TFont::SetColor(TColor Value) { Update(FColor, Value, [this] { Changed(); }); }
void TFont::SetStyle(TFontStyles Value) { Update(FStyle, Value, [this] { Changed(); }); }
void TFont::SetPitch(TFontPitch Value) { Update(FPitch, Value, [this] { Changed(); }); }
void TFont::SetCharset(TFontCharset Value) { Update(FCharset, Value, [this] { Changed(); }); }
