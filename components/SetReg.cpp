// The settings store: one registry access object per call, the key path from the company and
// product names, and the typed value operations of the registry class.
#include "components/SetReg.h"

// The owner is passed to TComponent unchanged; the company and product names start empty and must
// be set before the first read or write.
TSetReg::TSetReg(TComponent* AOwner) : TComponent(AOwner) {}

// The path is built on every call, so a name changed between calls moves all later reads and
// writes. With company "A" and product "B" the key is SOFTWARE\A\B under HKEY_CURRENT_USER.
AnsiString TSetReg::KeyPath() const { return "SOFTWARE\\" + CompanyName + "\\" + ProductName; }

template <class TOperation>
bool TSetReg::WithKey(bool CanCreate, TOperation Operation) {
  // A fresh registry object per call, so no key stays open from one call to the next.
  TRegistry registry(KEY_ALL_ACCESS);
  registry.SetRootKey(HKEY_CURRENT_USER);
  // When the key cannot be opened, Operation never runs, so a Read's out-parameter keeps whatever
  // the caller put there.
  if (!registry.OpenKey(KeyPath(), CanCreate)) return false;
  Operation(registry);
  registry.CloseKey();
  return true;
}

bool TSetReg::Write(const AnsiString& Name, int Value) {
  return WithKey(true, [&](TRegistry& registry) { registry.WriteInteger(Name, Value); });
}

bool TSetReg::Write(const AnsiString& Name, bool Value) {
  return WithKey(true, [&](TRegistry& registry) { registry.WriteBool(Name, Value); });
}

bool TSetReg::Write(const AnsiString& Name, const AnsiString& Value) {
  return WithKey(true, [&](TRegistry& registry) { registry.WriteString(Name, Value); });
}

bool TSetReg::Write(const AnsiString& Name, float Value) {
  return WithKey(true, [&](TRegistry& registry) { registry.WriteFloat(Name, Value); });
}

bool TSetReg::Read(const AnsiString& Name, int* Value) {
  // CanCreate is false, so reading from a key that does not exist returns false and creates
  // nothing.
  return WithKey(false, [&](TRegistry& registry) { *Value = registry.ReadInteger(Name); });
}

bool TSetReg::Read(const AnsiString& Name, bool* Value) {
  return WithKey(false, [&](TRegistry& registry) { *Value = registry.ReadBool(Name); });
}

bool TSetReg::Read(const AnsiString& Name, AnsiString* Value) {
  return WithKey(false, [&](TRegistry& registry) { *Value = registry.ReadString(Name); });
}

bool TSetReg::Read(const AnsiString& Name, float* Value) {
  // The registry's float reader's result is narrowed to float.
  return WithKey(false, [&](TRegistry& registry) { *Value = static_cast<float>(registry.ReadFloat(Name)); });
}

// WithKey is bypassed here because WriteValues opens the path itself and returns the line about
// the disk.
AnsiString TSetReg::Write(const TValues& Values, registry::Damaged WhenDamaged) {
  TRegistry registry(KEY_ALL_ACCESS);
  registry.SetRootKey(HKEY_CURRENT_USER);
  return registry.WriteValues(KeyPath(), Values.FValues, WhenDamaged);
}

void SetReg::Register() { RegisterComponents("roVivavaV", {ComponentClassOf<TSetReg>()}); }
