// The registry functions on HKEY_CURRENT_USER's file: result codes, sizes, case, access, key
// deletion, and how the file is written and guarded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <thread>

#include "TempProfile.h"
#include "platform/registry/HiveFile.h"
#include "platform/registry/WinReg.h"
#include "tests/support/FileSizeCap.h"

namespace {

// Tests call the registry functions directly on HKEY_CURRENT_USER and check the file through the
// File, FileText, SetFileText and Folder helpers of TempProfile.
class WinRegTest : public TempProfile {
 protected:
  // Creates (or opens) a key below HKEY_CURRENT_USER with all access.
  HKEY Create(const char* path) {
    HKEY key = nullptr;
    // Uses EXPECT rather than ASSERT, because gtest's ASSERT needs a function returning void and
    // this one returns the key.
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
  }
  LONG Open(const char* path, HKEY& key, REGSAM access = KEY_ALL_ACCESS) {
    // Returns the code rather than checking it, so tests can expect failures.
    return RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, access, &key);
  }
  static LONG SetDword(HKEY key, const char* name, DWORD v) {
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
  }
};

TEST_F(WinRegTest, FreshProfileHasNoKeysAndNoFile) {
  HKEY key = nullptr;
  // Opening an absent key fails with ERROR_FILE_NOT_FOUND and does not create the file.
  EXPECT_EQ(Open("SOFTWARE\\Quillmont\\Rillmoor", key), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(WinRegTest, CreateMakesParentsAndReportsWhetherItWasNew) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Quillmont\\Rillmoor", 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // The first call made all three keys; this one, spelt in another case, finds the same key and
  // reports REG_OPENED_EXISTING_KEY.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "software\\QUILLMONT\\rillmoor", 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(Open("SOFTWARE\\Quillmont", key), ERROR_SUCCESS);
  RegCloseKey(key);
  // The file keeps the spelling of the first creation.
  EXPECT_NE(FileText().find("[SOFTWARE\\Quillmont\\Rillmoor]"), std::string::npos);
}

TEST_F(WinRegTest, QueryReportsSizeTypeAndShortBuffers) {
  HKEY key = Create("A");
  const char text[] = "hello";
  ASSERT_EQ(RegSetValueExA(key, "Greeting", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), 6),
            ERROR_SUCCESS);

  DWORD type = 0, size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "GREETING", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  // The size is 6 because the set passed the text with its zero.
  EXPECT_EQ(size, 6u);

  char small[4] = {'x', 'x', 'x', 'x'};
  size = sizeof small;
  EXPECT_EQ(RegQueryValueExA(key, "greeting", nullptr, &type, reinterpret_cast<BYTE*>(small),
                             &size),
            ERROR_MORE_DATA);
  // A short buffer gives ERROR_MORE_DATA with the needed size and leaves the buffer untouched.
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(std::memcmp(small, "xxxx", 4), 0);

  char exact[6] = {};
  size = sizeof exact;
  EXPECT_EQ(RegQueryValueExA(key, "Greeting", nullptr, nullptr, reinterpret_cast<BYTE*>(exact),
                             &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(exact, "hello");

  EXPECT_EQ(RegQueryValueExA(key, "absent", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  // Data without a size pointer is refused.
  EXPECT_EQ(RegQueryValueExA(key, "Greeting", nullptr, nullptr, reinterpret_cast<BYTE*>(exact),
                             nullptr),
            ERROR_INVALID_PARAMETER);
  RegCloseKey(key);
}

TEST_F(WinRegTest, TextsAlwaysEndInAZero) {
  HKEY key = Create("A");
  ASSERT_EQ(RegSetValueExA(key, "t", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3),
            ERROR_SUCCESS);
  char buffer[8] = {};
  DWORD size = sizeof buffer;
  ASSERT_EQ(RegQueryValueExA(key, "t", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size),
            ERROR_SUCCESS);
  // Text stored without its zero reads back with one appended: 3 bytes set, 4 read.
  EXPECT_EQ(size, 4u);
  EXPECT_STREQ(buffer, "abc");
  RegCloseKey(key);
}

TEST_F(WinRegTest, RefusesValuesItCannotStore) {
  HKEY key = Create("A");
  const BYTE bytes[8] = {};
  // A DWORD must be 4 bytes, a type of 7 is refused, and missing data with a nonzero size is
  // refused.
  EXPECT_EQ(RegSetValueExA(key, "v", 0, REG_DWORD, bytes, 8), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegSetValueExA(key, "v", 0, 7, bytes, 8), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegSetValueExA(key, "v", 0, REG_BINARY, nullptr, 8), ERROR_INVALID_PARAMETER);
  // Setting a value on the root itself is denied, a null handle is invalid, and HKEY_LOCAL_MACHINE
  // can neither be created under nor opened.
  EXPECT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "v", 0, REG_BINARY, bytes, 8), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegSetValueExA(nullptr, "v", 0, REG_BINARY, bytes, 8), ERROR_INVALID_HANDLE);
  HKEY other = nullptr;
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &other, nullptr),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &other),
            ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST_F(WinRegTest, AccessRightsOfTheHandleApply) {
  RegCloseKey(Create("A"));
  HKEY readOnly = nullptr;
  // Access follows the handle's rights: KEY_READ cannot set or delete, and KEY_WRITE can set but
  // not query.
  ASSERT_EQ(Open("A", readOnly, KEY_READ), ERROR_SUCCESS);
  EXPECT_EQ(SetDword(readOnly, "v", 1), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValueA(readOnly, "v"), ERROR_ACCESS_DENIED);
  RegCloseKey(readOnly);

  HKEY writeOnly = nullptr;
  ASSERT_EQ(Open("A", writeOnly, KEY_WRITE), ERROR_SUCCESS);
  EXPECT_EQ(SetDword(writeOnly, "v", 1), ERROR_SUCCESS);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(writeOnly, "v", nullptr, nullptr, nullptr, &size),
            ERROR_ACCESS_DENIED);
  RegCloseKey(writeOnly);
}

TEST_F(WinRegTest, DeletingValuesAndKeys) {
  HKEY key = Create("A\\B");
  ASSERT_EQ(SetDword(key, "v", 1), ERROR_SUCCESS);
  // Value names ignore case, so V deletes v and a second delete finds nothing.
  EXPECT_EQ(RegDeleteValueA(key, "V"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(key, "v"), ERROR_FILE_NOT_FOUND);

  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "A"), ERROR_ACCESS_DENIED);  // still has B
  // The path matches case-insensitively, and the child is deleted even though key still holds a
  // handle to it.
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "a\\b"), ERROR_SUCCESS);
  EXPECT_EQ(SetDword(key, "v", 1), ERROR_KEY_DELETED);  // the open handle lost its key
  // Closing a handle whose key is gone still succeeds; closing it a second time fails.
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "A"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "A"), ERROR_FILE_NOT_FOUND);
  // An empty path names the root, which cannot be deleted.
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST_F(WinRegTest, SubKeysOfAnOpenHandle) {
  HKEY parent = Create("SOFTWARE");
  HKEY child = nullptr;
  // A path given with an open handle is taken below that handle's key.
  ASSERT_EQ(RegCreateKeyExA(parent, "Quillmont", 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &child, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(SetDword(child, "v", 7), ERROR_SUCCESS);
  HKEY again = nullptr;
  ASSERT_EQ(Open("Software\\quillmont", again), ERROR_SUCCESS);
  DWORD v = 0, size = 4;
  EXPECT_EQ(RegQueryValueExA(again, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(v, 7u);
  // The doubled backslash leaves an empty component, which gives ERROR_BAD_PATHNAME rather than
  // not found.
  EXPECT_EQ(RegOpenKeyExA(parent, "A\\\\B", 0, KEY_READ, &again), ERROR_BAD_PATHNAME);
  for (HKEY k : {parent, child, again}) RegCloseKey(k);
}

TEST_F(WinRegTest, DamagedFileIsReportedAndLeftAsItIs) {
  const std::string damaged = "QUILLMONT REGISTRY 1\n[SOFTWARE]\n\"v\"=dword:zz\n";
  SetFileText(damaged);
  HKEY key = nullptr;
  // Every call that needs the file, reading or writing, returns ERROR_BADDB, and none of them
  // rewrites it.
  EXPECT_EQ(Open("SOFTWARE", key), ERROR_BADDB);
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\New", 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_BADDB);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "SOFTWARE"), ERROR_BADDB);
  EXPECT_EQ(FileText(), damaged);
}

// The setup dialog's load: on its own thread, while the switch lives, a damaged file gives the
// values of the lines that still read, under every key; other threads, writes and later reads
// find it damaged, and the file stays as it is.
TEST_F(WinRegTest, ReadingWhatStillReadsGivesADamagedFilesValuesOnItsThreadOnly) {
  const std::string damaged =
      "QUILLMONT REGISTRY 1\n[A]\n\"good\"=dword:00000005\n\"bad\"=dword:0000005\n[B]\n\"other\"=dword:00000009\n";
  SetFileText(damaged);
  // Returns the open's code if it fails, otherwise the query's, closing the key either way.
  const auto read = [](const char* path, const char* name, DWORD& v) {
    HKEY key = nullptr;
    if (const LONG rc = RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key); rc != ERROR_SUCCESS) return rc;
    DWORD size = sizeof v;
    const LONG rc = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size);
    RegCloseKey(key);
    return rc;
  };
  DWORD v = 0;
  {
    // While this object lives, reads on this thread see the lines that still parse: "bad" has 7
    // digits and is absent, while B after it still reads.
    const registry::ReadWhatStillReads readable;
    EXPECT_EQ(read("A", "good", v), ERROR_SUCCESS);
    EXPECT_EQ(v, 5u);
    EXPECT_EQ(read("A", "bad", v), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(read("B", "other", v), ERROR_SUCCESS);
    EXPECT_EQ(v, 9u);
    LONG elsewhere = ERROR_SUCCESS;
    // The thread is joined before the check, so elsewhere holds its result.
    std::thread([&] {
      DWORD w = 0;
      elsewhere = read("A", "good", w);
    }).join();
    EXPECT_EQ(elsewhere, ERROR_BADDB);
    HKEY key = nullptr;
    // Opening succeeds under the switch, but writing still returns ERROR_BADDB.
    ASSERT_EQ(Open("A", key), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(key, "bad", 6), ERROR_BADDB);
    RegCloseKey(key);
  }
  // Once the object is gone, reads on this thread fail too.
  EXPECT_EQ(read("A", "good", v), ERROR_BADDB);
  EXPECT_EQ(FileText(), damaged);
}

TEST_F(WinRegTest, DamageAfterOpeningFailsEachCall) {
  HKEY key = Create("A");
  ASSERT_EQ(SetDword(key, "v", 1), ERROR_SUCCESS);
  const std::string foreign = "some other program's notes\n";
  // The file is replaced after the handle was opened, and each later call fails rather than using
  // the value it stored earlier.
  SetFileText(foreign);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, nullptr, &size), ERROR_BADDB);
  EXPECT_EQ(SetDword(key, "v", 2), ERROR_BADDB);
  EXPECT_EQ(FileText(), foreign);
  RegCloseKey(key);
}

TEST_F(WinRegTest, WritesReplaceTheFileAndLeaveNoTemporaryFiles) {
  HKEY key = Create("A");
  // Twenty writes leave only the file and its lock; the last value, 19, is written as 00000013.
  for (DWORD i = 0; i < 20; ++i) ASSERT_EQ(SetDword(key, "v", i), ERROR_SUCCESS);
  RegCloseKey(key);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Folder()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"registry.lock", "registry.txt"}));
  EXPECT_NE(FileText().find("\"v\"=dword:00000013"), std::string::npos);
}

TEST_F(WinRegTest, FailedWriteKeepsTheOldFileAndNoTemporaryFile) {
  HKEY key = Create("A");
  ASSERT_EQ(SetDword(key, "v", 1), ERROR_SUCCESS);
  const std::string before = FileText();
  {
    // The cap is half the current text, and while it lives the set returns ERROR_WRITE_FAULT;
    // afterwards the old text remains, with no file whose name begins with registry.txt. left
    // behind.
    const FileSizeCap cap(before.size() / 2);
    EXPECT_EQ(SetDword(key, "v", 2), ERROR_WRITE_FAULT);
  }
  EXPECT_EQ(FileText(), before);
  for (const auto& entry : std::filesystem::directory_iterator(Folder()))
    EXPECT_EQ(entry.path().filename().string().find("registry.txt."), std::string::npos)
        << entry.path();
  RegCloseKey(key);
}

}  // namespace
