// The settings store on a fresh user profile: first-run behaviour, how each type is stored and
// read back, alone and in a set written together, and the registry class's errors for missing
// and mistyped values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "components/SetReg.h"
#include "platform/registry/Registry.h"
#include "tests/components/PaletteCheck.h"

namespace {

// The key that every default-key check reads: the company and then the product under SOFTWARE,
// which are the names SetUp gives the store.
constexpr const char* kKey = "SOFTWARE\\Quillmont\\Rillmoor";

// Holds a raw registry value for byte-exact comparisons. The defaulted equality compares both the
// type and every byte.
struct Stored {
  DWORD Type = 0;
  std::vector<BYTE> Data;
  bool operator==(const Stored&) const = default;
};

class SetRegTest : public ::testing::Test {
 protected:
  // Each test gets a new empty folder as XDG_CONFIG_HOME, and the first test relies on that to
  // find no company key yet. mkdtemp replaces the six X's in place, which is why it gets the
  // string's own buffer.
  void SetUp() override {
    std::string folder = (std::filesystem::temp_directory_path() / "setreg-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    Folder = folder;
    ::setenv("XDG_CONFIG_HOME", Folder.c_str(), 1);
    Store.SetCompanyName("Quillmont");
    Store.SetProductName("Rillmoor");
  }
  void TearDown() override {
    ::unsetenv("XDG_CONFIG_HOME");
    // Removing the whole folder keeps values written by one test from reaching the next.
    std::filesystem::remove_all(Folder);
  }

  // A value as the registry holds it; Type 0 when missing.
  static Stored Get(const char* name, const char* key = kKey) {
    // Queries twice: first with no buffer to learn the type and byte count, then into a buffer of
    // that size. A missing key or value leaves Type 0 and no data, which equals a default Stored.
    HKEY hkey = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &hkey) != ERROR_SUCCESS) return {};
    Stored stored;
    DWORD size = 0;
    if (RegQueryValueExA(hkey, name, nullptr, &stored.Type, nullptr, &size) == ERROR_SUCCESS) {
      stored.Data.resize(size);
      RegQueryValueExA(hkey, name, nullptr, &stored.Type, stored.Data.data(), &size);
    }
    RegCloseKey(hkey);
    return stored;
  }
  // Writes the bytes exactly as given, without going through the store, so tests can plant values
  // of the wrong type or size.
  static void Put(const char* name, const Stored& value) {
    HKEY hkey = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hkey, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(hkey, name, 0, value.Type, value.Data.data(), static_cast<DWORD>(value.Data.size())),
              ERROR_SUCCESS);
    RegCloseKey(hkey);
  }
  // What the writes of EachTypeIsStoredInItsRegistryForm leave.
  static void ExpectEachInItsRegistryForm() {
    // -2 is kept as a four-byte little-endian two's-complement DWORD, so its bytes are FE FF FF
    // FF.
    EXPECT_EQ(Get("Int"), (Stored{REG_DWORD, {0xFE, 0xFF, 0xFF, 0xFF}}));
    // Booleans become DWORD 1 or 0.
    EXPECT_EQ(Get("True"), (Stored{REG_DWORD, {1, 0, 0, 0}}));
    EXPECT_EQ(Get("False"), (Stored{REG_DWORD, {0, 0, 0, 0}}));
    // Strings are REG_SZ with their terminating zero counted: "Oslo" is 4 characters and 5 bytes.
    // A char literal takes the same form as an AnsiString.
    EXPECT_EQ(Get("Text"), (Stored{REG_SZ, {'O', 's', 'l', 'o', 0}}));
    EXPECT_EQ(Get("Literal"), (Stored{REG_SZ, {'B', 'e', 'r', 'g', 'e', 'n', 0}}));
    // Floats are stored as eight bytes of REG_BINARY, not four.
    EXPECT_EQ(Get("Float"), (Stored{REG_BINARY, {0, 0, 0, 0, 0, 0, 0x04, 0x40}}));
  }
  static bool KeyExists(const char* key) {
    TRegistry registry;
    return registry.KeyExists(key);
  }

  std::filesystem::path Folder;
  // The store is built with no owner. SetUp names its company and product before any test uses it.
  TSetReg Store{nullptr};
};

TEST_F(SetRegTest, OnAFreshProfileReadsFailAndLeaveTheValuesThenAWriteCreatesTheKey) {
  int number = 17;
  bool flag = true;
  AnsiString text = "kept";
  float level = 1.5f;
  // On a fresh profile the key does not exist, so every read returns false and leaves its variable
  // untouched. In an existing key, reads of missing values raise instead (see SetRegReadError).
  EXPECT_FALSE(Store.Read("Gamma", &number));
  EXPECT_FALSE(Store.Read("Clock", &flag));
  EXPECT_FALSE(Store.Read("City", &text));
  EXPECT_FALSE(Store.Read("Level", &level));
  EXPECT_EQ(number, 17);
  EXPECT_TRUE(flag);
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(level, 1.5f);
  // Not even the company level exists, so the reads above created no keys.
  EXPECT_FALSE(KeyExists("SOFTWARE\\Quillmont"));

  // The first write creates both levels of the key.
  EXPECT_TRUE(Store.Write("Gamma", 256));
  EXPECT_TRUE(KeyExists(kKey));
  EXPECT_TRUE(Store.Read("Gamma", &number));
  EXPECT_EQ(number, 256);
}

TEST_F(SetRegTest, EachTypeIsStoredInItsRegistryForm) {
  ASSERT_TRUE(Store.Write("Int", -2));
  ASSERT_TRUE(Store.Write("True", true));
  ASSERT_TRUE(Store.Write("False", false));
  ASSERT_TRUE(Store.Write("Text", AnsiString("Oslo")));
  ASSERT_TRUE(Store.Write("Literal", "Bergen"));
  ASSERT_TRUE(Store.Write("Float", 2.5f));
  ExpectEachInItsRegistryForm();
}

// The same values written together, on a fresh profile; where the key cannot be made, nothing of
// them is stored and the store raises with the first value's name.
TEST_F(SetRegTest, ValuesWrittenTogetherAreStoredInTheSameFormOrRaise) {
  TSetReg::TValues values;
  values.Add("Int", -2);
  values.Add("True", true);
  values.Add("False", false);
  values.Add("Text", AnsiString("Oslo"));
  values.Add("Literal", "Bergen");
  values.Add("Float", 2.5f);
  // Written as one batch, the six values land in exactly the same form as single writes.
  Store.Write(values);
  ExpectEachInItsRegistryForm();
  // With no product name the key cannot be made. The batch then throws instead of returning false,
  // and names "Int", the first value added.
  Store.SetProductName("");  // an empty key name
  try {
    Store.Write(values);
    ADD_FAILURE() << "no exception";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message, "Failed to set data for 'Int'");
  }
}

// Values written only where the file cannot give them: one that reads as its type stays as it
// is; one missing, of another type or of another size is written, each in its registry form.
// The values written always are written whatever the file holds.
TEST_F(SetRegTest, ValuesWrittenIfUnreadableKeepThoseThatReadAsTheirType) {
  // Int is a valid DWORD and should survive. True is a string where a DWORD belongs. Float is 4
  // bytes where 8 belong. False is not planted at all.
  Put("Int", {REG_DWORD, {7, 0, 0, 0}});
  Put("True", {REG_SZ, {'1', 0}});
  Put("Text", {REG_SZ, {'B', 'e', 'r', 'g', 'e', 'n', 0}});
  Put("Float", {REG_BINARY, {0, 0, 0x20, 0x40}});
  Put("Always", {REG_DWORD, {7, 0, 0, 0}});
  TSetReg::TValues values;
  values.Add("Int", -2, TRegValues::IfUnreadable);
  values.Add("True", true, TRegValues::IfUnreadable);
  values.Add("False", false, TRegValues::IfUnreadable);
  values.Add("Text", AnsiString("Oslo"), TRegValues::IfUnreadable);
  values.Add("Float", 2.5f, TRegValues::IfUnreadable);
  // Added without a mode, so it is written whatever is stored, and 7 becomes 3.
  values.Add("Always", 3);
  Store.Write(values);
  EXPECT_EQ(Get("Int"), (Stored{REG_DWORD, {7, 0, 0, 0}}));
  // The string "1" is rewritten as DWORD 1 rather than accepted as true.
  EXPECT_EQ(Get("True"), (Stored{REG_DWORD, {1, 0, 0, 0}}));
  EXPECT_EQ(Get("False"), (Stored{REG_DWORD, {0, 0, 0, 0}}));
  EXPECT_EQ(Get("Text"), (Stored{REG_SZ, {'B', 'e', 'r', 'g', 'e', 'n', 0}}));
  EXPECT_EQ(Get("Float"), (Stored{REG_BINARY, {0, 0, 0, 0, 0, 0, 0x04, 0x40}}));
  EXPECT_EQ(Get("Always"), (Stored{REG_DWORD, {3, 0, 0, 0}}));
}

TEST_F(SetRegTest, WrittenValuesReadBack) {
  Store.Write("Int", -2);
  Store.Write("Flag", true);
  Store.Write("Text", AnsiString("Oslo"));
  Store.Write("Float", 0.1f);
  int number = 0;
  bool flag = false;
  AnsiString text;
  float level = 0;
  EXPECT_TRUE(Store.Read("Int", &number));
  EXPECT_TRUE(Store.Read("Flag", &flag));
  EXPECT_TRUE(Store.Read("Text", &text));
  EXPECT_TRUE(Store.Read("Float", &level));
  EXPECT_EQ(number, -2);
  EXPECT_TRUE(flag);
  EXPECT_EQ(text, "Oslo");
  // Exact equality: 0.1f comes back bit for bit after the eight-byte round trip.
  EXPECT_EQ(level, 0.1f);
}

TEST_F(SetRegTest, StoredValuesReadAsTheirType) {
  Put("Seven", {REG_DWORD, {7, 0, 0, 0}});
  Put("Zero", {REG_DWORD, {0, 0, 0, 0}});
  Put("Expand", {REG_EXPAND_SZ, {'%', 'H', 'O', 'M', 'E', '%', 0}});
  Put("Cut", {REG_SZ, {'a', 'b', 0, 'c', 0}});
  bool seven = false, zero = true;
  AnsiString expand, cut, missing = "x";
  // Any nonzero DWORD reads as true: 7 gives true and 0 gives false.
  EXPECT_TRUE(Store.Read("Seven", &seven));
  EXPECT_TRUE(Store.Read("Zero", &zero));
  // REG_EXPAND_SZ is read as a plain string, with %HOME% left unexpanded.
  EXPECT_TRUE(Store.Read("Expand", &expand));
  // A zero inside the data ends the string: the result is "ab" and the bytes after the zero are
  // dropped.
  EXPECT_TRUE(Store.Read("Cut", &cut));
  // A missing string in an existing key reads as success with an empty result, while ints, bools
  // and floats raise in the same case.
  EXPECT_TRUE(Store.Read("Missing", &missing));
  EXPECT_TRUE(seven);
  EXPECT_FALSE(zero);
  EXPECT_EQ(expand, "%HOME%");
  EXPECT_EQ(cut, "ab");
  EXPECT_EQ(missing, "");
}

enum class Kind { Int, Bool, Float };

struct ReadError {
  const char* Name;
  std::optional<Stored> Value;  // none: the value is missing
  Kind ReadAs;
  const char* Message;
};

class SetRegReadError : public SetRegTest, public ::testing::WithParamInterface<ReadError> {};

TEST_P(SetRegReadError, RaisesTheRegistryClassError) {
  const ReadError& c = GetParam();
  // Writing another value first makes the key exist, so each read gets past opening the key and
  // fails on the value itself instead of returning false.
  Store.Write("Other", 1);  // the key exists
  if (c.Value) Put(c.Name, *c.Value);
  int number = 3;
  bool flag = true;
  float level = 4;
  try {
    switch (c.ReadAs) {
      case Kind::Int:
        Store.Read(c.Name, &number);
        break;
      case Kind::Bool:
        Store.Read(c.Name, &flag);
        break;
      case Kind::Float:
        Store.Read(c.Name, &level);
        break;
    }
    ADD_FAILURE() << "no exception";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message, c.Message);
  }
  // A failed read never writes through its pointer.
  EXPECT_EQ(number, 3);
  EXPECT_TRUE(flag);
  EXPECT_EQ(level, 4);
}

// Missing values give "Failed to get data". A string or DWORD read as a number of another kind
// gives "Invalid data type", and so does a 4-byte binary read as a float. A 12-byte binary, larger
// than a float's eight, gives "Failed to get data" instead.
INSTANTIATE_TEST_SUITE_P(
    MissingAndMistyped, SetRegReadError,
    ::testing::Values(
        ReadError{"X", std::nullopt, Kind::Int, "Failed to get data for 'X'"},
        ReadError{"Clock", std::nullopt, Kind::Bool, "Failed to get data for 'Clock'"},
        ReadError{"Level", std::nullopt, Kind::Float, "Failed to get data for 'Level'"},
        ReadError{"City", Stored{REG_SZ, {'A', 0}}, Kind::Int, "Invalid data type for 'City'"},
        ReadError{"Gamma", Stored{REG_DWORD, {1, 0, 0, 0}}, Kind::Float, "Invalid data type for 'Gamma'"},
        ReadError{"Short", Stored{REG_BINARY, {0, 0, 0x20, 0x40}}, Kind::Float, "Invalid data type for 'Short'"},
        ReadError{"Long", Stored{REG_BINARY, std::vector<BYTE>(12, 0)}, Kind::Float, "Failed to get data for 'Long'"}));

TEST_F(SetRegTest, ChangingTheProductMovesTheNextCallToTheOtherKey) {
  Store.Write("Gamma", 200);
  // The key path is built per call, so the new product applies from the next read, which finds
  // nothing there and returns false.
  Store.SetProductName("Sorrelin");
  int number = 0;
  EXPECT_FALSE(Store.Read("Gamma", &number));
  Store.Write("Gamma", 100);
  EXPECT_EQ(Get("Gamma", "SOFTWARE\\Quillmont\\Sorrelin"), (Stored{REG_DWORD, {100, 0, 0, 0}}));
  // The value under the old product stays at 200.
  EXPECT_EQ(Get("Gamma"), (Stored{REG_DWORD, {200, 0, 0, 0}}));
}

TEST_F(SetRegTest, AKeyThatCannotBeOpenedGivesFalse) {
  // An empty company name makes the key unusable. Single reads and writes report this by returning
  // false, where a batch write raises.
  Store.SetCompanyName("");  // an empty key name
  EXPECT_FALSE(Store.Write("Gamma", 1));
  int number = 9;
  EXPECT_FALSE(Store.Read("Gamma", &number));
  EXPECT_EQ(number, 9);
}

TEST(SetRegRegister, PutsTheClassOnThePalettePage) {
  // Registration must come first. The check then looks the class up on its palette page.
  SetReg::Register();
  palette_test::ExpectOnPalettePage<TSetReg>("TSetReg", "roVivavaV");
}

}  // namespace
