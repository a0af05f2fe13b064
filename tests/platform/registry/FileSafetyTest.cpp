// The registry file against what users and hostile setups put in its place: writers killed
// half-way, the order in which a writer names its files, a named pipe, an endless or huge file,
// a symbolic link, a chosen file mode and owner, a damaged file, a folder or file that cannot be
// written, filesystems that refuse links, unnamed files, mode changes or folder syncs, and edits
// made to the file behind the program's back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TempProfile.h"
#include "platform/registry/HiveFile.h"
#include "platform/registry/Registry.h"
#include "tests/Watchdog.h"
#include "tests/support/FileSizeCap.h"
#include "tests/support/FilesystemFaults.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kKey = "SOFTWARE\\Quillmont\\Rillmoor";

// One call of the writer's, as the preload recorded it; a name in the settings folder is given
// without the folder.
struct Call {
  std::string what;
  std::vector<std::string> args;
  std::string result;  // "0", a descriptor or a count, or "-1 ENAME"
  bool Succeeded() const { return !result.starts_with('-'); }
  bool Is(const std::string& name, const std::vector<std::string>& arguments) const {
    return what == name && args == arguments && Succeeded();
  }
};
using Calls = std::vector<Call>;

class FileSafetyTest : public TempProfile {
 protected:
  static void Write(const std::string& name, int value) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    reg.WriteInteger(name, value);
  }
  static int Read(const std::string& name) {
    TRegistry reg;
    if (!reg.OpenKey(kKey, false)) return -1;
    return reg.ReadInteger(name);
  }
  static LONG OpenResult() {
    HKEY key = nullptr;
    const LONG rc = RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &key);
    if (rc == ERROR_SUCCESS) RegCloseKey(key);
    return rc;
  }
  static LONG CreateResult() {
    HKEY key = nullptr;
    const LONG rc = RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                    nullptr, &key, nullptr);
    if (rc == ERROR_SUCCESS) RegCloseKey(key);
    return rc;
  }
  // One value written as a set of values is, into `kKey`.
  static LONG SetValue(const std::string& name, int value, registry::Damaged whenDamaged) {
    const registry::ValueToSet v{{name, REG_DWORD, {static_cast<BYTE>(value), 0, 0, 0}}};
    return registry::SetValues(HKEY_CURRENT_USER, kKey, KEY_ALL_ACCESS, {&v, 1}, whenDamaged);
  }
  static std::string TextOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A file of some size, so a write takes a while.
  static std::string PaddedFile() {
    std::string text = "QUILLMONT REGISTRY 1\n\n[" + std::string(kKey) + "]\n";
    for (int i = 0; i < 2000; ++i) text += "\"padding" + std::to_string(i) + "\"=\"" + std::string(40, 'p') + "\"\n";
    return text;
  }
  // Whether a writer's temporary copy is beside the file.
  bool CopyThere() const {
    const std::vector<std::string> names = Names(Folder());
    return std::any_of(names.begin(), names.end(), [](const std::string& name) { return name.starts_with("registry.txt.new-"); });
  }
  // What the writer program did: its exit status (-1 when killed) and what it said.
  struct Run {
    int status = -1;
    std::string said;
  };
  // Starts the writer program with `args`, under the filesystem faults named ("" for none), its
  // standard error into `said` (-1: closed), its calls recorded into `record` when given.
  static pid_t StartWriter(const std::vector<std::string>& args, const char* fault, int said = -1,
                           const fs::path* record = nullptr) {
    const pid_t child = ::fork();
    if (child != 0) return child;
    if (said >= 0) ::dup2(said, STDERR_FILENO);
    if (*fault != 0 || record != nullptr) UnderFilesystemFaults(fault, record != nullptr ? record->c_str() : nullptr);
    std::vector<char*> argv{const_cast<char*>(QM_REGISTRY_WRITER)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  static Run RunWriter(const std::vector<std::string>& args, const char* fault, const fs::path* record = nullptr) {
    int out[2];
    if (::pipe(out) != 0) return {};
    const pid_t child = StartWriter(args, fault, out[1], record);
    ::close(out[1]);
    Run run;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) run.said.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
  }
  static std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(folder, missing)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The calls of a writer run with `args` under `fault`, which is expected to succeed.
  Calls Recorded(const std::vector<std::string>& args, const char* fault) const {
    const fs::path log = Folder().parent_path() / "calls.log";
    fs::remove(log);
    const Run run = RunWriter(args, fault, &log);
    EXPECT_EQ(run.status, 0) << run.said;
    Calls calls;
    std::ifstream in(log);
    const std::string folder = Folder().string() + "/";
    for (std::string line; std::getline(in, line);) {
      const auto arrow = line.find(" -> ");
      Call call{{}, {}, line.substr(arrow + 4)};
      std::istringstream words(line.substr(0, arrow));
      words >> call.what;
      for (std::string word; words >> word;) call.args.push_back(word.starts_with(folder) ? word.substr(folder.size()) : word);
      calls.push_back(std::move(call));
    }
    return calls;
  }
};

bool IsCopyName(const std::string& name) { return name.starts_with("registry.txt.new-"); }
bool IsDamagedName(const std::string& name) { return name.starts_with("registry.txt.damaged-"); }
bool IsUnnamedFile(const std::string& source) { return source.starts_with("/proc/self/fd/") || source.starts_with("fd:"); }

// Where the first call that succeeded and `which` picks is; -1 when there is none.
std::ptrdiff_t Find(const Calls& calls, const std::function<bool(const Call&)>& which) {
  const auto at = std::find_if(calls.begin(), calls.end(), [&](const Call& c) { return c.Succeeded() && which(c); });
  return at == calls.end() ? -1 : at - calls.begin();
}

// Every name a run made in the settings folder or for it, in order.
std::vector<std::string> NamesMade(const Calls& calls) {
  std::vector<std::string> made;
  for (const auto& c : calls) {
    if (!c.Succeeded()) continue;
    if (c.what == "mkdir" || (c.what == "open" && c.args[1] != "unnamed")) made.push_back(fs::path(c.args[0]).filename());
    if (c.what == "link" || c.what == "linkat" || c.what == "rename" || c.what == "renameat2") made.push_back(c.args[1]);
  }
  return made;
}

// Where the filesystem has no unnamed files or hard links, a writer falls back on a named copy
// that a kill leaves behind; the next writer to take the lock clears such copies away, and
// only those: a user's own files of a like name stay.
TEST_F(FileSafetyTest, CopiesOfKilledWritersAreRemovedByTheNextWrite) {
  SetFileText(PaddedFile());
  const std::vector<std::string> users = {"registry.txt.new-backup", "registry.txt.new-Ab3xYz",
                                          "registry.txt.new-0123456789AB", "registry.txt.new-0123456789abc"};
  for (const std::string& name : users) std::ofstream(Folder() / name) << "mine";
  int left = 0;  // kills that left a copy behind
  for (int kill = 0; kill < 10; ++kill) {
    const pid_t child = StartWriter({"--forever", "busy=1"}, "no-hard-links");
    ASSERT_GT(child, 0);
    // Killed as soon as it is seen writing its copy.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!CopyThere() && std::chrono::steady_clock::now() < until) ::usleep(100);
    ::kill(child, SIGKILL);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    left += CopyThere();
  }
  EXPECT_GT(left, 0);  // else this test saw no killed writer's copy
  Write("after", 1);
  std::vector<std::string> expected = {"registry.lock", "registry.txt"};
  expected.insert(expected.end(), users.begin(), users.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(Folder()), expected);
  EXPECT_EQ(Read("after"), 1);
}

// Hosts and users end programs by any signal at any moment. The new version is an unnamed file
// until it is renamed into place, so a kill leaves the old file or the new one, whole, and no
// copy: none at all on a first run, whose file is given its name in one step.
TEST_F(FileSafetyTest, NoSignalLeavesACopyOrAPartFile) {
  constexpr int kValues = 2000;
  const auto writeAll = [](int value) {
    TRegValues values;
    for (int i = 0; i < kValues; ++i) values.AddInteger("v" + std::to_string(i), value);
    TRegistry().WriteValues(kKey, values);
  };
  // Every value there with one number, or no file: the number, or -1.
  const auto wholeVersion = [&]() -> int {
    if (!fs::exists(File())) return -1;
    TRegistry reg;
    if (!reg.OpenKey(kKey, false)) return -2;
    const int first = reg.ReadInteger("v0");
    for (int i = 1; i < kValues; ++i)
      if (!reg.ValueExists("v" + std::to_string(i)) || reg.ReadInteger("v" + std::to_string(i)) != first) return -3;
    return first;
  };
  // How long a writer lives, so kills land anywhere in its life.
  const auto start = std::chrono::steady_clock::now();
  const pid_t timed = ::fork();
  if (timed == 0) {
    writeAll(1);
    ::_exit(0);
  }
  ASSERT_EQ(::waitpid(timed, nullptr, 0), timed);
  const auto life = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  const std::string newVersion = FileText();
  std::minstd_rand random(std::random_device{}());
  std::uniform_int_distribution<long> moment(0, life.count() * 5 / 4);
  int killedFirstRuns = 0;
  for (const int signal : {SIGKILL, SIGINT, SIGHUP, SIGTERM}) {
    for (const bool firstRun : {true, false}) {
      for (int kill = 0; kill < 12; ++kill) {
        SCOPED_TRACE(std::string(strsignal(signal)) + (firstRun ? ", first run " : ", replace ") + std::to_string(kill));
        fs::remove_all(Folder());
        if (!firstRun) writeAll(0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
          writeAll(1);
          ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const int version = wholeVersion();
        if (firstRun) {
          EXPECT_TRUE(version == -1 || version == 1) << version;
          EXPECT_FALSE(CopyThere());
          killedFirstRuns += WIFSIGNALED(status);
        } else {
          EXPECT_TRUE(version == 0 || version == 1) << version;
          // A kill in the moment between naming the new version and its rename leaves that
          // name, the new version whole, for the next writer to remove.
          for (const std::string& name : Names(Folder())) {
            if (name.starts_with("registry.txt.new-")) {
              EXPECT_EQ(TextOf(Folder() / name), newVersion);
            }
          }
        }
      }
    }
  }
  EXPECT_GT(killedFirstRuns, 0);  // else no kill landed while a first run wrote
}

// The copy that a write names only for its rename: the index of its naming, whose very next
// call is that rename over the file; -1 when there is none.
std::ptrdiff_t ExpectNamedRightBeforeItsRename(const Calls& calls) {
  const auto named = Find(calls, [](const Call& c) { return c.what == "linkat" && IsCopyName(c.args[1]); });
  EXPECT_GE(named, 0) << "no unnamed copy was named";
  if (named < 0) return -1;
  EXPECT_TRUE(IsUnnamedFile(calls[named].args[0])) << calls[named].args[0];
  const bool renamedNext =
      named + 1 < std::ssize(calls) && calls[named + 1].Is("rename", {calls[named].args[1], "registry.txt"});
  EXPECT_TRUE(renamedNext) << "the call after the copy's naming: "
                           << (named + 1 < std::ssize(calls) ? calls[named + 1].what : "none");
  return named;
}

// A name that a named copy gets by a rename at `renamed`: the copy was opened under a copy name,
// written and synced before that rename.
void ExpectCompleteBeforeRenamed(const Calls& calls, std::ptrdiff_t renamed) {
  ASSERT_GE(renamed, 0);
  const std::string copy = calls[renamed].args[0];
  EXPECT_TRUE(IsCopyName(copy)) << copy;
  const auto opened = Find(calls, [&](const Call& c) { return c.what == "open" && c.args[0] == copy; });
  ASSERT_GE(opened, 0) << copy << " was not opened";
  const std::string fd = calls[opened].result;
  const auto onIt = [&](const char* what) {
    return std::any_of(calls.begin() + opened, calls.begin() + renamed,
                       [&](const Call& c) { return c.what == what && c.args[0] == fd && c.Succeeded(); });
  };
  EXPECT_TRUE(onIt("write")) << copy << " renamed before it was written";
  EXPECT_TRUE(onIt("fsync")) << copy << " renamed before it was synced";
}

// What a kill can leave follows from the order in which a writer names its files, which the
// preload records: a first run links its unnamed file straight into place and makes no other
// name; a replace names its copy only once all that can fail is done, its very next call the
// rename over the file; a repair keeps the damaged file aside before it names its copy.
TEST_F(FileSafetyTest, AWriterNamesItsCopyOnlyForItsRename) {
  Calls calls = Recorded({"v=1"}, "");
  EXPECT_EQ(NamesMade(calls), (std::vector<std::string>{"quillmont", "registry.lock", "registry.txt"}));
  const auto placed = Find(calls, [](const Call& c) { return c.what == "linkat" && c.args[1] == "registry.txt"; });
  ASSERT_GE(placed, 0) << "the first run's file was not linked into place";
  EXPECT_TRUE(IsUnnamedFile(calls[placed].args[0])) << calls[placed].args[0];

  ExpectNamedRightBeforeItsRename(Recorded({"v=2"}, ""));

  SetFileText("QUILLMONT REGISTRY 1\n[SOFTWARE]\ngarbage\n");
  calls = Recorded({"--repair", "v=3"}, "");
  const auto named = ExpectNamedRightBeforeItsRename(calls);
  const auto aside = Find(calls, [](const Call& c) { return c.what == "link" && IsDamagedName(c.args[1]); });
  EXPECT_GE(aside, 0) << "the damaged file was not kept aside";
  EXPECT_LT(aside, named) << "the damaged file was kept aside after the copy was named";
  EXPECT_EQ(Read("v"), 3);
}

// The names of the damaged files that a repair within the next 30 seconds would make, each taken
// by a file of its own.
std::vector<std::string> TakeTheDamagedNames(const fs::path& folder) {
  std::vector<std::string> taken;
  for (std::time_t second = std::time(nullptr), last = second + 30; second <= last; ++second) {
    std::tm local{};
    localtime_r(&second, &local);
    char name[64];
    std::strftime(name, sizeof name, "registry.txt.damaged-%Y%m%d-%H%M%S", &local);
    taken.push_back(name);
    if (!fs::exists(folder / name)) std::ofstream(folder / name) << "taken";
  }
  return taken;
}

// Where unnamed files cannot be named, or there are neither unnamed files nor hard links (and
// perhaps no rename that refuses to replace), a write takes a named copy, renamed into place once
// written and synced. A repair there keeps the damaged file aside as a copy that gets its
// damaged name only once complete and synced, and never over a file of that name.
TEST_F(FileSafetyTest, WithoutLinksToNamesCopiesAreNamedOnlyWhenComplete) {
  const std::string damaged = "QUILLMONT REGISTRY 1\n[SOFTWARE]\ngarbage\n";
  for (const char* fault : {"no-unnamed-links", "no-hard-links", "no-hard-links,plain-rename"}) {
    SCOPED_TRACE(fault);
    fs::remove_all(Folder());
    const auto placedBy = [](const Call& c) { return c.what == "rename" && c.args[1] == "registry.txt"; };
    Calls calls = Recorded({"v=1"}, fault);
    ExpectCompleteBeforeRenamed(calls, Find(calls, placedBy));

    SetFileText(damaged);
    const std::vector<std::string> taken = TakeTheDamagedNames(Folder());
    calls = Recorded({"--repair", "v=2"}, fault);
    const auto aside =
        Find(calls, [](const Call& c) { return c.what != "open" && c.args.size() > 1 && IsDamagedName(c.args[1]); });
    ASSERT_GE(aside, 0);
    // Where there are hard links, a second link needs no copy.
    if (calls[aside].what != "link") ExpectCompleteBeforeRenamed(calls, aside);
    EXPECT_EQ(Find(calls, [](const Call& c) { return c.what == "open" && IsDamagedName(c.args[0]); }), -1);
    const auto placed = Find(calls, placedBy);
    ExpectCompleteBeforeRenamed(calls, placed);
    EXPECT_LT(aside, placed);
    const std::string asideName = calls[aside].args[1];
    EXPECT_TRUE(std::ranges::any_of(taken, [&](const std::string& name) { return asideName == name + "-1"; })) << asideName;
    EXPECT_EQ(TextOf(Folder() / asideName), damaged);
    for (const std::string& name : taken) EXPECT_EQ(TextOf(Folder() / name), "taken");
    EXPECT_EQ(Read("v"), 2);
    EXPECT_EQ(Names(Folder()).size(), 3 + taken.size());
  }
}

// A program that ignores SIGTERM or handles it itself goes on writing through any number of
// them: the registry takes no part in what a signal does.
TEST_F(FileSafetyTest, SignalsTheProgramIgnoresOrHandlesDoNotFailItsWrites) {
  SetFileText(PaddedFile());
  for (const bool handled : {false, true}) {
    SCOPED_TRACE(handled ? "handled" : "ignored");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      struct sigaction action {};
      action.sa_handler = handled ? +[](int) {} : SIG_IGN;
      action.sa_flags = SA_RESTART;
      ::sigaction(SIGTERM, &action, nullptr);
      if (::write(ready[1], "r", 1) != 1) ::_exit(3);
      try {
        for (int i = 0; i < 100; ++i) {
          TRegistry reg;
          if (!reg.OpenKey(kKey, true)) ::_exit(2);
          reg.WriteInteger("busy", i);
        }
      } catch (const ERegistryException&) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    int status = 0;
    int sent = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
      ::kill(child, SIGTERM);
      ++sent;
      std::this_thread::sleep_for(std::chrono::microseconds(200));  // a few during each write
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_GT(sent, 1);
    EXPECT_EQ(Read("busy"), 99);
  }
}

// Neither hangs nor ends the program; both give the read error, for reads and writes alike.
TEST_F(FileSafetyTest, APipeOrAnEndlessFileInItsPlaceGivesTheReadError) {
  fs::create_directories(Folder());
  for (const char* kind : {"pipe", "endless", "huge"}) {
    SCOPED_TRACE(kind);
    fs::remove(File());
    if (kind == std::string("pipe")) {
      ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
    } else if (kind == std::string("endless")) {
      fs::create_symlink("/dev/zero", File());
    } else {
      SetFileText("QUILLMONT REGISTRY 1\n");
      fs::resize_file(File(), registry::kMaxHiveFileSize + 1);  // sparse: takes no room
    }
    const Watchdog watchdog(std::chrono::seconds(30), std::string("a registry call on a ") + kind);
    EXPECT_EQ(OpenResult(), ERROR_READ_FAULT);
    EXPECT_EQ(CreateResult(), ERROR_READ_FAULT);
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey(kKey, true));
  }
}

TEST_F(FileSafetyTest, AWriteThroughALinkReplacesItsTargetInItsOwnFolder) {
  const fs::path elsewhere = Folder().parent_path() / "elsewhere";
  fs::create_directories(elsewhere);
  fs::create_directories(Folder());
  fs::create_symlink("../elsewhere/settings.txt", File());  // dangling until the first write
  Write("v", 1);
  Write("v", 2);
  EXPECT_TRUE(fs::is_symlink(File()));
  EXPECT_EQ(fs::read_symlink(File()), "../elsewhere/settings.txt");
  EXPECT_EQ(Names(elsewhere), std::vector<std::string>{"settings.txt"});
  EXPECT_EQ(Names(Folder()), (std::vector<std::string>{"registry.lock", "registry.txt"}));
  EXPECT_NE(FileText().find("\"v\"=dword:00000002"), std::string::npos);
  EXPECT_EQ(Read("v"), 2);
}

TEST_F(FileSafetyTest, AWriteKeepsTheFilesModeAndANewFileIsPrivate) {
  Write("v", 1);
  EXPECT_EQ(fs::status(File()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  Write("v", 2);
  EXPECT_EQ(fs::status(File()).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(Read("v"), 2);
}

// The registry says nothing itself: the run or the dialog says what it does about the file, once.
TEST_F(FileSafetyTest, ADamagedFileIsDescribedWithItsLineAndLeftToTheCallersToSay) {
  SetFileText("QUILLMONT REGISTRY 1\n[SOFTWARE]\n\"v\"=dword:zz\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(OpenResult(), ERROR_BADDB);
  EXPECT_EQ(CreateResult(), ERROR_BADDB);
  EXPECT_EQ(OpenResult(), ERROR_BADDB);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  const std::string described = "the settings file " + File().string() + " is damaged at line 3";
  const auto problem = registry::FindHiveProblem();
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->kind, registry::HiveProblem::Kind::Damaged);
  EXPECT_EQ(problem->file, File());
  EXPECT_EQ(problem->line, 3);
  EXPECT_EQ(registry::DescribeProblem(*problem), described);
}

// The setup dialog's "OK": the damaged file is kept beside the new one, and the writes go on.
TEST_F(FileSafetyTest, AWriteThatKeepsADamagedFileAsideStartsANewFile) {
  const std::string damaged = "QUILLMONT REGISTRY 1\n[SOFTWARE]\ngarbage\n";
  SetFileText(damaged);
  testing::internal::CaptureStderr();
  EXPECT_EQ(CreateResult(), ERROR_BADDB);
  EXPECT_EQ(SetValue("v", 7, registry::Damaged::Refuse), ERROR_BADDB);
  EXPECT_EQ(FileText(), damaged);
  EXPECT_EQ(SetValue("v", 7, registry::Damaged::KeepAside), ERROR_SUCCESS);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(Read("v"), 7);
  EXPECT_FALSE(registry::FindHiveProblem());
  const std::vector<std::string> names = Names(Folder());
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], "registry.lock");
  EXPECT_EQ(names[1], "registry.txt");
  const std::string aside = names[2];
  EXPECT_TRUE(aside.starts_with("registry.txt.damaged-")) << aside;
  EXPECT_EQ(aside.size(), std::string("registry.txt.damaged-20240101-120000").size()) << aside;
  EXPECT_EQ(TextOf(Folder() / aside), damaged);

  // A sound file is not set aside; a second damaged one whose name is taken (the names of
  // this second and the next ones are) gets a name of its own.
  EXPECT_EQ(SetValue("v", 8, registry::Damaged::KeepAside), ERROR_SUCCESS);
  EXPECT_EQ(Names(Folder()).size(), 3u);
  SetFileText(damaged);
  const std::vector<std::string> taken = TakeTheDamagedNames(Folder());
  const std::vector<std::string> before = Names(Folder());
  EXPECT_EQ(SetValue("v", 9, registry::Damaged::KeepAside), ERROR_SUCCESS);
  EXPECT_EQ(Read("v"), 9);
  std::vector<std::string> added;
  const std::vector<std::string> after = Names(Folder());
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
  ASSERT_EQ(added.size(), 1u);
  EXPECT_TRUE(std::any_of(taken.begin(), taken.end(), [&](const std::string& name) { return added[0] == name + "-1"; }))
      << added[0];
  EXPECT_EQ(TextOf(Folder() / added[0]), damaged);
}

// A full disk: the new file cannot be written, so the damaged one stays where it is, and
// nothing is left beside it.
TEST_F(FileSafetyTest, ADamagedFileStaysInPlaceWhenItsReplacementCannotBeWritten) {
  const std::string damaged = "QUILLMONT REGISTRY 1\n[SOFTWARE]\ngarbage\n";
  SetFileText(damaged);
  testing::internal::CaptureStderr();
  {
    const FileSizeCap cap(16);
    EXPECT_EQ(SetValue("v", 7, registry::Damaged::KeepAside), ERROR_WRITE_FAULT);
  }
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(FileText(), damaged);
  EXPECT_EQ(Names(Folder()), (std::vector<std::string>{"registry.lock", "registry.txt"}));
}

// A full disk where there are no unnamed files: the write says the disk's cause, which the named
// copy met, not that unnamed files are not to be had.
TEST_F(FileSafetyTest, AWriteThatFailsWithoutUnnamedFilesSaysTheNamedCopysCause) {
  Write("v", 1);
  Run run;
  {
    const FileSizeCap cap(16);  // the writer inherits it
    run = RunWriter({"v=2"}, "no-hard-links");
  }
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.said, "Failed to set data for 'v'\nthe settings file " + File().string() + " cannot be written: File too large\n");
  EXPECT_EQ(Read("v"), 1);
}

// Runs `work` in a child process as a user whom mode bits hold (root passes them by); its exit
// status.
int AsUserHeldByModes(const std::function<int()>& work) {
  const pid_t child = ::fork();
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(100);
    ::_exit(work());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Lets the user of AsUserHeldByModes reach `folder` wherever the temporary folder lies: each
// folder on the way that others cannot pass through is opened for passing through, not listing.
void OpenTheWayTo(const fs::path& folder) {
  if (::geteuid() != 0) return;  // no other user: the test's own is the one the modes hold
  for (fs::path way = fs::canonical(folder).parent_path();; way = way.parent_path()) {
    if ((fs::status(way).permissions() & fs::perms::others_exec) == fs::perms::none)
      fs::permissions(way, fs::perms::others_exec, fs::perm_options::add);
    if (way == way.root_path()) break;
  }
}

struct Unwritable {
  const char* Name;
  bool WithFile;  // the file and the lock file are there
  fs::perms FolderMode;
  fs::perms FileMode;
  LONG Result;
};

// A folder that takes no new file (before and after the lock file exists) and a file that
// cannot be read refuse a set of values whole, and leave the folder as it was.
TEST_F(FileSafetyTest, ASetIsRefusedWholeWhereTheModesForbidIt) {
  using enum fs::perms;
  const fs::perms readOnly = all & ~(owner_write | group_write | others_write);
  for (const Unwritable& c : {Unwritable{"read-only folder, no lock yet", false, readOnly, none, ERROR_WRITE_FAULT},
                              Unwritable{"read-only folder", true, readOnly, all, ERROR_WRITE_FAULT},
                              Unwritable{"unreadable file", true, all, none, ERROR_READ_FAULT}}) {
    SCOPED_TRACE(c.Name);
    fs::remove_all(Folder());
    OpenTheWayTo(Folder().parent_path());
    fs::permissions(Folder().parent_path(), all);  // the other user passes through
    if (c.WithFile) {
      Write("kept", 1);
      fs::permissions(Folder() / "registry.lock", all);
      fs::permissions(File(), c.FileMode);
    } else {
      fs::create_directories(Folder());
    }
    fs::permissions(Folder(), c.FolderMode);
    const std::vector<std::string> names = Names(Folder());
    const std::string text = FileText();
    testing::internal::CaptureStderr();
    EXPECT_EQ(AsUserHeldByModes([&] { return static_cast<int>(SetValue("v", 7, registry::Damaged::KeepAside)); }),
              c.Result);
    testing::internal::GetCapturedStderr();
    fs::permissions(Folder(), all);
    EXPECT_EQ(Names(Folder()), names);
    EXPECT_EQ(FileText(), text);
  }
}

// Whose a file is: "<uid>:<gid> <mode in octal>".
std::string OwnerAndMode(const fs::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return "missing";
  char text[64];
  std::snprintf(text, sizeof text, "%u:%u %o", status.st_uid, status.st_gid, status.st_mode & 07777);
  return text;
}

// Root's write into a user's settings (sudo keeping HOME, an administrator's script): the folder
// and lock file it makes and a new file are the folder owner's; a new version keeps the owner,
// group and mode of the file it replaces, set-group-ID too (an owner change clears it), and so
// does a damaged file kept aside as a copy; the user's own writes then go on.
TEST_F(FileSafetyTest, RootsWriteLeavesTheUsersFilesTheUsers) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can write into another user's folder";
  constexpr uid_t kNobody = 65534;
  const fs::path root = Folder().parent_path();
  OpenTheWayTo(root);
  ASSERT_EQ(::chown(root.c_str(), kNobody, kNobody), 0);
  Write("v", 1);
  EXPECT_EQ(OwnerAndMode(Folder()).substr(0, 12), "65534:65534 ");
  EXPECT_EQ(OwnerAndMode(Folder() / "registry.lock"), "65534:65534 600");
  EXPECT_EQ(OwnerAndMode(File()), "65534:65534 600");

  ASSERT_EQ(::chmod(File().c_str(), 02770), 0);
  Write("v", 2);
  EXPECT_EQ(OwnerAndMode(File()), "65534:65534 2770");

  const std::string damaged = "QUILLMONT REGISTRY 1\n[SOFTWARE]\ngarbage\n";
  SetFileText(damaged);
  EXPECT_EQ(RunWriter({"--repair", "v=3"}, "no-hard-links").status, 0);
  EXPECT_EQ(OwnerAndMode(File()), "65534:65534 2770");
  const std::vector<std::string> names = Names(Folder());
  ASSERT_EQ(names.size(), 3u);
  EXPECT_TRUE(names[2].starts_with("registry.txt.damaged-")) << names[2];
  EXPECT_EQ(OwnerAndMode(Folder() / names[2]), "65534:65534 2770");
  EXPECT_EQ(TextOf(Folder() / names[2]), damaged);

  testing::internal::CaptureStderr();
  EXPECT_EQ(AsUserHeldByModes([&] { return static_cast<int>(SetValue("v", 4, registry::Damaged::Refuse)); }), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(Read("v"), 4);
}

// Runs `work` in a child process, as a user whom mode bits hold when `asNobody`; what it returned.
std::string InChild(bool asNobody, const std::function<std::string()>& work) {
  int out[2];
  if (::pipe(out) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    ::freopen("/dev/null", "w", stderr);
    constexpr uid_t kNobody = 65534;
    if (asNobody && ::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
      ::_exit(100);
    const std::string result = work();
    const bool written = ::write(out[1], result.data(), result.size()) == static_cast<ssize_t>(result.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(out[1]);
  std::string result;
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) result.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  ::waitpid(child, nullptr, 0);
  return result;
}

// Whatever keeps the file from being read or written, the dialog can name the file (or the
// folder in whose place something else is) and the reason when it opens, and a failed write says
// them in the exception's Cause; the registry itself says nothing on standard error, and the
// file and its folder stay as they were.
TEST_F(FileSafetyTest, TroubleWithTheFileIsNamedWithItsCause) {
  const fs::path root = Folder().parent_path();
  const std::string file = File().string();
  const std::string unreadable = "the settings file " + file + " cannot be read: ";
  const std::string unwritable = "the settings file " + file + " cannot be written: ";
  const std::string noFolder = "there is no folder for the settings file: neither XDG_CONFIG_HOME nor HOME is set";
  using enum fs::perms;
  struct Case {
    const char* what;
    std::function<void()> make;
    bool asNobody;
    rlim_t sizeCap;  // 0: none
    std::string problem, cause;
    bool noEnvironment = false;  // HOME and XDG_CONFIG_HOME unset
  };
  const Case cases[] = {
      {"a sound file", [&] { Write("v", 1); }, false, 0, "", ""},
      {"no file", [] {}, false, 0, "", ""},
      {"mode 000", [&] { Write("v", 1); fs::permissions(File(), none); fs::permissions(Folder() / "registry.lock", all); },
       true, 0, unreadable + "Permission denied", unreadable + "Permission denied"},
      {"another owner's file and lock", [&] { Write("v", 1); }, true, 0,
       unreadable + "Permission denied", unwritable + "Permission denied"},
      {"larger than 16 MiB", [&] { SetFileText("QUILLMONT REGISTRY 1\n"); fs::resize_file(File(), registry::kMaxHiveFileSize + 1); },
       false, 0, unreadable + "larger than 16 MiB", unreadable + "larger than 16 MiB"},
      {"a named pipe", [&] { fs::create_directories(Folder()); ::mkfifo(File().c_str(), 0600); }, false, 0,
       unreadable + "not a regular file", unreadable + "not a regular file"},
      {"a folder", [&] { fs::create_directories(File()); }, false, 0,
       unreadable + "not a regular file", unreadable + "not a regular file"},
      {"/dev/zero", [&] { fs::create_directories(Folder()); fs::create_symlink("/dev/zero", File()); }, false, 0,
       unreadable + "not a regular file", unreadable + "not a regular file"},
      {"a link into a missing folder", [&] { fs::create_directories(Folder()); fs::create_symlink("../gone/registry.txt", File()); },
       false, 0, unreadable + "a link into the missing folder " + (Folder() / "../gone").string(),
       unreadable + "a link into the missing folder " + (Folder() / "../gone").string()},
      {"a damaged file", [&] { SetFileText("QUILLMONT REGISTRY 1\n[A]\n\"v\"=dword:0000001\n"); }, false, 0,
       "the settings file " + file + " is damaged at line 3", "the settings file " + file + " is damaged at line 3"},
      {"a read-only folder", [&] {
         Write("v", 1);
         for (const fs::path& path : {File(), Folder() / "registry.lock"}) fs::permissions(path, all);
         fs::permissions(Folder(), all & ~(owner_write | group_write | others_write));
       },
       true, 0, "", unwritable + "Permission denied"},
      {"a file-size limit", [&] { Write("v", 1); }, false, 16, "", unwritable + "File too large"},
      {"a file in the folder's place", [&] { std::ofstream(Folder()) << "x"; }, false, 0,
       "the settings folder " + Folder().string() + " is not a folder",
       "the settings folder " + Folder().string() + " is not a folder"},
      {"neither HOME nor XDG_CONFIG_HOME", [] {}, false, 0, noFolder, noFolder, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Folder());
    OpenTheWayTo(root);
    fs::permissions(root, all);  // the other user passes through
    c.make();
    // The lock file beside the file may come and go; the file and any other name may not.
    const auto namesBesideTheLock = [&] {
      std::vector<std::string> names = Names(Folder());
      std::erase(names, "registry.lock");
      return names;
    };
    const std::string said = InChild(c.asNobody, [&] {
      testing::internal::CaptureStderr();
      if (c.noEnvironment) {
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("HOME");
      }
      const std::vector<std::string> names = namesBesideTheLock();
      const std::string text = fs::is_regular_file(File()) ? FileText() : "";  // a named pipe would block
      const auto problem = registry::FindHiveProblem();
      std::string result = (problem ? registry::DescribeProblem(*problem) : "") + "\n";
      std::optional<FileSizeCap> cap;
      if (c.sizeCap != 0) cap.emplace(c.sizeCap);
      TRegValues values;
      values.AddInteger("v", 2);
      try {
        TRegistry().WriteValues(kKey, values);
      } catch (const ERegistryException& e) {
        result += e.Message + "\n" + e.Cause;
      }
      cap.reset();
      if (const std::string stderrText = testing::internal::GetCapturedStderr(); !stderrText.empty())
        result += "\nsaid: " + stderrText;
      if (!c.cause.empty() && (namesBesideTheLock() != names || (fs::is_regular_file(File()) ? FileText() : "") != text))
        result += "\nthe folder changed";
      return result;
    });
    std::error_code noFolder;
    fs::permissions(Folder(), all, noFolder);
    EXPECT_EQ(said, c.problem + "\n" + (c.cause.empty() ? "" : "Failed to set data for 'v'\n" + c.cause));
  }
}

// A write through the open key says its cause as a set of values does.
TEST_F(FileSafetyTest, AWriteOfOneValueSaysItsCause) {
  Write("v", 1);
  const std::string said = InChild(false, [] {
    TRegistry reg;
    if (!reg.OpenKey(kKey, false)) return std::string("not opened");
    const FileSizeCap cap(16);
    try {
      reg.WriteInteger("w", 2);
    } catch (const ERegistryException& e) {
      return e.Message + "\n" + e.Cause;
    }
    return std::string("written");
  });
  EXPECT_EQ(said, "Failed to set data for 'w'\nthe settings file " + File().string() + " cannot be written: File too large");
  EXPECT_EQ(Names(Folder()), (std::vector<std::string>{"registry.lock", "registry.txt"}));
}

// The waterfall's "OK" over a file whose waterfall key holds a damaged line: the fountain's
// key comes through as it was, and so does every waterfall value that still reads. The same
// where the filesystem has no hard links (vfat, exFAT, many FUSE mounts), where unnamed files
// cannot be named, and where besides mode changes and renames that refuse to replace are not to
// be had (FUSE's FAT): the damaged file is then kept aside as a copy.
TEST_F(FileSafetyTest, ARepairKeepsEveryValueThatStillReads) {
  const std::string fountain = "[SOFTWARE\\Quillmont\\Sorrelin]\n\"City\"=\"Oslo\"\n\"Gamma\"=dword:00000080\n";
  const std::string damaged = "QUILLMONT REGISTRY 1\n\n[SOFTWARE\\Quillmont\\Rillmoor]\n\"Clock\"=dword:00000001\n"
                              "\"Gamma\"=dword:0000001\n\n" + fountain;
  for (const char* fault : {"", "no-hard-links", "no-unnamed-links", "no-hard-links,no-mode-changes,plain-rename"}) {
    SCOPED_TRACE(fault);
    fs::remove_all(Folder());
    SetFileText(damaged);
    const Run run = RunWriter({"--repair", "Speed=7"}, fault);
    EXPECT_EQ(run.status, 0) << run.said;
    EXPECT_NE(FileText().find("\n" + fountain), std::string::npos) << FileText();
    EXPECT_NE(FileText().find("[SOFTWARE\\Quillmont\\Rillmoor]\n\"Clock\"=dword:00000001\n\"Speed\"=dword:00000007\n"),
              std::string::npos) << FileText();
    EXPECT_EQ(FileText().find("Gamma\"=dword:0000001\n"), std::string::npos);
    const std::vector<std::string> names = Names(Folder());
    ASSERT_EQ(names.size(), 3u);
    EXPECT_TRUE(names[2].starts_with("registry.txt.damaged-")) << names[2];
    EXPECT_EQ(TextOf(Folder() / names[2]), damaged);
    // Later writes go on as before there.
    EXPECT_EQ(RunWriter({"Speed=8"}, fault).status, 0);
    EXPECT_EQ(Read("Speed"), 8);
    EXPECT_EQ(Names(Folder()), names);
  }
}

// A folder that cannot be synced may lose its new entries if the power goes, but the file
// holds the new values: the write succeeds and says that the system could not confirm they
// reached the disk, on a first run (whose new folder is synced into its parent), on later
// writes, and once for values written one by one.
TEST_F(FileSafetyTest, AFolderThatCannotBeSyncedStoresAndSaysSo) {
  const std::string doubt = "the settings file " + File().string() +
                            " holds the new settings, but the system could not confirm that they reached the disk: "
                            "Input/output error\n";
  Run run = RunWriter({"v=1"}, "folder-sync");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.said, doubt);
  EXPECT_EQ(Read("v"), 1);
  run = RunWriter({"v=2"}, "folder-sync");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.said, doubt);
  EXPECT_EQ(Read("v"), 2);
  run = RunWriter({"--one-by-one", "v=3", "w=4"}, "folder-sync");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.said, "registry_writer: " + doubt);
  EXPECT_EQ(Read("v"), 3);
  EXPECT_EQ(Read("w"), 4);
  EXPECT_EQ(Names(Folder()), (std::vector<std::string>{"registry.lock", "registry.txt"}));
}

// The parsed file is kept, but an edit behind the program's back is seen at once.
TEST_F(FileSafetyTest, EditsInPlaceAreSeen) {
  Write("v", 1);
  ASSERT_EQ(Read("v"), 1);
  const auto editInPlace = [&](const std::string& from, const std::string& to) {
    std::string text = FileText();
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, from.size(), to);
    const int fd = ::open(File().c_str(), O_WRONLY | O_TRUNC);  // the same file, not a new one
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
  };
  const auto before = fs::last_write_time(File());
  editInPlace("dword:00000001", "dword:00000002");  // the same size
  fs::last_write_time(File(), before + std::chrono::seconds(1));
  EXPECT_EQ(Read("v"), 2);
  editInPlace("\"v\"=dword:00000002", "\"v\"=dword:00000003\n\"w\"=dword:00000004");  // longer
  EXPECT_EQ(Read("v"), 3);
  EXPECT_EQ(Read("w"), 4);
}

}  // namespace
