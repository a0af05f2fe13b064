// Preloaded into a program (LD_PRELOAD) to give it the filesystem trouble QM_FAULT names, one or
// several separated by commas:
//   no-hard-links     link() and linkat() fail with EPERM and unnamed files with EOPNOTSUPP, as on
//                     vfat, exFAT and many FUSE mounts;
//   no-unnamed-links  unnamed files are made, but linking one to a name fails: EPERM through
//                     /proc/self/fd, ENOENT by its descriptor (as for a caller without the
//                     capability);
//   no-mode-changes   fchmod(), chmod() and fchmodat() fail with ENOSYS, as on FUSE mounts
//                     without them;
//   plain-rename      renameat2() with flags fails with EINVAL, as on FUSE mounts without it;
//   folder-sync       fsync() of a folder fails with EIO.
// With QM_RECORD naming a file, each call the writer makes to name, write or sync a file is
// appended to it as one line: the call, its arguments separated by blanks, "->" and the result
// ("-1 ENAME" on failure). Calls: open (only with O_CREAT or O_TMPFILE, its flags as "create",
// "create-new" or "unnamed"), link, linkat, rename, renameat2, unlink, mkdir, fchmod, fchown,
// dup, write and fsync (descriptors by number).
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

bool Fault(std::string_view name) {
  const char* faults = std::getenv("QM_FAULT");
  if (faults == nullptr) return false;
  for (std::string_view rest = faults; !rest.empty();) {
    const auto comma = rest.find(',');
    if (rest.substr(0, comma) == name) return true;
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  return false;
}

template <class TFunction>
TFunction Next(const char* name) {
  return reinterpret_cast<TFunction>(::dlsym(RTLD_NEXT, name));
}

constexpr int kUnnamedFile = 020000000;  // O_TMPFILE without O_DIRECTORY

// Appends "<call> <args> -> <result>" to the log, leaving errno as the call left it.
long Record(const char* call, const std::string& args, long result) {
  const char* log = std::getenv("QM_RECORD");
  if (log == nullptr) return result;
  const int error = errno;
  std::string line = std::string(call) + " " + args + " -> " + std::to_string(result);
  if (result < 0) line += std::string(" ") + ::strerrorname_np(error);
  line += '\n';
  const int fd = Next<int (*)(const char*, int, ...)>("open")(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) {
    Next<ssize_t (*)(int, const void*, size_t)>("write")(fd, line.data(), line.size());
    ::close(fd);
  }
  errno = error;
  return result;
}

std::string Args(std::initializer_list<std::string> args) {
  std::string joined;
  for (const std::string& arg : args) joined += (joined.empty() ? "" : " ") + arg;
  return joined;
}

int Fail(int error) {
  errno = error;
  return -1;
}

int OpenFile(const char* real, const char* path, int flags, va_list rest) {
  unsigned mode = 0;
  const bool creates = (flags & (O_CREAT | kUnnamedFile)) != 0;
  if (creates) mode = va_arg(rest, unsigned);
  const int fd = (flags & kUnnamedFile) != 0 && Fault("no-hard-links")
                     ? Fail(EOPNOTSUPP)
                     : Next<int (*)(const char*, int, ...)>(real)(path, flags, mode);
  if (!creates) return fd;
  const char* how = (flags & kUnnamedFile) != 0 ? "unnamed" : (flags & O_EXCL) != 0 ? "create-new" : "create";
  return static_cast<int>(Record("open", Args({path, how}), fd));
}

bool LinksAnUnnamedFile(const char* from, int flags) {
  return (flags & AT_EMPTY_PATH) != 0 || std::string_view(from).starts_with("/proc/self/fd/");
}

}  // namespace

extern "C" {

int link(const char* from, const char* to) {
  const int rc = Fault("no-hard-links") ? Fail(EPERM) : Next<int (*)(const char*, const char*)>("link")(from, to);
  return static_cast<int>(Record("link", Args({from, to}), rc));
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
  int rc;
  if (Fault("no-hard-links")) rc = Fail(EPERM);
  else if (Fault("no-unnamed-links") && LinksAnUnnamedFile(from, flags))
    rc = Fail((flags & AT_EMPTY_PATH) != 0 ? ENOENT : EPERM);
  else rc = Next<int (*)(int, const char*, int, const char*, int)>("linkat")(fromFolder, from, toFolder, to, flags);
  const std::string source = (flags & AT_EMPTY_PATH) != 0 ? "fd:" + std::to_string(fromFolder) : std::string(from);
  return static_cast<int>(Record("linkat", Args({source, to}), rc));
}

int rename(const char* from, const char* to) {
  return static_cast<int>(Record("rename", Args({from, to}), Next<int (*)(const char*, const char*)>("rename")(from, to)));
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
  const int rc = flags != 0 && Fault("plain-rename")
                     ? Fail(EINVAL)
                     : Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(fromFolder, from, toFolder,
                                                                                             to, flags);
  return static_cast<int>(Record("renameat2", Args({from, to, std::to_string(flags)}), rc));
}

int unlink(const char* path) {
  return static_cast<int>(Record("unlink", path, Next<int (*)(const char*)>("unlink")(path)));
}

int mkdir(const char* path, mode_t mode) {
  return static_cast<int>(Record("mkdir", path, Next<int (*)(const char*, mode_t)>("mkdir")(path, mode)));
}

int open(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const int fd = OpenFile("open", path, flags, rest);
  va_end(rest);
  return fd;
}

// The same function under its large-file name, which the callers of open() may be bound to.
int open64(const char* path, int flags, ...) __attribute__((alias("open")));

int fchmod(int fd, mode_t mode) {
  const int rc = Fault("no-mode-changes") ? Fail(ENOSYS) : Next<int (*)(int, mode_t)>("fchmod")(fd, mode);
  return static_cast<int>(Record("fchmod", Args({std::to_string(fd), std::to_string(mode)}), rc));
}

int chmod(const char* path, mode_t mode) {
  return Fault("no-mode-changes") ? Fail(ENOSYS) : Next<int (*)(const char*, mode_t)>("chmod")(path, mode);
}

int fchmodat(int folder, const char* path, mode_t mode, int flags) {
  return Fault("no-mode-changes") ? Fail(ENOSYS)
                                  : Next<int (*)(int, const char*, mode_t, int)>("fchmodat")(folder, path, mode, flags);
}

int fchown(int fd, uid_t owner, gid_t group) {
  const int rc = Next<int (*)(int, uid_t, gid_t)>("fchown")(fd, owner, group);
  return static_cast<int>(Record("fchown", Args({std::to_string(fd), std::to_string(owner), std::to_string(group)}), rc));
}

int dup(int fd) { return static_cast<int>(Record("dup", std::to_string(fd), Next<int (*)(int)>("dup")(fd))); }

ssize_t write(int fd, const void* data, size_t size) {
  return Record("write", std::to_string(fd), Next<ssize_t (*)(int, const void*, size_t)>("write")(fd, data, size));
}

int fsync(int fd) {
  struct stat status {};
  const int rc = Fault("folder-sync") && ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)
                     ? Fail(EIO)
                     : Next<int (*)(int)>("fsync")(fd);
  return static_cast<int>(Record("fsync", std::to_string(fd), rc));
}

}  // extern "C"
