// TRegistry: which stored types and sizes each typed read accepts and which message it raises,
// opening and creating keys, and values that outlive the object that wrote them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>

#include "TempProfile.h"
#include "platform/registry/Registry.h"

namespace {

constexpr const char* kKey = "SOFTWARE\\Quillmont\\Rillmoor";

// Builds on TempProfile, whose File, FileText and SetFileText helpers these tests use to inspect
// and replace the registry file directly.
class RegistryTest : public TempProfile {
 protected:
  // A registry object with the settings key open, created when needed.
  void OpenSettings(TRegistry& reg) { ASSERT_TRUE(reg.OpenKey(kKey, true)); }

  // Stores any type and bytes under "v" through the raw API on the open handle, so the reads can
  // meet data the typed writes never produce; a failed ASSERT here ends only this helper, not the
  // test.
  static void PutRaw(TRegistry& reg, DWORD type, std::vector<BYTE> data) {
    ASSERT_EQ(RegSetValueExA(reg.GetCurrentKey(), "v", 0, type, data.data(),
                             static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
  }
};

// A read's value as text, or the message it raised.
template <typename Read>
std::string Outcome(Read read) {
  // boolalpha prints bools as true or false and integers in decimal; any ERegistryException
  // becomes its Message, so a case table can hold both values and errors as plain strings.
  try {
    std::ostringstream out;
    out << std::boolalpha << read();
    return out.str();
  } catch (const ERegistryException& e) {
    return e.Message;
  }
}

// These are the bytes WriteFloat stores for 2.5, as the "lat" row below checks, and ReadFloat
// reads them back as "2.5".
const std::vector<BYTE> kDouble2_5 = {0, 0, 0, 0, 0, 0, 0x04, 0x40};

TEST_F(RegistryTest, EachReadAcceptsItsOwnTypeOnly) {
  const std::string failed = "Failed to get data for 'v'";
  const std::string invalid = "Invalid data type for 'v'";
  struct Case {
    const char* what;
    std::function<void(TRegistry&)> store;
    std::string asInteger, asBool, asString, asFloat;
  };
  // ReadBool reads any dword, nonzero as true (7 and -1 included). ReadString stops at the first
  // zero, returns expandable text unexpanded, and gives "" for a missing value where every other
  // read raises. ReadFloat takes 8 binary bytes; a 4-byte value raises invalid and a 12-byte one
  // raises failed.
  const Case cases[] = {
      {"dword 10", [](TRegistry& r) { r.WriteInteger("v", 10); }, "10", "true", invalid, invalid},
      {"dword 7", [](TRegistry& r) { r.WriteInteger("v", 7); }, "7", "true", invalid, invalid},
      {"dword 0", [](TRegistry& r) { r.WriteBool("v", false); }, "0", "false", invalid, invalid},
      {"dword -1", [](TRegistry& r) { r.WriteInteger("v", -1); }, "-1", "true", invalid, invalid},
      {"text", [](TRegistry& r) { r.WriteString("v", "text"); }, invalid, invalid, "text", invalid},
      {"long text", [](TRegistry& r) { r.WriteString("v", std::string(40, 'x')); }, invalid,
       invalid, std::string(40, 'x'), invalid},
      {"expandable text", [](TRegistry& r) { PutRaw(r, REG_EXPAND_SZ, {'%', 'H', '%', 0}); },
       invalid, invalid, "%H%", invalid},
      {"text with a zero inside", [](TRegistry& r) { PutRaw(r, REG_SZ, {'a', 0, 'b', 0}); },
       invalid, invalid, "a", invalid},
      {"binary 8 bytes", [](TRegistry& r) { PutRaw(r, REG_BINARY, kDouble2_5); }, invalid,
       invalid, invalid, "2.5"},
      {"binary 4 bytes", [](TRegistry& r) { PutRaw(r, REG_BINARY, {0, 0, 0x20, 0x40}); },
       invalid, invalid, invalid, invalid},
      {"binary 12 bytes", [](TRegistry& r) { PutRaw(r, REG_BINARY, std::vector<BYTE>(12)); },
       invalid, invalid, invalid, failed},
      {"missing", [](TRegistry&) {}, failed, failed, "", failed},
  };
  // Each case uses a new object on the same key and deletes "v" first, so no earlier case's value
  // remains; the delete's result is ignored because "v" may be absent.
  for (const auto& c : cases) {
    TRegistry reg;
    OpenSettings(reg);
    reg.DeleteValue("v");
    c.store(reg);
    EXPECT_EQ(Outcome([&] { return reg.ReadInteger("v"); }), c.asInteger) << c.what;
    EXPECT_EQ(Outcome([&] { return reg.ReadBool("v"); }), c.asBool) << c.what;
    EXPECT_EQ(Outcome([&] { return reg.ReadString("v"); }), c.asString) << c.what;
    EXPECT_EQ(Outcome([&] { return reg.ReadFloat("v"); }), c.asFloat) << c.what;
  }
}

TEST_F(RegistryTest, WritesStoreTheDocumentedBytes) {
  TRegistry reg;
  OpenSettings(reg);
  reg.WriteBool("flag", true);
  reg.WriteFloat("lat", 2.5);
  reg.WriteString("name", "abc");
  reg.WriteInteger("n", 0x01020304);

  struct Expect {
    const char* name;
    TRegDataType type;
    std::vector<BYTE> bytes;
  };
  // A bool is stored as a 4-byte dword, a float as 8 binary bytes, and a string with its zero (so
  // "abc" is 4 bytes). An integer is stored low byte first: 0x01020304 gives 4, 3, 2, 1.
  const Expect expected[] = {
      {"flag", rdInteger, {1, 0, 0, 0}},
      {"lat", rdBinary, kDouble2_5},
      {"name", rdString, {'a', 'b', 'c', 0}},
      {"n", rdInteger, {4, 3, 2, 1}},
  };
  for (const auto& e : expected) {
    EXPECT_EQ(reg.GetDataType(e.name), e.type) << e.name;
    ASSERT_EQ(reg.GetDataSize(e.name), static_cast<int>(e.bytes.size())) << e.name;
    std::vector<BYTE> bytes(e.bytes.size());
    DWORD size = static_cast<DWORD>(bytes.size());
    // Reads the bytes through the raw API so the check does not depend on TRegistry's own reads.
    ASSERT_EQ(RegQueryValueExA(reg.GetCurrentKey(), e.name, nullptr, nullptr, bytes.data(), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(bytes, e.bytes) << e.name;
  }
  // An absent value reports rdUnknown and a size of -1 rather than raising.
  EXPECT_EQ(reg.GetDataType("none"), rdUnknown);
  EXPECT_EQ(reg.GetDataSize("none"), -1);
}

TEST_F(RegistryTest, BinaryData) {
  TRegistry reg;
  OpenSettings(reg);
  const BYTE data[5] = {1, 2, 3, 4, 5};
  reg.WriteBinaryData("b", data, 5);
  // The buffer is zeroed and larger than the 5 stored bytes; ReadBinaryData returns the stored
  // count, not the buffer size.
  BYTE back[8] = {};
  EXPECT_EQ(reg.ReadBinaryData("b", back, sizeof back), 5);
  EXPECT_EQ(std::memcmp(back, data, 5), 0);
  // A buffer smaller than the stored 5 bytes raises instead of truncating.
  EXPECT_EQ(Outcome([&] { return reg.ReadBinaryData("b", back, 4); }),
            "Failed to get data for 'b'");
  reg.WriteInteger("i", 1);
  EXPECT_EQ(Outcome([&] { return reg.ReadBinaryData("i", back, 8); }),
            "Invalid data type for 'i'");
  EXPECT_EQ(Outcome([&] { return reg.ReadBinaryData("none", back, 8); }),
            "Failed to get data for 'none'");
  EXPECT_THROW(reg.WriteBinaryData("b", data, -1), ERegistryException);
}

TEST_F(RegistryTest, OpenWithoutCreationFailsOnAFreshProfile) {
  TRegistry reg;
  // The root defaults to HKEY_CURRENT_USER, and a failed open leaves no current key and an empty
  // path.
  EXPECT_EQ(reg.GetRootKey(), HKEY_CURRENT_USER);
  EXPECT_FALSE(reg.OpenKey(kKey, false));
  EXPECT_FALSE(reg.KeyExists(kKey));
  EXPECT_EQ(reg.GetCurrentKey(), nullptr);
  EXPECT_EQ(reg.GetCurrentPath(), "");
  EXPECT_FALSE(std::filesystem::exists(File()));  // looking creates nothing
}

TEST_F(RegistryTest, CreationMakesTheParents) {
  TRegistry reg;
  // Opening with creation makes the missing parents. The current path carries no leading
  // backslash, while a leading backslash in KeyExists starts from the root.
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  EXPECT_EQ(reg.GetCurrentPath(), kKey);
  EXPECT_TRUE(reg.KeyExists("\\SOFTWARE"));
  EXPECT_TRUE(reg.KeyExists("\\SOFTWARE\\Quillmont"));
  EXPECT_FALSE(reg.KeyExists("\\SOFTWARE\\Quillmont\\Sorrelin"));
}

TEST_F(RegistryTest, KeysOpenRelativeToTheOpenKeyOrFromTheRoot) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("SOFTWARE", true));
  // A path without a leading backslash is taken relative to the open key, so "Quillmont" lands
  // below SOFTWARE; a leading backslash starts at the root, where no Quillmont exists.
  ASSERT_TRUE(reg.OpenKey("Quillmont", true));
  EXPECT_EQ(reg.GetCurrentPath(), "SOFTWARE\\Quillmont");
  EXPECT_FALSE(reg.OpenKey("\\Quillmont", false));
  EXPECT_EQ(reg.GetCurrentPath(), "SOFTWARE\\Quillmont");  // a failed open keeps the key
  ASSERT_TRUE(reg.OpenKey("\\SOFTWARE", false));
  EXPECT_EQ(reg.GetCurrentPath(), "SOFTWARE");
  reg.CloseKey();
  EXPECT_EQ(reg.GetCurrentKey(), nullptr);
  EXPECT_EQ(reg.GetCurrentPath(), "");
}

TEST_F(RegistryTest, PathsAndNamesIgnoreCase) {
  {
    // This object goes out of scope before the lookups below, which spell the path and the name in
    // other cases.
    TRegistry reg;
    OpenSettings(reg);
    reg.WriteInteger("ResHor", 1024);
  }
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("software\\QUILLMONT\\rillmoor", false));
  EXPECT_EQ(reg.ReadInteger("RESHOR"), 1024);
  EXPECT_TRUE(reg.ValueExists("reshor"));
  // The file keeps the name as it was written, whatever case the lookups used.
  EXPECT_NE(FileText().find("\"ResHor\""), std::string::npos);
}

TEST_F(RegistryTest, ValuesPersistInTheFile) {
  {
    TRegistry reg;
    OpenSettings(reg);
    reg.WriteInteger("Gamma", 200);
    reg.WriteString("City", "AACHEN GE");
  }
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, false));
    EXPECT_EQ(reg.ReadInteger("Gamma"), 200);
    EXPECT_EQ(reg.ReadString("City"), "AACHEN GE");
  }
  // Another program's change to the file is what the next read sees.
  SetFileText("QUILLMONT REGISTRY 1\n[SOFTWARE\\Quillmont\\Rillmoor]\n\"Gamma\"=dword:00000080\n");
  // The text set above holds Gamma as dword 00000080, so a new object reads 128, and City, which
  // that text lacks, is gone.
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, false));
  EXPECT_EQ(reg.ReadInteger("Gamma"), 128);
  EXPECT_FALSE(reg.ValueExists("City"));
}

TEST_F(RegistryTest, RefusedWritesRaise) {
  TRegistry none;
  EXPECT_EQ(Outcome([&] { none.WriteInteger("v", 1); return 0; }), "Failed to set data for 'v'");

  { TRegistry create; OpenSettings(create); }
  // Opened with KEY_READ, this object can open the key made in the block above, but its writes
  // raise and store nothing.
  TRegistry readOnly(KEY_READ);
  ASSERT_TRUE(readOnly.OpenKey(kKey, false));
  EXPECT_EQ(Outcome([&] { readOnly.WriteString("v", "x"); return 0; }),
            "Failed to set data for 'v'");
  EXPECT_FALSE(readOnly.ValueExists("v"));
}

// Values written together are stored as their typed writes store them, with the key made for
// them, in one go; a set the registry refuses raises with its first value's name and stores
// nothing of it.
TEST_F(RegistryTest, ValuesWrittenTogetherAreStoredAsTheTypedWritesStoreThem) {
  // Records the file as four typed writes leave it, then deletes the keys leaf first, because
  // DeleteKey refuses a key that still has sub-keys; WriteValues then starts from a file without
  // them.
  TRegistry single;
  OpenSettings(single);
  single.WriteInteger("Int", -2);
  single.WriteBool("Flag", true);
  single.WriteFloat("Level", 2.5);
  single.WriteString("City", "Oslo");
  const std::string singly = FileText();
  single.DeleteKey("\\SOFTWARE\\Quillmont\\Rillmoor");
  single.CloseKey();
  single.DeleteKey("\\SOFTWARE\\Quillmont");
  single.DeleteKey("\\SOFTWARE");

  TRegValues values;
  values.AddInteger("Int", -2);
  values.AddBool("Flag", true);
  values.AddFloat("Level", 2.5);
  values.AddString("City", "Oslo");
  TRegistry reg;
  // One call creates the key and its parents and must give exactly the same file text as the four
  // writes.
  reg.WriteValues(kKey, values);
  EXPECT_EQ(FileText(), singly);
  EXPECT_EQ(reg.GetCurrentKey(), nullptr);  // the open key stays as it was

  TRegistry readOnly(KEY_READ);
  // A read-only object refuses the set, and the message names the first value added, Int.
  EXPECT_EQ(Outcome([&] { readOnly.WriteValues(kKey, values); return 0; }), "Failed to set data for 'Int'");
  TRegValues other;
  other.AddInteger("Other", 1);
  // An empty path addresses the root, which holds no values, so this set is refused too and the
  // file stays as recorded.
  EXPECT_EQ(Outcome([&] { reg.WriteValues("", other); return 0; }), "Failed to set data for 'Other'");  // the root
  EXPECT_EQ(FileText(), singly);
}

// A value added IfUnreadable is written only where the file holds none that its typed read
// reads (a value on a damaged line is lost to a repair); one added Always is written whatever
// the file holds. Both in the same replace.
TEST_F(RegistryTest, AValueWrittenIfUnreadableKeepsAReadableOne) {
  struct Case {
    const char* what;
    const char* stored;  // the value line in the file, "" for none
    std::function<void(TRegValues&, TRegValues::TWhen)> add;
    bool keeps;  // whether IfUnreadable leaves the stored line as it is
  };
  const auto integer = [](TRegValues& v, TRegValues::TWhen when) { v.AddInteger("v", 7, when); };
  const auto flag = [](TRegValues& v, TRegValues::TWhen when) { v.AddBool("v", true, when); };
  const auto real = [](TRegValues& v, TRegValues::TWhen when) { v.AddFloat("v", 2.5, when); };
  const auto text = [](TRegValues& v, TRegValues::TWhen when) { v.AddString("v", "new", when); };
  // The stored name matches case-insensitively ("V" for "v"), and a flag kept as dword 0 still
  // reads. Text for an integer, an integer for text or float, a 4-byte float, and a line of 7
  // digits do not read, so IfUnreadable writes over them.
  const Case cases[] = {
      {"an integer", "\"V\"=dword:00000003", integer, true},
      {"a flag", "\"v\"=dword:00000000", flag, true},
      {"a float", "\"v\"=hex:00,00,00,00,00,00,f0,3f", real, true},
      {"a text", "\"v\"=\"old\"", text, true},
      {"an expandable text", "\"v\"=expand:\"old\"", text, true},
      {"none", "", integer, false},
      {"a text for an integer", "\"v\"=\"3\"", integer, false},
      {"an integer for a text", "\"v\"=dword:00000003", text, false},
      {"a float of 4 bytes", "\"v\"=hex:00,00,80,3f", real, false},
      {"an integer for a float", "\"v\"=dword:00000003", real, false},
      {"a damaged line", "\"v\"=dword:0000003", integer, false},
  };
  const std::string key = "[SOFTWARE\\Quillmont\\Rillmoor]\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case runs in both modes; in Always mode the stored line must be replaced in every case.
    for (const TRegValues::TWhen when : {TRegValues::Always, TRegValues::IfUnreadable}) {
      // The file also holds other=1, so every run checks that an Always value in the same set is
      // written as other=2.
      const std::string before = std::string("QUILLMONT REGISTRY 1\n\n") + key + "\"other\"=dword:00000001\n" +
                                 (*c.stored ? std::string(c.stored) + "\n" : "");
      SetFileText(before);
      TRegValues values;
      values.AddInteger("other", 2);
      c.add(values, when);
      testing::internal::CaptureStderr();  // a damaged file is named there
      // KeepAside lets the set go ahead over a damaged file, as the damaged-line case needs.
      TRegistry().WriteValues(kKey, values, registry::Damaged::KeepAside);
      testing::internal::GetCapturedStderr();
      const std::string after = FileText();
      EXPECT_NE(after.find("\"other\"=dword:00000002"), std::string::npos) << after;
      // Kept means the stored line is still in the file word for word; with no stored line it is
      // never kept.
      const bool kept = *c.stored && after.find(c.stored) != std::string::npos;
      EXPECT_EQ(kept, when == TRegValues::IfUnreadable && c.keeps) << after;
      if (!kept) {  // then the value added is what the file holds
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kKey, false));
        TRegValues added;
        // A fresh set added Always yields the expected type and bytes, so the comparison uses the
        // same encoding as the write.
        c.add(added, TRegValues::Always);
        const registry::Value& wanted = added.Values()[0].value;
        DWORD type = 0;
        // 64 bytes is room for any value in the table; the size returned then trims the buffer.
        std::vector<BYTE> data(64);
        DWORD size = static_cast<DWORD>(data.size());
        ASSERT_EQ(RegQueryValueExA(reg.GetCurrentKey(), "v", nullptr, &type, data.data(), &size), ERROR_SUCCESS);
        data.resize(size);
        EXPECT_EQ(type, wanted.type);
        EXPECT_EQ(data, wanted.data);
      }
    }
  }
}

TEST_F(RegistryTest, DeletingValuesAndKeys) {
  TRegistry reg;
  OpenSettings(reg);
  reg.WriteInteger("v", 1);
  EXPECT_TRUE(reg.ValueExists("v"));
  EXPECT_TRUE(reg.DeleteValue("v"));
  EXPECT_FALSE(reg.ValueExists("v"));
  EXPECT_FALSE(reg.DeleteValue("v"));
  reg.CloseKey();
  EXPECT_FALSE(reg.DeleteKey("\\SOFTWARE\\Quillmont"));  // has a sub-key
  // Deleted by its path while no key is open; its parent remains.
  EXPECT_TRUE(reg.DeleteKey(kKey));
  EXPECT_FALSE(reg.KeyExists(kKey));
  EXPECT_TRUE(reg.KeyExists("SOFTWARE\\Quillmont"));
}

TEST_F(RegistryTest, DestructorAndRootChangeCloseTheKey) {
  HKEY handle = nullptr;
  {
    TRegistry reg;
    OpenSettings(reg);
    handle = reg.GetCurrentKey();
  }
  // The destructor closed the handle, so closing it again is refused.
  EXPECT_EQ(RegCloseKey(handle), ERROR_INVALID_HANDLE);

  TRegistry reg;
  OpenSettings(reg);
  // Changing the root closes the open key, and under HKEY_LOCAL_MACHINE even creation fails.
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  EXPECT_EQ(reg.GetCurrentKey(), nullptr);
  EXPECT_FALSE(reg.OpenKey("SOFTWARE", true));  // only the user's own root can be written
}

TEST_F(RegistryTest, DamagedFileFailsToOpenAndIsKeptByteForByte) {
  const std::string damaged = "QUILLMONT REGISTRY 1\n[SOFTWARE\\Quillmont\\Rillmoor\n";
  SetFileText(damaged);
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKey(kKey, false));
  EXPECT_FALSE(reg.OpenKey(kKey, true));
  // Neither open rewrote or repaired the file.
  EXPECT_EQ(FileText(), damaged);
}

}  // namespace
