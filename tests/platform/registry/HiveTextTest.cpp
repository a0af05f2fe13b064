// The registry file's text form: what is written reads back the same, escapes keep any byte,
// and anything but that form is refused.
#include <gtest/gtest.h>

#include "platform/registry/HiveText.h"
#include "platform/registry/WinReg.h"
#include "platform/win32/NameKey.h"

namespace {

using registry::Hive;
using registry::ParseHive;

// Stores one value under a key path, creating the key and its parents first; the path must be one
// SplitKeyPath accepts, since its result is dereferenced without a check.
void Put(Hive& hive, const std::string& path, const std::string& name, DWORD type,
         std::vector<BYTE> data) {
  registry::CreateKey(hive, *registry::SplitKeyPath(path));
  // The map is keyed by NameKey(name) while the record keeps the name as spelt, so the spelling
  // given here is the one FormatHive writes.
  registry::FindKey(hive, path)->values[win32::NameKey(name)] = {name, type, std::move(data)};
}

// Appends the terminating zero that text values carry, so Text("%HOME%") is 7 bytes; the expected
// output shows FormatHive writing only the text before that zero.
std::vector<BYTE> Text(std::string_view s) {
  std::vector<BYTE> data(s.begin(), s.end());
  data.push_back(0);
  return data;
}

TEST(HiveText, WritesTheDocumentedForm) {
  Hive hive;
  Put(hive, "SOFTWARE\\Quillmont", "count", REG_DWORD, {0x0a, 0, 0, 0});
  Put(hive, "SOFTWARE\\Quillmont", "quote", REG_SZ, Text("say \"hi\" \\ done"));
  Put(hive, "SOFTWARE\\Quillmont", "path", REG_EXPAND_SZ, Text("%HOME%"));
  Put(hive, "SOFTWARE\\Quillmont", "raw", REG_BINARY, {0x00, 0xff, 0x40});
  // Values come out sorted by name (count, path, quote, raw), not in insertion order. The implied
  // parent SOFTWARE gets its own section, and every section follows a blank line. The DWORD bytes
  // 0a,00,00,00 appear as 0000000a, and in text only the quote and the backslash are escaped.
  EXPECT_EQ(registry::FormatHive(hive),
            "QUILLMONT REGISTRY 1\n"
            "\n[SOFTWARE]\n"
            "\n[SOFTWARE\\Quillmont]\n"
            "\"count\"=dword:0000000a\n"
            "\"path\"=expand:\"%HOME%\"\n"
            "\"quote\"=\"say \\\"hi\\\" \\\\ done\"\n"
            "\"raw\"=hex:00,ff,40\n");
}

TEST(HiveText, EveryByteSurvivesARoundTrip) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  Hive hive;
  Put(hive, "A\\b [x] c", all, REG_SZ, Text(all));
  Put(hive, "A\\b [x] c", "", REG_BINARY, {});
  // The explicit length 3 keeps the zero, where the one-argument constructor would stop at "x";
  // with Text the data becomes x, 0, y, 0.
  Put(hive, "A", "zero inside", REG_SZ, Text(std::string("x\0y", 3)));
  const std::string text = registry::FormatHive(hive);
  // Every output character must be printable ASCII or a newline, so bytes 1 to 31 and 127 to 255
  // from the name and text can appear only as escapes; the offending code is streamed on failure.
  for (const char c : text) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c <= 0x7E)) << int(c);
  const auto back = ParseHive(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, hive);
}

TEST(HiveText, ParentsLeftOutAreImplied) {
  // The text has no [A] or [A\B] section and no final newline.
  const auto hive = ParseHive("QUILLMONT REGISTRY 1\n[A\\B\\C]\n\"v\"=dword:00000001");
  ASSERT_TRUE(hive);
  EXPECT_TRUE(registry::KeyExists(*hive, "a"));
  EXPECT_TRUE(registry::KeyExists(*hive, "a\\b"));
  EXPECT_TRUE(registry::HasSubKeys(*hive, "A\\b"));
  // C has no children, so only the implied parents report sub-keys, and lookups ignore case ("a",
  // "a\\b").
  EXPECT_FALSE(registry::HasSubKeys(*hive, "A\\B\\C"));
}

TEST(HiveText, RefusesAnythingElse) {
  // Each entry breaks one rule: a missing or other header, a value before any key, a DWORD not of
  // exactly 8 hex digits, a byte not of 2 digits or a trailing comma, an unclosed quote, an
  // unknown escape, a raw byte above 0x7E, text after the value, a leading blank, an unknown type,
  // an unquoted name, an empty key or component, a leading backslash, an unclosed bracket, or a
  // line of no known kind.
  const char* damaged[] = {
      "",
      "QUILLMONT REGISTRY 2\n",
      "\n",
      "QUILLMONT REGISTRY 1\n\"v\"=dword:00000001\n",         // value before any key
      "QUILLMONT REGISTRY 1\n[A]\n\"v\"=dword:1\n\"V\"=dword:2\n",
      "QUILLMONT REGISTRY 1\n[A]\n\"v\"=dword:1\n",            // not 8 digits
      "QUILLMONT REGISTRY 1\n[A]\n\"v\"=dword:0000000g\n",
      "QUILLMONT REGISTRY 1\n[A]\n\"v\"=dword:000000001\n",
      "QUILLMONT REGISTRY 1\n[A]\n\"v\"=hex:0,1\n",
      "QUILLMONT REGISTRY 1\n[A]\n\"v\"=hex:00,\n",
      "QUILLMONT REGISTRY 1\n[A]\n\"v\"=\"open\n",
      "QUILLMONT REGISTRY 1\n[A]\n\"v\"=\"bad \\n escape\"\n",
      "QUILLMONT REGISTRY 1\n[A]\n\"v\"=\"raw \x80 byte\"\n",
      "QUILLMONT REGISTRY 1\n[A]\n\"v\"=\"x\" y\n",           // trailing text
      "QUILLMONT REGISTRY 1\n[A]\n \"v\"=\"x\"\n",            // a blank before a line
      "QUILLMONT REGISTRY 1\r[A]\r\"v\"=\"x\"\r",            // CR alone ends no line
      "QUILLMONT REGISTRY 1\n[A]\n\"v\"=qword:0000000000000001\n",
      "QUILLMONT REGISTRY 1\n[A]\nv=dword:00000001\n",
      "QUILLMONT REGISTRY 1\n[]\n",
      "QUILLMONT REGISTRY 1\n[A\\\\B]\n",
      "QUILLMONT REGISTRY 1\n[\\A]\n",
      "QUILLMONT REGISTRY 1\n[A\n",
      "QUILLMONT REGISTRY 1\n[A]\ngarbage\n",
  };
  for (const char* text : damaged) EXPECT_FALSE(ParseHive(text)) << text;
}

TEST(HiveText, NamesTheFirstDamagedLine) {
  const std::pair<const char*, int> cases[] = {
      {"", 1},
      {"QUILLMONT REGISTRY 2\n[A]\n", 1},
      {"QUILLMONT REGISTRY 1\n\n[A]\n\"v\"=dword:1\n[B]\n", 4},
      {"QUILLMONT REGISTRY 1\r\n[A]\r\n\"v\"=dword:00000001\r\n\r\n[a\r\n", 5},
      {"QUILLMONT REGISTRY 1\n[A]\ngarbage", 3},
  };
  for (const auto& [text, line] : cases) {
    int damaged = 0;
    EXPECT_FALSE(ParseHive(text, &damaged));
    EXPECT_EQ(damaged, line) << text;
  }
}

// What an editor may leave reads whole, as the text it was made from, and is written back in
// the form: LF line ends, no blanks at their end, each key once with each of its names once.
TEST(HiveText, ReadsATextAsEditorsLeaveIt) {
  // Every case must come out as this canonical text: the header, then each key after a blank line,
  // blanks inside quotes (" x ") kept, and an empty binary value written as hex: with nothing
  // after it.
  const std::string form =
      "QUILLMONT REGISTRY 1\n\n[A]\n\"a\"=dword:00000001\n\"b\"=\" x \"\n\n[B]\n\"c\"=hex:01,02\n\"d\"=hex:\n";
  // In the last two cases the first listing wins: the later [a] and [B] listings merge into A and
  // B, and "B"="y", "A"=dword:2 and "b"="z" are dropped because a and b already hold values.
  const std::pair<const char*, std::string> cases[] = {
      {"CRLF line ends",
       "QUILLMONT REGISTRY 1\r\n\r\n[A]\r\n\"a\"=dword:00000001\r\n\"b\"=\" x \"\r\n\r\n[B]\r\n\"c\"=hex:01,02\r\n"
       "\"d\"=hex:\r\n"},
      {"CRLF on some lines, a CR alone ending the text",
       "QUILLMONT REGISTRY 1\r\n[A]\n\"a\"=dword:00000001\r\n\"b\"=\" x \"\n[B]\r\n\"c\"=hex:01,02\n\"d\"=hex:\r"},
      {"blanks at the end of the header, key and value lines",
       "QUILLMONT REGISTRY 1 \t\n \n[A]\t\n\"a\"=dword:00000001  \n\"b\"=\" x \"\t \r\n[B] \n\"c\"=hex:01,02\t\n"
       "\"d\"=hex: \n"},
      {"a key listed again, its name spelt otherwise",
       "QUILLMONT REGISTRY 1\n[A]\n\"a\"=dword:00000001\n[B]\n\"c\"=hex:01,02\n[a]\n\"b\"=\" x \"\n[B]\n\"d\"=hex:\n"},
      {"a name given again in another listing and in the same",
       "QUILLMONT REGISTRY 1\n[A]\n\"a\"=dword:00000001\n\"b\"=\" x \"\n\"B\"=\"y\"\n[B]\n\"c\"=hex:01,02\n\"d\"=hex:\n"
       "[A]\n\"A\"=dword:00000002\n\"b\"=\"z\"\n"},
  };
  for (const auto& [what, text] : cases) {
    SCOPED_TRACE(what);
    int damaged = -1;
    const auto hive = ParseHive(text, &damaged);
    // On failure the comparison shows the damaged line number instead of a text, so a mismatch
    // says where parsing stopped.
    EXPECT_EQ(hive ? registry::FormatHive(*hive) : "damaged at line " + std::to_string(damaged), form);
  }
}

// A repair keeps what still reads: only the damaged lines go, and the values below a damaged
// key line, whose key is unknown; the rest is written as before.
TEST(HiveText, ADamagedTextKeepsEveryLineThatReads) {
  struct Case {
    const char* what;
    const char* text;
    int damagedLine;
    const char* kept;  // as FormatHive writes it
  };
  const Case cases[] = {
      {"a value of 7 hex digits",
       "QUILLMONT REGISTRY 1\n\n[W]\n\"a\"=dword:0000001\n\"b\"=dword:00000002\n\n[F]\n\"gamma\"=dword:00000080\n", 4,
       "QUILLMONT REGISTRY 1\n\n[F]\n\"gamma\"=dword:00000080\n\n[W]\n\"b\"=dword:00000002\n"},
      {"a damaged key line",
       "QUILLMONT REGISTRY 1\n[A]\n\"a\"=\"x\"\n[B\n\"lost\"=\"y\"\n[C]\n\"c\"=hex:01\n", 4,
       "QUILLMONT REGISTRY 1\n\n[A]\n\"a\"=\"x\"\n\n[C]\n\"c\"=hex:01\n"},
      {"a damaged line among CRLF line ends",
       "QUILLMONT REGISTRY 1\r\n[A]\r\n\"a\"=dword:1\r\n\"b\"=\"z\"\r\n", 3,
       "QUILLMONT REGISTRY 1\n\n[A]\n\"b\"=\"z\"\n"},
      {"a wrong header", "QUILLMONT REGISTRY 9\n[A]\n\"a\"=\"1\"\n", 1, "QUILLMONT REGISTRY 1\n\n[A]\n\"a\"=\"1\"\n"},
      {"a sound text", "QUILLMONT REGISTRY 1\n\n[A]\n\"a\"=\"1\"\n", 0, "QUILLMONT REGISTRY 1\n\n[A]\n\"a\"=\"1\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int damaged = -1;
    // Unlike ParseHive, ReadHive always yields a hive, and it reports the first damaged line
    // through the pointer.
    const Hive kept = registry::ReadHive(c.text, &damaged);
    EXPECT_EQ(damaged, c.damagedLine);
    EXPECT_EQ(registry::FormatHive(kept), c.kept);
  }
}

TEST(HiveText, KeyNamesAreChecked) {
  // An empty path is accepted.
  EXPECT_TRUE(registry::SplitKeyPath(""));
  EXPECT_EQ(registry::SplitKeyPath("SOFTWARE\\Quillmont")->size(), 2u);
  // A component may hold up to 255 characters; 256 is refused.
  EXPECT_TRUE(registry::SplitKeyPath(std::string(255, 'k')));
  EXPECT_FALSE(registry::SplitKeyPath(std::string(256, 'k')));
  // A trailing backslash leaves an empty component and is refused, as are a control character and
  // a byte above 0x7F.
  EXPECT_FALSE(registry::SplitKeyPath("A\\"));
  EXPECT_FALSE(registry::SplitKeyPath("A\nB"));
  EXPECT_FALSE(registry::SplitKeyPath("caf\xe9"));
}

}  // namespace
