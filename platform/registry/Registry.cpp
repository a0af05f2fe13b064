// TRegistry over the registry functions: key opening relative to the open key or the root,
// and the type and size rules of each typed read.
#include "platform/registry/Registry.h"

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

namespace {

// Formats the message with the value's name and passes the cause on to the exception's Cause;
// being noreturn, each check below can use it as its whole failing branch.
[[noreturn]] void Raise(const char* message, const AnsiString& name, std::string cause = {}) {
  throw ERegistryException(Format(message, name.c_str()), std::move(cause));
}

constexpr const char* kGetFailed = "Failed to get data for '%s'";
constexpr const char* kBadType = "Invalid data type for '%s'";
constexpr const char* kSetFailed = "Failed to set data for '%s'";

// Each distinct line once per run: a run's key writes come one after another.
void SayOnce(const std::string& text) {
  // The set keeps every line already printed, and insert reports true only for a new one, so the
  // same cause from a run of writes reaches standard error once; the mutex guards both statics
  // across threads.
  static std::mutex mutex;
  static std::set<std::string> said;
  std::lock_guard lock(mutex);
  if (said.insert(text).second) std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, text.c_str());
}

// An empty side yields the other unchanged, so no stray backslash appears: "" and "A" give "A",
// while "Soft" and "A\B" give "Soft\A\B".
AnsiString JoinPath(const AnsiString& base, const AnsiString& sub) {
  if (base.empty()) return sub;
  if (sub.empty()) return base;
  return base + '\\' + sub;
}

// Takes the bytes from last to first, shifting each in below the ones before, so {01, 02, 03, 04}
// gives 0x04030201; callers pass 4 or 8 bytes, which fit the 64 bits.
std::uint64_t LittleEndian(const std::vector<BYTE>& bytes) {
  std::uint64_t v = 0;
  for (std::size_t i = bytes.size(); i-- > 0;) v = v << 8 | bytes[i];
  return v;
}

// Writes the lowest byte first and drops whatever lies above N bytes: N = 4 and 0x04030201 give
// {01, 02, 03, 04}, the inverse of LittleEndian.
template <std::size_t N>
std::vector<BYTE> LittleEndianBytes(std::uint64_t v) {
  std::vector<BYTE> bytes(N);
  for (auto& b : bytes) {
    b = static_cast<BYTE>(v);
    v >>= 8;
  }
  return bytes;
}

// Each type in the form the registry class stores it.
registry::Value IntegerValue(const AnsiString& name, int value) {
  // The cast to 32 unsigned bits keeps the int's bit pattern, so -1 is stored as FF FF FF FF and
  // ReadInteger turns it back into -1.
  return {name, REG_DWORD, LittleEndianBytes<4>(static_cast<std::uint32_t>(value))};
}

registry::Value FloatValue(const AnsiString& name, double value) {
  // bit_cast keeps the double's exact bits, and ReadFloat undoes it; 8 bytes of REG_BINARY is the
  // only form ReadFloat accepts.
  return {name, REG_BINARY, LittleEndianBytes<8>(std::bit_cast<std::uint64_t>(value))};
}

registry::Value StringValue(const AnsiString& name, const AnsiString& value) {
  // The terminating zero is part of the stored text.
  const auto* text = reinterpret_cast<const BYTE*>(value.c_str());
  return {name, REG_SZ, std::vector<BYTE>(text, text + value.size() + 1)};
}

}  // namespace

TRegistry::TRegistry(DWORD access) : access_(access) {}

TRegistry::~TRegistry() { CloseKey(); }

// Setting the same root keeps the open key; a different root closes it first, since the open key
// was opened below the old root.
void TRegistry::SetRootKey(HKEY value) {
  if (value == rootKey_) return;
  CloseKey();
  rootKey_ = value;
}

HKEY TRegistry::BaseKey(const AnsiString& key) const {
  const bool relative = !key.starts_with('\\');
  return relative && currentKey_ != nullptr ? currentKey_ : rootKey_;
}

AnsiString TRegistry::SubKey(const AnsiString& key) {
  // Strips exactly one leading backslash, so "\Soft\A" reaches the registry functions as "Soft\A".
  return key.starts_with('\\') ? key.substr(1) : key;
}

bool TRegistry::OpenKey(const AnsiString& key, bool canCreate) {
  const HKEY base = BaseKey(key);
  const AnsiString sub = SubKey(key);
  HKEY opened = nullptr;
  const LONG rc = canCreate ? RegCreateKeyExA(base, sub.c_str(), 0, nullptr,
                                              REG_OPTION_NON_VOLATILE, access_, nullptr,
                                              &opened, nullptr)
                            : RegOpenKeyExA(base, sub.c_str(), 0, access_, &opened);
  if (rc != ERROR_SUCCESS) return false;
  // This is computed before CloseKey clears currentPath_: a name taken from the open key extends
  // its path ("Soft" and "A" give "Soft\A"), while a name taken from the root replaces it.
  const AnsiString path = base == currentKey_ ? JoinPath(currentPath_, sub) : sub;
  CloseKey();
  currentKey_ = opened;
  currentPath_ = path;
  return true;
}

void TRegistry::CloseKey() {
  if (currentKey_ == nullptr) return;
  RegCloseKey(currentKey_);
  currentKey_ = nullptr;
  currentPath_.clear();
}

bool TRegistry::KeyExists(const AnsiString& key) {
  HKEY opened = nullptr;
  // Any failure to open counts as absent; the handle is closed at once because only the open's
  // success matters.
  if (RegOpenKeyExA(BaseKey(key), SubKey(key).c_str(), 0, access_, &opened) != ERROR_SUCCESS)
    return false;
  RegCloseKey(opened);
  return true;
}

bool TRegistry::DeleteKey(const AnsiString& key) {
  return RegDeleteKeyA(BaseKey(key), SubKey(key).c_str()) == ERROR_SUCCESS;
}

bool TRegistry::ValueExists(const AnsiString& name) {
  return RegQueryValueExA(currentKey_, name.c_str(), nullptr, nullptr, nullptr, nullptr) ==
         ERROR_SUCCESS;
}

bool TRegistry::DeleteValue(const AnsiString& name) {
  return RegDeleteValueA(currentKey_, name.c_str()) == ERROR_SUCCESS;
}

TRegDataType TRegistry::GetDataType(const AnsiString& name) {
  DWORD type = 0;
  if (RegQueryValueExA(currentKey_, name.c_str(), nullptr, &type, nullptr, nullptr) !=
      ERROR_SUCCESS)
    return rdUnknown;
  switch (type) {
    case REG_SZ: return rdString;
    case REG_EXPAND_SZ: return rdExpandString;
    case REG_DWORD: return rdInteger;
    case REG_BINARY: return rdBinary;
    default: return rdUnknown;
  }
}

int TRegistry::GetDataSize(const AnsiString& name) {
  DWORD size = 0;
  if (RegQueryValueExA(currentKey_, name.c_str(), nullptr, nullptr, nullptr, &size) !=
      ERROR_SUCCESS)
    return -1;
  // The size counts every stored byte, a text's terminating zero included, so "ab" written by
  // WriteString reports 3.
  return static_cast<int>(size);
}

std::optional<TRegistry::Data> TRegistry::Query(const AnsiString& name) {
  Data data;
  DWORD size = 0;
  // The first call, made without a buffer, learns the type and the size to allocate.
  LONG rc = RegQueryValueExA(currentKey_, name.c_str(), nullptr, &data.type, nullptr, &size);
  // Another process may enlarge the value between the two calls; then ask again.
  for (int attempt = 0; rc == ERROR_SUCCESS && attempt < 3; ++attempt) {
    data.bytes.resize(size);
    rc = RegQueryValueExA(currentKey_, name.c_str(), nullptr, &data.type, data.bytes.data(),
                          &size);
    if (rc == ERROR_SUCCESS) {
      // Shrinks to the size actually copied, which can be smaller when the value shrank meanwhile.
      data.bytes.resize(size);
      return data;
    }
    // A buffer that was too small comes back with the needed size in `size`, so the next pass
    // resizes to it; after three such passes, or on any other error, the read fails.
    if (rc == ERROR_MORE_DATA) rc = ERROR_SUCCESS;
  }
  return std::nullopt;
}

// The bytes of a value of one type and size, as the reads of numbers need them: a value too
// large for the reader's buffer fails to read, a shorter one is of the wrong type.
std::vector<BYTE> TRegistry::ReadSized(const AnsiString& name, DWORD type, std::size_t size) {
  auto data = Query(name);
  if (!data) Raise(kGetFailed, name);
  if (data->type != type) Raise(kBadType, name);
  // The order of checks decides the message: for ReadInteger (4 bytes of REG_DWORD), an 8-byte
  // REG_DWORD raises "Failed to get data", a 2-byte one raises "Invalid data type", and a
  // REG_BINARY of any size raises "Invalid data type".
  if (data->bytes.size() > size) Raise(kGetFailed, name);
  if (data->bytes.size() != size) Raise(kBadType, name);
  return std::move(data->bytes);
}

int TRegistry::ReadInteger(const AnsiString& name) {
  // The 64-bit result of four bytes fits in 32 unsigned bits; converting those to int restores the
  // sign IntegerValue stored, so FF FF FF FF reads as -1.
  return static_cast<int>(static_cast<std::uint32_t>(LittleEndian(ReadSized(name, REG_DWORD, 4))));
}

bool TRegistry::ReadBool(const AnsiString& name) { return ReadInteger(name) != 0; }

double TRegistry::ReadFloat(const AnsiString& name) {
  return std::bit_cast<double>(LittleEndian(ReadSized(name, REG_BINARY, 8)));
}

AnsiString TRegistry::ReadString(const AnsiString& name) {
  const auto data = Query(name);
  if (!data) return AnsiString();
  if (data->type != REG_SZ && data->type != REG_EXPAND_SZ) Raise(kBadType, name);
  const auto* text = reinterpret_cast<const char*>(data->bytes.data());
  // strnlen stops at the first zero but never beyond the stored bytes, so a text stored without
  // its terminator still ends at its size.
  return AnsiString(text, ::strnlen(text, data->bytes.size()));
}

int TRegistry::ReadBinaryData(const AnsiString& name, void* buffer, int bufSize) {
  const auto data = Query(name);
  if (!data) Raise(kGetFailed, name);
  if (data->type != REG_BINARY) Raise(kBadType, name);
  // A negative bufSize fails here rather than turning into a huge unsigned size.
  if (bufSize < 0 || data->bytes.size() > static_cast<std::size_t>(bufSize))
    Raise(kGetFailed, name);
  // Skipping the copy for an empty value lets a null buffer with bufSize 0 succeed and return 0.
  if (!data->bytes.empty()) std::memcpy(buffer, data->bytes.data(), data->bytes.size());
  return static_cast<int>(data->bytes.size());
}

void TRegistry::Put(const registry::Value& value) {
  std::string cause;
  if (registry::SetValue(currentKey_, value, &cause) != ERROR_SUCCESS) Raise(kSetFailed, value.name, std::move(cause));
  // Success with a nonempty cause means the value is in the file but the disk was not confirmed;
  // that is reported on standard error instead of raising.
  if (!cause.empty()) SayOnce(cause);
}

void TRegistry::WriteInteger(const AnsiString& name, int value) { Put(IntegerValue(name, value)); }

void TRegistry::WriteBool(const AnsiString& name, bool value) { WriteInteger(name, value ? 1 : 0); }

void TRegistry::WriteFloat(const AnsiString& name, double value) { Put(FloatValue(name, value)); }

void TRegistry::WriteString(const AnsiString& name, const AnsiString& value) { Put(StringValue(name, value)); }

void TRegistry::WriteBinaryData(const AnsiString& name, const void* buffer, int bufSize) {
  // A null buffer is accepted only with size 0, which stores an empty REG_BINARY value.
  if (bufSize < 0 || (buffer == nullptr && bufSize != 0)) Raise(kSetFailed, name);
  const auto* bytes = static_cast<const BYTE*>(buffer);
  Put({name, REG_BINARY, std::vector<BYTE>(bytes, bytes + bufSize)});
}

std::string TRegistry::WriteValues(const AnsiString& key, const TRegValues& values, registry::Damaged whenDamaged) {
  const auto& all = values.Values();
  std::string cause;
  // The key is resolved through BaseKey and SubKey as OpenKey resolves it, but no handle is
  // opened, so currentKey_ and currentPath_ are untouched.
  if (registry::SetValues(BaseKey(key), SubKey(key).c_str(), access_, all, whenDamaged, &cause) != ERROR_SUCCESS)
    Raise(kSetFailed, all.empty() ? AnsiString() : AnsiString(all.front().value.name), std::move(cause));
  return cause;
}

void TRegValues::Add(registry::Value value, TWhen When) { values_.push_back({std::move(value), When == IfUnreadable}); }

void TRegValues::AddInteger(const AnsiString& name, int value, TWhen When) { Add(IntegerValue(name, value), When); }

void TRegValues::AddBool(const AnsiString& name, bool value, TWhen When) { AddInteger(name, value ? 1 : 0, When); }

void TRegValues::AddFloat(const AnsiString& name, double value, TWhen When) { Add(FloatValue(name, value), When); }

void TRegValues::AddString(const AnsiString& name, const AnsiString& value, TWhen When) {
  Add(StringValue(name, value), When);
}
