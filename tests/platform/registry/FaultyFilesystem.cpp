// Preloaded into a program (LD_PRELOAD) to give it the filesystem trouble QM_FAULT names:
//   no-hard-links  link() and linkat() fail with EPERM and unnamed files with EOPNOTSUPP, as on
//                  vfat, exFAT and many FUSE mounts;
//   folder-sync    fsync() of a folder fails with EIO.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

bool Fault(const char* name) {
  const char* fault = std::getenv("QM_FAULT");
  return fault != nullptr && std::strcmp(fault, name) == 0;
}

template <class TFunction>
TFunction Next(const char* name) {
  return reinterpret_cast<TFunction>(::dlsym(RTLD_NEXT, name));
}

constexpr int kUnnamedFile = 020000000;  // O_TMPFILE without O_DIRECTORY

int OpenFile(const char* real, const char* path, int flags, va_list rest) {
  unsigned mode = 0;
  if ((flags & (0100 | kUnnamedFile)) != 0) mode = va_arg(rest, unsigned);  // O_CREAT or O_TMPFILE
  if ((flags & kUnnamedFile) != 0 && Fault("no-hard-links")) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return Next<int (*)(const char*, int, ...)>(real)(path, flags, mode);
}

}  // namespace

extern "C" {

int link(const char* from, const char* to) {
  if (!Fault("no-hard-links")) return Next<int (*)(const char*, const char*)>("link")(from, to);
  errno = EPERM;
  return -1;
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
  if (!Fault("no-hard-links"))
    return Next<int (*)(int, const char*, int, const char*, int)>("linkat")(fromFolder, from, toFolder, to, flags);
  errno = EPERM;
  return -1;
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

int fsync(int fd) {
  struct stat status {};
  if (Fault("folder-sync") && ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    errno = EIO;
    return -1;
  }
  return Next<int (*)(int)>("fsync")(fd);
}

}  // extern "C"
