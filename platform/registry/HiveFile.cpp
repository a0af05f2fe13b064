// The registry file: lock-free reads of the last complete version, kept parsed while the file in
// place is unchanged, and read-modify-write under flock: the new version is written into a new
// file in the same folder, given the old one's owner and mode, synced and renamed over the file;
// a damaged file that gives way is kept under a name of its own first.
#include "platform/registry/HiveFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/registry/HiveText.h"
#include "platform/registry/TemporaryCopy.h"
#include "platform/registry/WinReg.h"

namespace registry {

namespace {

// Owns one open file descriptor.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor& operator=(FileDescriptor&&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

std::optional<std::filesystem::path> AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::filesystem::path(value);
}

// The system's reason in its own words, whatever the locale; safe on any thread.
std::string Reason(int error) {
  const char* text = ::strerrordesc_np(error);
  return text != nullptr ? text : "error " + std::to_string(error);
}

std::string FileName(const std::filesystem::path& file) { return "the settings file " + file.string(); }

std::string CannotWrite(const std::filesystem::path& file, int error) {
  return FileName(file) + " cannot be written: " + Reason(error);
}

std::string Unconfirmed(const std::filesystem::path& file, int error) {
  return FileName(file) + " holds the new settings, but the system could not confirm that they reached the disk: " +
         Reason(error);
}

// What a filesystem or the writer's rights refuse outright: hard links and unnamed files (vfat,
// exFAT, many FUSE mounts), a mode change (FUSE), an owner change (a writer who is not root).
bool Refused(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOSYS; }

// Makes what `fd` opened `owner`'s and `group`'s where the writer may; a change that is refused
// leaves it as it is. 0 or the errno of another failure.
int GiveTo(int fd, uid_t owner, gid_t group) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return errno;
  if (status.st_uid == owner && status.st_gid == group) return 0;
  // EINVAL: an owner that this user namespace cannot name.
  if (::fchown(fd, owner, group) == 0 || Refused(errno) || errno == EINVAL) return 0;
  return errno;
}

// A folder or lock file that a write makes is the owner's and group's of the folder it is made
// in, as a new settings file is: root's write into a user's folder leaves nothing the user cannot
// use. 0 or the errno.
int GiveToOwnerOf(int fd, const std::filesystem::path& folder) {
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) return errno;
  return GiveTo(fd, status.st_uid, status.st_gid);
}

// Reads to the end: 0, the errno of a failed read, or EFBIG when there is more than `limit`.
int ReadAll(int fd, std::string& text, std::size_t limit) {
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (text.size() + static_cast<std::size_t>(n) > limit) return EFBIG;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

// 0 or the errno of the failed write. A short write is followed by another that gives the
// cause (EFBIG past a file-size limit, ENOSPC on a full disk).
int WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// Makes the entries of a folder durable: 0 or the errno. A filesystem that cannot sync a
// folder at all (EINVAL) has nothing more to offer and is not a failure.
int SyncFolder(const std::filesystem::path& folder) {
  FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return errno;
  if (::fsync(fd.get()) != 0 && errno != EINVAL) return errno;
  return 0;
}

// Which version of the file a descriptor reads. Files are replaced, not rewritten, so a new
// version is a new inode; an edit in place changes the size or the times.
struct Identity {
  dev_t device;
  ino_t inode;
  off_t size;
  std::int64_t modified;  // nanoseconds
  std::int64_t changed;

  explicit Identity(const struct stat& s)
      : device(s.st_dev), inode(s.st_ino), size(s.st_size),
        modified(s.st_mtim.tv_sec * std::int64_t{1000000000} + s.st_mtim.tv_nsec),
        changed(s.st_ctim.tv_sec * std::int64_t{1000000000} + s.st_ctim.tv_nsec) {}
  bool operator==(const Identity&) const = default;
};

// One version of the file as parsed. The version's descriptor stays open, so its inode number
// cannot pass to another file while it is kept.
struct Parsed {
  Identity identity;
  FileDescriptor held;
  std::shared_ptr<const Hive> hive;  // the values of the lines that read
  int damagedLine = 0;               // the first damaged line; 0 for a sound file
};

// The version parsed last, shared by every thread of the process.
class ParsedFile {
 public:
  std::shared_ptr<const Parsed> Find(const Identity& identity) {
    std::lock_guard lock(mutex_);
    return last_ && last_->identity == identity ? last_ : nullptr;
  }
  void Keep(std::shared_ptr<const Parsed> parsed) {
    std::lock_guard lock(mutex_);
    last_ = std::move(parsed);
  }

 private:
  std::mutex mutex_;
  std::shared_ptr<const Parsed> last_;
};

// How many ReadWhatStillReads live on this thread.
thread_local int readingWhatStillReads = 0;

ParsedFile& TheParsedFile() {
  static auto* parsed = new ParsedFile;  // never destroyed: a reader may run during exit
  return *parsed;
}

// Whose a new version is and its permission bits: those of the file it replaces. A new file is
// the owner's and group's of its folder, and private (no mode set).
struct Keep {
  uid_t owner;
  gid_t group;
  std::optional<mode_t> mode;
};

struct Loaded {
  std::shared_ptr<const Hive> hive;  // set when the file read; for ERROR_BADDB the lines that read
  int damagedLine = 0;               // set for ERROR_BADDB
  std::string reason;                // set for ERROR_READ_FAULT
  std::filesystem::path notAFolder;  // set for ERROR_READ_FAULT when a folder on the way is not one
  std::optional<Keep> keep;          // the file's owner, group and mode; none without a file
};

LONG Unreadable(Loaded& out, std::string reason) {
  out.reason = std::move(reason);
  return ERROR_READ_FAULT;
}

// The file a write replaces: where the symbolic links in the file's place lead, so the links
// stay. Null for a loop of links or a link that cannot be read.
std::optional<std::filesystem::path> LinkTarget(std::filesystem::path file) {
  for (int hop = 0; hop < 40; ++hop) {
    struct stat status {};
    if (::lstat(file.c_str(), &status) != 0) return errno == ENOENT ? std::optional(file) : std::nullopt;
    if (!S_ISLNK(status.st_mode)) return file;
    std::string target(static_cast<std::size_t>(status.st_size) + 1, '\0');
    const ssize_t n = ::readlink(file.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return std::nullopt;
    target.resize(static_cast<std::size_t>(n));
    file = target.front() == '/' ? std::filesystem::path(target) : file.parent_path() / target;
  }
  return std::nullopt;
}

// The folder a symbolic link in the file's place leads into when that folder is missing: no
// write could make the file there.
std::optional<std::filesystem::path> MissingFolderOfLink(const std::filesystem::path& file) {
  const auto target = LinkTarget(file);
  if (!target || *target == file) return std::nullopt;
  struct stat status {};
  if (::stat(target->parent_path().c_str(), &status) == 0) return std::nullopt;
  return target->parent_path();
}

// Walks from `folder` up to the first folder that exists: the missing ones on the way, `folder`
// first. 0, or the errno with the path of the first that cannot be looked at or is not a folder
// (ENOTDIR) in `failed`.
int MissingFolders(const std::filesystem::path& folder, std::vector<std::filesystem::path>& missing,
                   std::filesystem::path& failed) {
  for (auto at = folder; at != at.parent_path(); at = at.parent_path()) {
    struct stat status {};
    if (::stat(at.c_str(), &status) == 0) {
      if (S_ISDIR(status.st_mode)) break;
      failed = at;
      return ENOTDIR;
    }
    // ENOTDIR: something further up is not a folder.
    if (errno != ENOENT && errno != ENOTDIR) {
      failed = at;
      return errno;
    }
    missing.push_back(at);
  }
  return 0;
}

// Reads the version of the file that is in place now.
LONG LoadFile(const std::filesystem::path& file, Loaded& out) {
  // Without blocking: a named pipe in the file's place must not hang the read.
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) {
    const int error = errno;
    if (error == ENOTDIR) {
      std::vector<std::filesystem::path> missing;
      if (MissingFolders(file.parent_path(), missing, out.notAFolder) != ENOTDIR) out.notAFolder.clear();
    }
    if (error != ENOENT) return Unreadable(out, Reason(error));
    if (const auto folder = MissingFolderOfLink(file)) return Unreadable(out, "a link into the missing folder " + folder->string());
    static const auto empty = std::make_shared<const Hive>();
    out = Loaded{empty, 0, {}, {}, std::nullopt};
    return ERROR_SUCCESS;
  }
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return Unreadable(out, Reason(errno));
  if (!S_ISREG(status.st_mode)) return Unreadable(out, "not a regular file");
  if (static_cast<std::uintmax_t>(status.st_size) > kMaxHiveFileSize) return Unreadable(out, "larger than 16 MiB");
  out.keep = Keep{status.st_uid, status.st_gid, status.st_mode & 07777};
  const Identity identity(status);
  std::shared_ptr<const Parsed> parsed = TheParsedFile().Find(identity);
  if (!parsed) {
    std::string text;
    // A file that grows while it is read is bounded too.
    if (const int error = ReadAll(fd.get(), text, kMaxHiveFileSize); error != 0)
      return Unreadable(out, error == EFBIG ? "larger than 16 MiB" : Reason(error));
    int damagedLine = 0;
    auto hive = std::make_shared<const Hive>(ReadHive(text, &damagedLine));
    auto version = std::make_shared<const Parsed>(Parsed{identity, std::move(fd), std::move(hive), damagedLine});
    TheParsedFile().Keep(version);
    parsed = std::move(version);
  }
  out.hive = parsed->hive;
  out.damagedLine = parsed->damagedLine;
  return parsed->damagedLine == 0 ? ERROR_SUCCESS : ERROR_BADDB;
}

// Why the file, read as `rc` says, cannot be used.
HiveProblem ProblemOf(const std::filesystem::path& file, LONG rc, const Loaded& loaded) {
  if (rc == ERROR_BADDB) return {HiveProblem::Kind::Damaged, file, loaded.damagedLine, {}};
  if (!loaded.notAFolder.empty()) return {HiveProblem::Kind::NotAFolder, loaded.notAFolder, 0, {}};
  return {HiveProblem::Kind::Unreadable, file, 0, loaded.reason};
}

// Makes `folder` and its missing parents, each its parent's owner's and synced into its parent,
// so a first run's folder survives a power cut: 0, or the errno with the folder that could not be
// made (or the one on the way that is not a folder: ENOTDIR). A sync that fails leaves its errno
// in `unsynced` (when that is still 0) and the folders made.
int MakeFolder(const std::filesystem::path& folder, std::filesystem::path& failed, int& unsynced) {
  std::vector<std::filesystem::path> missing;
  if (const int error = MissingFolders(folder, missing, failed); error != 0) return error;
  for (auto at = missing.rbegin(); at != missing.rend(); ++at) {
    failed = *at;
    if (::mkdir(at->c_str(), 0777) == 0) {
      // Not followed: only the folder just made is given away.
      const FileDescriptor made(::open(at->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!made.valid()) return errno;
      if (const int error = GiveToOwnerOf(made.get(), at->parent_path()); error != 0) return error;
    } else if (errno != EEXIST) {
      return errno;
    }
    if (const int error = SyncFolder(at->parent_path()); error != 0 && unsynced == 0) unsynced = error;
  }
  return 0;
}

// Copies are made and named only under the lock, so one found by the lock's holder is a killed
// writer's. Only names of the form writers make are touched.
void RemoveStaleCopies(const std::filesystem::path& file) {
  const std::string fileName = file.filename().string();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error))
    if (TemporaryCopy::IsCopyName(entry.path().filename().string(), fileName)) ::unlink(entry.path().c_str());
}

// Makes a new copy `keep`'s as far as the writer and the filesystem allow (the owner and group
// first: changing them may clear mode bits), writes `text` into it and syncs it: 0 or the errno.
int Fill(int fd, std::string_view text, const Keep& keep) {
  if (const int error = GiveTo(fd, keep.owner, keep.group); error != 0) return error;
  if (keep.mode && ::fchmod(fd, *keep.mode) != 0 && !Refused(errno)) return errno;
  if (const int error = WriteAll(fd, text); error != 0) return error;
  return ::fsync(fd) == 0 ? 0 : errno;
}

// A complete, synced copy of `file`'s bytes, `keep`'s, under a copy name, for a filesystem without
// hard links: a repair killed meanwhile leaves only a name of the form the next writer removes.
// 0 or the errno.
int CopyOf(const std::filesystem::path& file, const Keep& keep, std::optional<TemporaryCopy>& copy) {
  std::string text;
  {
    FileDescriptor in(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!in.valid()) return errno;
    if (const int error = ReadAll(in.get(), text, kMaxHiveFileSize); error != 0) return error;
  }
  copy.emplace(file, TemporaryCopy::Kind::Named);
  if (copy->Error() != 0) return copy->Error();
  return Fill(copy->Descriptor(), text, keep);
}

// Keeps a damaged `file` under "<name>.damaged-YYYYMMDD-HHMMSS" (local time) too, never in place
// of a file there already: a second link to it, or where the filesystem has no hard links a
// complete copy, named only once synced. 0 with the name in `aside`, or the errno.
int KeepAside(const std::filesystem::path& file, const Keep& keep, std::string& aside) {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, ".damaged-%Y%m%d-%H%M%S", &local);
  std::optional<TemporaryCopy> copy;
  int error = EEXIST;
  for (int n = 0; n < 100 && error == EEXIST; ++n) {
    aside = file.string() + stamp + (n == 0 ? "" : "-" + std::to_string(n));
    if (!copy) {
      error = ::link(file.c_str(), aside.c_str()) == 0 ? 0 : errno;
      if (!Refused(error)) continue;
      error = CopyOf(file, keep, copy);
      if (error != 0) break;
    }
    error = copy->RenameTo(aside);
  }
  if (error != 0) aside.clear();
  return error;
}

// Writes `text` into a copy of the kind given, `keep`'s and synced, and puts it in `file`'s place.
// All that can fail comes before the copy gets its name (a named copy has one from the start), so
// that name lives only from the link to the rename. 0 or the errno; `refused` says the copy's
// kind is not to be had here, with nothing changed. On success `kept` holds the new version open.
int WriteAndPlace(const std::filesystem::path& file, const std::string& text, const Keep& keep, TemporaryCopy::Kind kind,
                  bool& refused, std::optional<FileDescriptor>& kept) {
  TemporaryCopy copy(file, kind);
  refused = copy.Error() != 0;
  if (refused) return copy.Error();
  if (const int error = Fill(copy.Descriptor(), text, keep); error != 0) return error;
  FileDescriptor held(::dup(copy.Descriptor()));
  if (!held.valid()) return errno;
  int error = copy.Name();
  refused = error != 0;
  if (error == 0) error = copy.RenameOver();
  if (error != 0) return error;
  kept.emplace(std::move(held));
  return 0;
}

// Whether an unnamed copy failed only because this filesystem or writer cannot have one: no
// unnamed files or hard links, or no way to link one to a name (/proc missing, no capability).
bool UnnamedNotOffered(int error) { return Refused(error) || error == ENOENT; }

// Writes a complete new version beside `file` and puts it in `file`'s place, so a reader or a
// crash sees either the old version or the new one, never a part. An old version kept aside has
// its name before the new version is begun: it is never gone while the new one is not in place,
// and a kill leaves at most one copy under a copy name. The new version is kept parsed. `shown`
// is the file's name for the cause of a failure, and for the doubt when the folder cannot be
// synced after the rename (or `unsynced`, a sync that failed before, says so): then the write
// succeeds, its `cause` saying that doubt.
LONG ReplaceFile(const std::filesystem::path& shown, const std::filesystem::path& file, Hive hive, const Keep& keep,
                 bool keepOldAside, int unsynced, std::string& cause) {
  const std::string text = FormatHive(hive);
  std::string aside;
  if (keepOldAside)
    if (const int error = KeepAside(file, keep, aside); error != 0) {
      cause = CannotWrite(shown, error);
      return ERROR_WRITE_FAULT;
    }
  std::optional<FileDescriptor> kept;
  bool refused = false;
  int error = WriteAndPlace(file, text, keep, TemporaryCopy::Kind::Unnamed, refused, kept);
  // A filesystem without unnamed files or hard links (vfat, some FUSE mounts) takes a named copy.
  // Where that fails too, the cause is the first failure's, unless that was only the filesystem
  // lacking unnamed files.
  if (error != 0 && refused) {
    const int named = WriteAndPlace(file, text, keep, TemporaryCopy::Kind::Named, refused, kept);
    if (named == 0 || UnnamedNotOffered(error)) error = named;
  }
  if (error != 0 && !aside.empty()) ::unlink(aside.c_str());
  if (kept) {
    struct stat status {};
    if (::fstat(kept->get(), &status) == 0)
      TheParsedFile().Keep(std::make_shared<const Parsed>(
          Parsed{Identity(status), std::move(*kept), std::make_shared<const Hive>(std::move(hive)), 0}));
  }
  if (error != 0) {
    cause = CannotWrite(shown, error);
    return ERROR_WRITE_FAULT;
  }
  // The rename itself is durable only once the folder is synced.
  if (const int synced = SyncFolder(file.parent_path()); unsynced == 0) unsynced = synced;
  if (unsynced != 0) cause = Unconfirmed(shown, unsynced);
  return ERROR_SUCCESS;
}

// The lock file in `folder`, made when missing (then its folder owner's): the errno of a failure
// in `error`.
FileDescriptor OpenLockFile(const std::filesystem::path& folder, int& error) {
  const auto name = folder / "registry.lock";
  FileDescriptor made(::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (made.valid()) {
    error = GiveToOwnerOf(made.get(), folder);
    return made;
  }
  if (errno != EEXIST) {
    error = errno;
    return made;
  }
  FileDescriptor there(::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  error = there.valid() ? 0 : errno;
  return there;
}

// Holds the exclusive lock on the lock file beside the registry file while it lives.
class HiveLock {
 public:
  explicit HiveLock(const std::filesystem::path& file) : fd_(OpenLockFile(file.parent_path(), error_)) {
    if (error_ != 0) return;
    int rc;
    do rc = ::flock(fd_.get(), LOCK_EX);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) error_ = errno;
  }
  // 0 while locked (until the descriptor closes), else the errno.
  int error() const { return error_; }

 private:
  int error_ = 0;  // before fd_, which sets it
  FileDescriptor fd_;
};

LONG Update(const std::function<LONG(Hive&)>& change, Damaged whenDamaged, std::string& cause) {
  const auto file = HiveFilePath();
  if (!file) {
    cause = DescribeProblem({HiveProblem::Kind::NoFolder, {}, 0, {}});
    return ERROR_PATH_NOT_FOUND;
  }
  std::filesystem::path failed;
  int unsynced = 0;
  if (const int error = MakeFolder(file->parent_path(), failed, unsynced); error != 0) {
    cause = error == ENOTDIR ? DescribeProblem({HiveProblem::Kind::NotAFolder, failed, 0, {}})
                             : "the settings folder " + failed.string() + " cannot be made: " + Reason(error);
    return ERROR_WRITE_FAULT;
  }
  const HiveLock lock(*file);
  if (lock.error() != 0) {
    cause = CannotWrite(*file, lock.error());
    return ERROR_WRITE_FAULT;
  }
  Loaded loaded;
  const LONG rc = LoadFile(*file, loaded);
  if (rc == ERROR_READ_FAULT || (rc == ERROR_BADDB && whenDamaged == Damaged::Refuse)) {
    cause = DescribeProblem(ProblemOf(*file, rc, loaded));
    return rc;
  }
  const auto target = LinkTarget(*file);
  if (!target) {
    cause = CannotWrite(*file, ELOOP);
    return ERROR_WRITE_FAULT;
  }
  RemoveStaleCopies(*target);
  const bool repair = rc == ERROR_BADDB;
  Hive hive = *loaded.hive;
  if (const LONG changed = change(hive); changed != ERROR_SUCCESS) return changed;
  if (!repair && hive == *loaded.hive) return ERROR_SUCCESS;
  Keep keep{::geteuid(), ::getegid(), std::nullopt};
  if (loaded.keep) {
    keep = *loaded.keep;
  } else if (struct stat folder {}; ::stat(target->parent_path().c_str(), &folder) == 0) {
    keep.owner = folder.st_uid;
    keep.group = folder.st_gid;
  }
  return ReplaceFile(*file, *target, std::move(hive), keep, repair, unsynced, cause);
}

}  // namespace

std::optional<std::filesystem::path> HiveFilePath() {
  auto config = AbsoluteFromEnvironment("XDG_CONFIG_HOME");
  if (!config) {
    const auto home = AbsoluteFromEnvironment("HOME");
    if (!home) return std::nullopt;
    config = *home / ".config";
  }
  return *config / "quillmont" / "registry.txt";
}

LONG LoadHive(std::shared_ptr<const Hive>& hive) {
  const auto file = HiveFilePath();
  if (!file) return ERROR_PATH_NOT_FOUND;
  Loaded loaded;
  const LONG rc = LoadFile(*file, loaded);
  const bool readable = rc == ERROR_SUCCESS || (rc == ERROR_BADDB && readingWhatStillReads > 0);
  if (!readable) return rc;
  hive = std::move(loaded.hive);
  return ERROR_SUCCESS;
}

ReadWhatStillReads::ReadWhatStillReads() { ++readingWhatStillReads; }

ReadWhatStillReads::~ReadWhatStillReads() { --readingWhatStillReads; }

LONG UpdateHive(const std::function<LONG(Hive&)>& change, Damaged whenDamaged, std::string* cause) {
  std::string said;
  const LONG rc = Update(change, whenDamaged, said);
  if (cause != nullptr) *cause = std::move(said);
  return rc;
}

std::optional<HiveProblem> FindHiveProblem() {
  const auto file = HiveFilePath();
  if (!file) return HiveProblem{HiveProblem::Kind::NoFolder, {}, 0, {}};
  Loaded loaded;
  const LONG rc = LoadFile(*file, loaded);
  if (rc == ERROR_SUCCESS) return std::nullopt;
  return ProblemOf(*file, rc, loaded);
}

std::string DescribeProblem(const HiveProblem& problem) {
  switch (problem.kind) {
    case HiveProblem::Kind::Damaged: return FileName(problem.file) + " is damaged at line " + std::to_string(problem.line);
    case HiveProblem::Kind::Unreadable: return FileName(problem.file) + " cannot be read: " + problem.reason;
    case HiveProblem::Kind::NotAFolder: return "the settings folder " + problem.file.string() + " is not a folder";
    case HiveProblem::Kind::NoFolder: break;
  }
  return "there is no folder for the settings file: neither XDG_CONFIG_HOME nor HOME is set";
}

}  // namespace registry
