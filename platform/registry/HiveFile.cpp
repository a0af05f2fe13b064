// The registry file: lock-free reads of the last complete version, kept parsed while the file in
// place is unchanged, and read-modify-write under flock: the new version is written into a new
// file in the same folder, synced and renamed over the file; a damaged file that gives way is
// kept under a name of its own first.
#include "platform/registry/HiveFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>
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

// Each distinct text once per run.
void ReportOnce(const std::string& text) {
  static std::mutex mutex;
  static std::set<std::string> reported;
  std::lock_guard lock(mutex);
  if (reported.insert(text).second) std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, text.c_str());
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

struct Loaded {
  std::shared_ptr<const Hive> hive;  // set when the file read; for ERROR_BADDB the lines that read
  int damagedLine = 0;               // set for ERROR_BADDB
  std::string reason;                // set for ERROR_READ_FAULT
  std::optional<mode_t> mode;        // the file's permission bits; none without a file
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

// Reads the version of the file that is in place now.
LONG LoadFile(const std::filesystem::path& file, Loaded& out) {
  // Without blocking: a named pipe in the file's place must not hang the read.
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) {
    const int error = errno;
    if (error != ENOENT) return Unreadable(out, Reason(error));
    if (const auto folder = MissingFolderOfLink(file)) return Unreadable(out, "a link into the missing folder " + folder->string());
    static const auto empty = std::make_shared<const Hive>();
    out = Loaded{empty, 0, {}, std::nullopt};
    return ERROR_SUCCESS;
  }
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return Unreadable(out, Reason(errno));
  if (!S_ISREG(status.st_mode)) {
    ReportOnce(FileName(file) + " is not a regular file; it is not read");
    return Unreadable(out, "not a regular file");
  }
  if (static_cast<std::uintmax_t>(status.st_size) > kMaxHiveFileSize) {
    ReportOnce(FileName(file) + " is larger than 16 MiB; it is not read");
    return Unreadable(out, "larger than 16 MiB");
  }
  out.mode = status.st_mode & 07777;
  const Identity identity(status);
  std::shared_ptr<const Parsed> parsed = TheParsedFile().Find(identity);
  if (!parsed) {
    std::string text;
    // A file that grows while it is read is bounded too.
    if (const int error = ReadAll(fd.get(), text, kMaxHiveFileSize); error != 0)
      return Unreadable(out, error == EFBIG ? "larger than 16 MiB" : Reason(error));
    int damagedLine = 0;
    auto hive = std::make_shared<const Hive>(ReadHive(text, &damagedLine));
    if (damagedLine != 0) ReportOnce(DescribeProblem({HiveProblem::Kind::Damaged, file, damagedLine, {}}) + "; it is left as it is");
    auto version = std::make_shared<const Parsed>(Parsed{identity, std::move(fd), std::move(hive), damagedLine});
    TheParsedFile().Keep(version);
    parsed = std::move(version);
  }
  out.hive = parsed->hive;
  out.damagedLine = parsed->damagedLine;
  return parsed->damagedLine == 0 ? ERROR_SUCCESS : ERROR_BADDB;
}

// Makes `folder` and its missing parents, each synced into its own parent, so a first run's
// folder survives a power cut: 0, or the errno with the folder that could not be made.
int MakeFolder(const std::filesystem::path& folder, std::filesystem::path& failed) {
  std::vector<std::filesystem::path> missing;
  for (auto at = folder; at != at.parent_path(); at = at.parent_path()) {
    struct stat status {};
    if (::stat(at.c_str(), &status) == 0) {
      if (S_ISDIR(status.st_mode)) break;
      failed = at;
      return ENOTDIR;
    }
    if (errno != ENOENT) {
      failed = at;
      return errno;
    }
    missing.push_back(at);
  }
  for (auto at = missing.rbegin(); at != missing.rend(); ++at) {
    failed = *at;
    if (::mkdir(at->c_str(), 0777) != 0 && errno != EEXIST) return errno;
    if (const int error = SyncFolder(at->parent_path()); error != 0) return error;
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

// A synced copy of `file`'s bytes under the new name `aside`, for a filesystem without hard
// links: 0, EEXIST when the name is taken, or the errno of the failure (then nothing is left).
int CopyAside(const std::filesystem::path& file, const std::string& aside, mode_t mode) {
  std::string text;
  {
    FileDescriptor in(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!in.valid()) return errno;
    if (const int error = ReadAll(in.get(), text, kMaxHiveFileSize); error != 0) return error;
  }
  FileDescriptor out(::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
  if (!out.valid()) return errno;
  int error = WriteAll(out.get(), text);
  if (error == 0 && ::fsync(out.get()) != 0) error = errno;
  if (error == 0) error = SyncFolder(file.parent_path());
  if (error != 0) ::unlink(aside.c_str());
  return error;
}

bool NoHardLinks(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOSYS; }

// Keeps a damaged `file` under "<name>.damaged-YYYYMMDD-HHMMSS" (local time) too, never in place
// of a file there already: a second link to it, or a synced copy of it where the filesystem has
// no hard links. 0 with the name in `aside`, or the errno.
int KeepAside(const std::filesystem::path& file, mode_t mode, std::string& aside) {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, ".damaged-%Y%m%d-%H%M%S", &local);
  int error = EEXIST;
  for (int n = 0; n < 100 && error == EEXIST; ++n) {
    aside = file.string() + stamp + (n == 0 ? "" : "-" + std::to_string(n));
    error = ::link(file.c_str(), aside.c_str()) == 0 ? 0 : errno;
    if (NoHardLinks(error)) error = CopyAside(file, aside, mode);
  }
  return error;
}

// Writes `text` into a copy of the kind given and puts it in `file`'s place, keeping the old
// version aside first when asked. 0 or the errno; `refused` says the copy's kind is not to be
// had here, with nothing changed. On success `kept` holds the new version open.
int WriteAndPlace(const std::filesystem::path& file, const std::string& text, std::optional<mode_t> mode, bool keepOldAside,
                  TemporaryCopy::Kind kind, bool& refused, std::optional<FileDescriptor>& kept) {
  TemporaryCopy copy(file, kind);
  refused = copy.Error() != 0;
  if (copy.Error() != 0) return copy.Error();
  const int fd = copy.Descriptor();
  if (mode && ::fchmod(fd, *mode) != 0) return errno;
  if (const int error = WriteAll(fd, text); error != 0) return error;
  if (::fsync(fd) != 0) return errno;
  FileDescriptor held(::dup(fd));
  if (!held.valid()) return errno;
  if (const int error = copy.Name(); error != 0) {
    refused = true;
    return error;
  }
  std::string aside;
  if (keepOldAside)
    if (const int error = KeepAside(file, mode.value_or(0600), aside); error != 0) return error;
  if (const int error = copy.RenameOver(); error != 0) {
    if (!aside.empty()) ::unlink(aside.c_str());
    return error;
  }
  kept.emplace(std::move(held));
  return 0;
}

// Writes a complete new version beside `file` and puts it in `file`'s place, so a reader or a
// crash sees either the old version or the new one, never a part. An old version kept aside is
// given its name before the rename: it is never gone while the new one is not in place. The
// new version is kept parsed. `shown` is the file's name for the cause of a failure.
LONG ReplaceFile(const std::filesystem::path& shown, const std::filesystem::path& file, Hive hive,
                 std::optional<mode_t> mode, bool keepOldAside, std::string& cause) {
  const std::string text = FormatHive(hive);
  std::optional<FileDescriptor> kept;
  bool refused = false;
  int error = WriteAndPlace(file, text, mode, keepOldAside, TemporaryCopy::Kind::Unnamed, refused, kept);
  // A filesystem without unnamed files or hard links (vfat, some FUSE mounts) takes a named copy.
  if (error != 0 && refused) error = WriteAndPlace(file, text, mode, keepOldAside, TemporaryCopy::Kind::Named, refused, kept);
  // The rename itself is durable only once the folder is synced.
  if (error == 0) error = SyncFolder(file.parent_path());
  if (kept) {
    struct stat status {};
    if (::fstat(kept->get(), &status) == 0)
      TheParsedFile().Keep(std::make_shared<const Parsed>(
          Parsed{Identity(status), std::move(*kept), std::make_shared<const Hive>(std::move(hive)), 0}));
  }
  if (error == 0) return ERROR_SUCCESS;
  cause = CannotWrite(shown, error);
  return ERROR_WRITE_FAULT;
}

// Holds the exclusive lock on the lock file beside the registry file while it lives.
class HiveLock {
 public:
  explicit HiveLock(const std::filesystem::path& file)
      : fd_(::open((file.parent_path() / "registry.lock").c_str(),
                   O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (!fd_.valid()) {
      error_ = errno;
      return;
    }
    int rc;
    do rc = ::flock(fd_.get(), LOCK_EX);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) error_ = errno;
  }
  // 0 while locked (until the descriptor closes), else the errno.
  int error() const { return error_; }

 private:
  FileDescriptor fd_;
  int error_ = 0;
};

LONG Update(const std::function<LONG(Hive&)>& change, Damaged whenDamaged, std::string& cause) {
  const auto file = HiveFilePath();
  if (!file) {
    cause = DescribeProblem({HiveProblem::Kind::NoFolder, {}, 0, {}});
    return ERROR_PATH_NOT_FOUND;
  }
  std::filesystem::path failed;
  if (const int error = MakeFolder(file->parent_path(), failed); error != 0) {
    cause = "the settings folder " + failed.string() + " cannot be made: " + Reason(error);
    return ERROR_WRITE_FAULT;
  }
  const HiveLock lock(*file);
  if (lock.error() != 0) {
    cause = CannotWrite(*file, lock.error());
    return ERROR_WRITE_FAULT;
  }
  Loaded loaded;
  const LONG rc = LoadFile(*file, loaded);
  if (rc == ERROR_READ_FAULT) {
    cause = DescribeProblem({HiveProblem::Kind::Unreadable, *file, 0, loaded.reason});
    return rc;
  }
  if (rc == ERROR_BADDB && whenDamaged == Damaged::Refuse) {
    cause = DescribeProblem({HiveProblem::Kind::Damaged, *file, loaded.damagedLine, {}});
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
  return ReplaceFile(*file, *target, std::move(hive), loaded.mode, repair, cause);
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
  switch (LoadFile(*file, loaded)) {
    case ERROR_BADDB: return HiveProblem{HiveProblem::Kind::Damaged, *file, loaded.damagedLine, {}};
    case ERROR_READ_FAULT: return HiveProblem{HiveProblem::Kind::Unreadable, *file, 0, loaded.reason};
    default: return std::nullopt;
  }
}

std::string DescribeProblem(const HiveProblem& problem) {
  switch (problem.kind) {
    case HiveProblem::Kind::Damaged: return FileName(problem.file) + " is damaged at line " + std::to_string(problem.line);
    case HiveProblem::Kind::Unreadable: return FileName(problem.file) + " cannot be read: " + problem.reason;
    case HiveProblem::Kind::NoFolder: break;
  }
  return "there is no folder for the settings file: neither XDG_CONFIG_HOME nor HOME is set";
}

}  // namespace registry
