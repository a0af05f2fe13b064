// The object model and run-time helpers: conversions, assignment errors, component ownership
// and notification, and the memory, resource and file streams with their errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/win32/Resources.h"
#include "tests/support/TempFolder.h"

namespace {

// ---- SysUtils

TEST(StrToInt, AcceptsWhatTheLibraryAccepts) {
  // The cases cover plain decimals, an explicit sign, leading spaces, the '$' and '0x' hex
  // prefixes and both ends of the 32-bit range. "$FFFFFFFF" is expected to read as all 32 bits set
  // and so come back as -1 rather than being refused as too large.
  const std::pair<const char*, int> cases[] = {
      {"0", 0},         {"1234", 1234},   {"-5", -5},           {"+7", 7},
      {"  42", 42},     {"$FF", 255},     {"0x10", 16},         {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},   {"$FFFFFFFF", -1},
  };
  // Streaming the text into the failure names the case that failed, which the loop would not show
  // otherwise.
  for (const auto& [text, value] : cases) EXPECT_EQ(StrToInt(text), value) << text;
}

TEST(StrToInt, RejectsTheRestWithTheLibrarysText) {
  // Each input fails for its own reason: empty, no digits, trailing letters or a trailing space, a
  // lone sign or prefix, one past either end of the 32-bit range, a fraction, or a hex value
  // needing more than 32 bits.
  for (const char* text : {"", "abc", "12a", "42 ", "-", "$", "2147483648", "-2147483649", "1.5", "$1FFFFFFFF"}) {
    try {
      StrToInt(text);
      // Reached only when StrToInt returns; an exception other than EConvertError escapes the
      // catch and fails the test as well.
      ADD_FAILURE() << text;
    } catch (const EConvertError& e) {
      // The message quotes the input as given, so the empty case expects two adjacent quotes.
      EXPECT_EQ(e.Message, "'" + std::string(text) + "' is not a valid integer value");
    }
  }
}

TEST(SysUtils, IntToStrAndCase) {
  EXPECT_EQ(IntToStr(-12), "-12");
  // 4294967296 is 2^32, which would print as 0 if the value were cut to 32 bits.
  EXPECT_EQ(IntToStr(4294967296LL), "4294967296");
  EXPECT_EQ(UpperCase("/c:4711 xs"), "/C:4711 XS");
  EXPECT_EQ(UpperCase("\xE4z"), "\xE4Z");  // only ASCII letters change
  EXPECT_EQ(LowerCase("BmP"), "bmp");
}

// ---- TPersistent

TEST(Persistent, UnsupportedAssignmentNamesBothClasses) {
  TPen pen;
  TBrush brush;
  try {
    // TBrush has no conversion from TPen, and the message names the source class first and the
    // destination second.
    brush.Assign(&pen);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "Cannot assign a TPen to a TBrush");
  }
  try {
    // A null source raises the same error, with the source named "nil".
    pen.Assign(nullptr);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "Cannot assign a nil to a TPen");
  }
}

// ---- TComponent

struct Log {
  std::vector<std::string> lines;
};

// Probe writes its own destruction and every notice about another component into a shared Log, so
// tests can compare the order of destructions and notices.
class Probe : public TComponent {
 public:
  // SetName runs only after TComponent(owner) has finished, so a probe that joins an owner while
  // being constructed does so before its name is set.
  Probe(TComponent* owner, const char* name, Log* log) : TComponent(owner), log_(log) { SetName(name); }
  // This line is logged before the base destructor runs, so "destroy X" always precedes the
  // notices that X's departure causes.
  ~Probe() override { log_->lines.push_back("destroy " + GetName()); }

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    // Notices about the probe itself are dropped; "owner +a" reads as owner hearing that a was
    // inserted, and "-" marks a removal.
    if (component != this)
      log_->lines.push_back(GetName() + (operation == opInsert ? " +" : " -") + component->GetName());
    TComponent::Notification(component, operation);
  }

 private:
  // Not owned: the Log must outlive every probe that writes to it.
  Log* log_;
};

TEST(Component, OwnerDestroysWhatItOwnsLastFirst) {
  Log log;
  auto* owner = new Probe(nullptr, "owner", &log);
  new Probe(owner, "a", &log);
  new Probe(owner, "b", &log);
  ASSERT_EQ(owner->GetComponentCount(), 2);
  EXPECT_EQ(owner->GetComponents(1)->GetName(), "b");
  EXPECT_EQ(owner->GetComponents(0)->GetOwner(), owner);
  // Clears the lines logged during construction so only those from the destruction are compared.
  log.lines.clear();
  delete owner;
  // The owner's own destructor body logs first, then the owned components go from last inserted to
  // first.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"destroy owner", "destroy b", "destroy a"}));
}

TEST(Component, IndexOutsideTheListRaises) {
  TComponent owner(nullptr);
  try {
    // An owner with no components has no index 0, and the message carries the index that was asked
    // for.
    owner.GetComponents(0);
    FAIL();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message, "List index out of bounds (0)");
  }
}

TEST(Component, OwnedComponentsHearOfArrivalsAndDepartures) {
  Log log;
  Probe owner(nullptr, "owner", &log);
  // Named before they join, so the notices can name them.
  owner.InsertComponent(new Probe(nullptr, "a", &log));
  auto* b = new Probe(nullptr, "b", &log);
  owner.InsertComponent(b);
  // Each arrival is announced to the owner and to the members already present, so a hears of b,
  // while b, arriving last, hears of no one.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"owner +a", "owner +b", "a +b"}));
  log.lines.clear();
  delete b;  // leaves its owner on the way out
  // b's removal notices come after its own line and reach both the owner and its remaining sibling
  // a.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"destroy b", "owner -b", "a -b"}));
  EXPECT_EQ(owner.GetComponentCount(), 1);
}

TEST(Component, RemoveAndInsertMoveOwnership) {
  Log log;
  Probe first(nullptr, "first", &log);
  Probe second(nullptr, "second", &log);
  auto* moved = new Probe(&first, "moved", &log);
  // Inserting into second takes moved away from first, whose count drops to 0.
  second.InsertComponent(moved);
  EXPECT_EQ(moved->GetOwner(), &second);
  EXPECT_EQ(first.GetComponentCount(), 0);
  ASSERT_EQ(second.GetComponentCount(), 1);
  second.RemoveComponent(moved);
  // RemoveComponent leaves the component without any owner rather than destroying it.
  EXPECT_EQ(moved->GetOwner(), nullptr);
  EXPECT_EQ(second.GetComponentCount(), 0);
  delete moved;  // nobody else owns it now
}

TEST(Component, FreeNotificationReachesWatchersUnderOtherOwners) {
  Log log;
  Probe formA(nullptr, "formA", &log);
  Probe formB(nullptr, "formB", &log);
  auto* display = new Probe(&formA, "display", &log);
  auto* sprite = new Probe(&formB, "sprite", &log);
  // Links sprite to display across different owners, so sprite hears of display's destruction, and
  // hears it before display's own owner does.
  sprite->FreeNotification(display);
  log.lines.clear();
  delete display;
  EXPECT_EQ(log.lines, (std::vector<std::string>{"destroy display", "sprite -display", "formA -display"}));
  log.lines.clear();
  delete sprite;  // the link is gone: nothing reaches the destroyed display
  // After display is gone, deleting sprite reaches only its owner.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"destroy sprite", "formB -sprite"}));
}

TEST(Component, WatchersUnderTheSameOwnerHearOnceAlsoWhenTheOwnerGoes) {
  Log log;
  auto* form = new Probe(nullptr, "form", &log);
  auto* display = new Probe(form, "display", &log);
  auto* sprite = new Probe(form, "sprite", &log);
  sprite->FreeNotification(display);
  log.lines.clear();
  delete display;
  // Here the owner hears first, and sprite, which is both a sibling and linked to display, gets a
  // single notice.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"destroy display", "form -display", "sprite -display"}));
  display = new Probe(form, "display2", &log);
  display->FreeNotification(sprite);
  log.lines.clear();
  delete form;  // the owner tells nobody, so the link does
  // display2 joined after sprite, so it is destroyed first; sprite, still alive, hears of it only
  // through the link, and then goes itself.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"destroy form", "destroy display2", "sprite -display2",
                                                 "destroy sprite"}));
}

// ---- Streams

TEST(MemoryStream, GrowsReadsSeeksAndFillsGapsWithZero) {
  TMemoryStream stream;
  const char text[] = "abcdef";
  stream.WriteBuffer(text, 6);
  EXPECT_EQ(stream.GetSize(), 6);
  EXPECT_EQ(stream.GetPosition(), 6);
  // Moving past the end is allowed; the next write grows the stream to position plus count, here
  // 10 + 1 = 11.
  stream.SetPosition(10);
  stream.WriteBuffer("Z", 1);
  EXPECT_EQ(stream.GetSize(), 11);
  const auto* memory = static_cast<const char*>(stream.GetMemory());
  EXPECT_EQ(std::string(memory, 6), "abcdef");
  // Bytes 6 to 9 were never written and read back as zeros.
  EXPECT_EQ(std::string(memory + 6, 4), std::string(4, '\0'));
  // 3 back from the end of 11 bytes puts the position at 8.
  stream.Seek(-3, soEnd);
  char back[3];
  stream.ReadBuffer(back, 3);
  EXPECT_EQ(std::string(back, 3), std::string("\0\0Z", 3));
  // At the end Read returns 0 instead of raising, unlike ReadBuffer.
  EXPECT_EQ(stream.Read(back, 3), 0);
  stream.SetSize(2);
  // Shrinking below the current position pulls the position back to the new size, here from 11 to
  // 2.
  EXPECT_EQ(stream.GetPosition(), 2);
  stream.Clear();
  EXPECT_EQ(stream.GetSize(), 0);
  EXPECT_EQ(stream.GetPosition(), 0);
}

TEST(MemoryStream, ShortReadsAndNegativePositionsRaiseOrReadNothing) {
  TMemoryStream stream;
  stream.WriteBuffer("xy", 2);
  stream.SetPosition(1);
  char buffer[4];
  try {
    // From position 1 only one byte remains, so a request for 2 raises rather than reading part of
    // it.
    stream.ReadBuffer(buffer, 2);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message, "Stream read error");
  }
  // A negative position is accepted; Read and Write then move nothing and return 0, and
  // WriteBuffer turns that 0 into EWriteError.
  stream.SetPosition(-5);
  EXPECT_EQ(stream.Read(buffer, 1), 0);
  EXPECT_EQ(stream.Write("q", 1), 0);
  EXPECT_THROW(stream.WriteBuffer("q", 1), EWriteError);
}

TEST(MemoryStream, CopyFromAndLoadFromStream) {
  TMemoryStream source;
  source.WriteBuffer("0123456789", 10);
  source.SetPosition(4);
  TMemoryStream part;
  // CopyFrom starts at source's current position 4, taking "456" and leaving source at 7.
  EXPECT_EQ(part.CopyFrom(&source, 3), 3);
  EXPECT_EQ(std::string(static_cast<const char*>(part.GetMemory()), 3), "456");
  TMemoryStream whole;
  EXPECT_EQ(whole.CopyFrom(&source, 0), 10);  // 0: all of it, from the start
  EXPECT_EQ(whole.GetSize(), 10);
  TMemoryStream loaded;
  // LoadFromStream takes all of part, whatever part's position is, and leaves loaded rewound to 0.
  loaded.LoadFromStream(&part);
  EXPECT_EQ(loaded.GetSize(), 3);
  EXPECT_EQ(loaded.GetPosition(), 0);
  source.SetPosition(8);
  TMemoryStream tooMuch;
  // From position 8 only 2 of the 10 bytes remain, so asking for 5 raises.
  EXPECT_THROW(tooMuch.CopyFrom(&source, 5), EReadError);
}

TEST(ResourceStream, ReadsTheResourceAndRefusesWrites) {
  static const char kData[] = "resource bytes";
  // The registered length leaves out the closing NUL, which is why the stream's size is 14.
  win32::RegisterResource("VCL_TEST_DATA", RT_RCDATA, kData, sizeof kData - 1);
  TResourceStream stream(nullptr, "vcl_test_data", RT_RCDATA);  // names are case-blind
  EXPECT_EQ(stream.GetSize(), 14);
  char buffer[8];
  stream.ReadBuffer(buffer, 8);
  EXPECT_EQ(std::string(buffer, 8), "resource");
  try {
    // A resource stream accepts no writes, and the message names it as read-only.
    stream.WriteBuffer("x", 1);
    FAIL();
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Message, "Can't write to a read-only resource stream");
  }
}

TEST(ResourceStream, MissingResourceRaisesResNotFound) {
  try {
    TResourceStream stream(nullptr, "NO_SUCH_THING", RT_BITMAP);
    FAIL();
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message, "Resource NO_SUCH_THING not found");
  }
  // A resource asked for by number raises the same exception as one asked for by name.
  EXPECT_THROW(TResourceStream(nullptr, 4711, RT_BITMAP), EResNotFound);
}

TEST(FileStream, WritesReadsAndReportsMissingFiles) {
  const TempFolder folder("vcl-stream");
  const std::string name = folder.File("data.bin");
  {
    TFileStream file(name, fmCreate);
    file.WriteBuffer("hello", 5);
    EXPECT_EQ(file.GetSize(), 5);
  }
  {
    TFileStream file(name, fmOpenRead);
    char buffer[5];
    file.ReadBuffer(buffer, 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_THROW(file.ReadBuffer(buffer, 1), EReadError);
    // A file opened only for reading refuses writes with EWriteError.
    EXPECT_THROW(file.WriteBuffer("x", 1), EWriteError);
  }
  EXPECT_THROW(TFileStream(folder.File("missing.bin"), fmOpenRead), EFOpenError);
  // A path inside a folder that does not exist fails on creation with EFCreateError, a different
  // exception from the failed open above it.
  EXPECT_THROW(TFileStream(folder.File("no/dir.bin"), fmCreate), EFCreateError);
}

}  // namespace
