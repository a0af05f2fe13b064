// The writer's copy. An unnamed file (O_TMPFILE) is linked to a name through /proc/self/fd, or
// through its descriptor where the caller may do that (AT_EMPTY_PATH). Only a kill in the
// moment between that link and the rename leaves a name, a complete copy that the next writer
// removes, so no signal handler is installed.
#include "platform/registry/TemporaryCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace registry {

namespace {

constexpr std::string_view kCopyInfix = ".new-";
constexpr std::size_t kCopyDigits = 12;
constexpr char kHexDigits[] = "0123456789abcdef";

std::filesystem::path FreshCopyName(const std::filesystem::path& file) {
  std::random_device random;
  std::uniform_int_distribution<int> digit(0, 15);
  std::string name = file.string() + std::string(kCopyInfix);
  for (std::size_t i = 0; i < kCopyDigits; ++i) name += kHexDigits[digit(random)];
  return name;
}

}  // namespace

TemporaryCopy::TemporaryCopy(const std::filesystem::path& file, Kind kind) : file_(file), kind_(kind) {
  if (kind == Kind::Unnamed) {
    fd_ = ::open(file.parent_path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd_ < 0) error_ = errno;
    return;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto name = FreshCopyName(file);
    fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
      name_ = name;
      return;
    }
    if (errno != EEXIST) break;
  }
  error_ = errno;
}

TemporaryCopy::~TemporaryCopy() {
  if (fd_ >= 0) ::close(fd_);
  if (!name_.empty()) ::unlink(name_.c_str());
}

int TemporaryCopy::LinkUnnamed(const std::filesystem::path& name) const {
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  // The first cause is the one to say: the second way fails for a writer without the capability
  // whatever stopped the first.
  const int first = errno;
  if (first == EEXIST) return EEXIST;
  if (::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
  return first;
}

int TemporaryCopy::Name() {
  if (kind_ == Kind::Named) return 0;
  // Straight into the file's place when there is none yet: then the copy never has another name.
  int error = LinkUnnamed(file_);
  if (error == 0) {
    inPlace_ = true;
    return 0;
  }
  for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
    const auto name = FreshCopyName(file_);
    error = LinkUnnamed(name);
    if (error == 0) name_ = name;
  }
  return error;
}

int TemporaryCopy::RenameOver() {
  if (inPlace_) return 0;
  if (::rename(name_.c_str(), file_.c_str()) != 0) return errno;
  name_.clear();
  inPlace_ = true;
  return 0;
}

int TemporaryCopy::RenameTo(const std::filesystem::path& name) {
  if (::renameat2(AT_FDCWD, name_.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return errno;
    struct stat status {};
    if (::lstat(name.c_str(), &status) == 0) return EEXIST;
    if (errno != ENOENT) return errno;
    if (::rename(name_.c_str(), name.c_str()) != 0) return errno;
  }
  name_.clear();
  return 0;
}

bool TemporaryCopy::IsCopyName(const std::string& name, const std::string& fileName) {
  const std::string prefix = fileName + std::string(kCopyInfix);
  if (name.size() != prefix.size() + kCopyDigits || !name.starts_with(prefix)) return false;
  return name.find_first_not_of(kHexDigits, prefix.size()) == std::string::npos;
}

}  // namespace registry
