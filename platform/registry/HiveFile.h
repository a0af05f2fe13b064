// Where HKEY_CURRENT_USER lives on disk and how it changes safely: reads see the file as last
// replaced; every change is made under an exclusive lock and reaches the file by atomic replace.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/registry/Hive.h"

namespace registry {

// The largest registry file that is read: 16 MiB.
inline constexpr std::size_t kMaxHiveFileSize = std::size_t{16} << 20;

// $XDG_CONFIG_HOME/quillmont/registry.txt ($HOME/.config when that is unset or relative);
// null when neither gives an absolute folder. Looked up anew on every call.
std::optional<std::filesystem::path> HiveFilePath();

// The file's contents as they are now; a missing file is an empty hive. ERROR_BADDB for a
// damaged file, which is left alone; ERROR_READ_FAULT for one that cannot be read, is not a
// regular file (it is opened without blocking), is larger than kMaxHiveFileSize, is a link
// into a missing folder or lies below something that is not a folder; ERROR_PATH_NOT_FOUND
// without a folder for it. The parsed file is kept and parsed again only when its identity,
// size or modification time changed. Nothing is said here: the callers say what they do about
// it (FindHiveProblem, DescribeProblem).
LONG LoadHive(std::shared_ptr<const Hive>& hive);

// While one lives, LoadHive on its own thread gives a damaged file as a repair reads it: the
// values of the lines that still read, with ERROR_SUCCESS. For the setup dialog's load, so its
// "OK" keeps those values; runs, writes and other threads still find the file damaged.
class ReadWhatStillReads {
 public:
  ReadWhatStillReads();
  ~ReadWhatStillReads();
  ReadWhatStillReads(const ReadWhatStillReads&) = delete;
  ReadWhatStillReads& operator=(const ReadWhatStillReads&) = delete;
};

// What a change does with a damaged file: fail on it and leave it as it is, or repair it: keep
// every value of the lines that still read, drop the damaged lines (and the values below a
// damaged key line), and keep the damaged file beside the new one as
// "<name>.damaged-YYYYMMDD-HHMMSS" (local time; "-1", "-2" ... added when that name is taken).
enum class Damaged { Refuse, KeepAside };

// Re-reads the file under the lock beside it, lets `change` edit the hive, and writes the
// result when `change` succeeded and altered something (a repair always writes). The new
// version is written into an unnamed file that gets a name only for the moment of its rename
// (a named copy where the filesystem has no unnamed files or hard links), so a signal leaves at
// most one copy, a complete one where there are unnamed files, which the next write removes
// with those of other killed writers. A symbolic link in the file's place stays: its target is
// replaced in its own folder. A new version takes the owner, group and mode of the file it
// replaces; a new file, lock file or folder takes the owner and group of the folder it is made
// in (a new file is private to its owner); where the writer or the filesystem refuses such a
// change, it is left out. A damaged file given way to is set aside before the new version is
// begun. The file, its folder and a folder made for it are synced. Returns `change`'s result or
// the file's error; on any error the file is unchanged and `cause`, when given, receives one
// line naming the file or folder and the system's reason (it is left empty for an error of
// `change`). A folder that cannot be synced does not fail the write, which is in the file:
// `cause` then says, on ERROR_SUCCESS, that the system could not confirm the new settings
// reached the disk; else it is left empty.
LONG UpdateHive(const std::function<LONG(Hive&)>& change, Damaged whenDamaged = Damaged::Refuse,
                std::string* cause = nullptr);

// Why the file cannot be read as it is now.
struct HiveProblem {
  enum class Kind { Damaged, Unreadable, NotAFolder, NoFolder };
  Kind kind;
  std::filesystem::path file;  // NotAFolder: what is in a folder's place on the way; empty for NoFolder
  int line = 0;                // Damaged: the first damaged line, counted from 1
  std::string reason;          // Unreadable: the system's reason, "not a regular file", "larger than 16 MiB"
};
// None when the file reads or is missing.
std::optional<HiveProblem> FindHiveProblem();
// "the settings file <path> is damaged at line <n>", "the settings file <path> cannot be read:
// <reason>", "the settings folder <path> is not a folder", "there is no folder for the settings
// file: neither XDG_CONFIG_HOME nor HOME is set".
std::string DescribeProblem(const HiveProblem& problem);

}  // namespace registry
