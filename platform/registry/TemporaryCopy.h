// The new version of a file while it is written: by preference an unnamed file in the file's
// folder, which vanishes with the process whatever ends it and gets a name only for the moment
// of its rename; else a named copy beside the file, removed unless it was renamed into place or
// to a name of its own.
#pragma once

#include <filesystem>
#include <string>

namespace registry {

class TemporaryCopy {
 public:
  // Unnamed needs a filesystem that makes unnamed files and links them to names.
  enum class Kind { Unnamed, Named };

  // Creates the copy in the folder of `file`, private to the user; Error says whether it worked.
  TemporaryCopy(const std::filesystem::path& file, Kind kind);
  // Closes the copy and removes the name it got unless that was renamed into place.
  ~TemporaryCopy();
  TemporaryCopy(const TemporaryCopy&) = delete;
  TemporaryCopy& operator=(const TemporaryCopy&) = delete;

  // 0 when the copy was made, else the errno of the failure.
  int Error() const { return error_; }
  int Descriptor() const { return fd_; }
  // Gives the complete, synced copy a name: the file's own where there is no file yet (the
  // copy is in place then), else a copy name. 0 or the errno of the failure. A named copy has
  // its name from the start.
  int Name();
  // Renames the named copy over the file, unless it is in place already: 0 or the errno.
  int RenameOver();
  // Renames a named copy to `name`, never over a file there: 0, EEXIST when the name is taken, or
  // the errno. Where the filesystem cannot refuse to replace, a look first does it; that holds
  // as long as only writers under the writers' lock make such names.
  int RenameTo(const std::filesystem::path& name);

  // Whether `name` is a copy name for the file named `fileName`: "<fileName>.new-" and 12
  // lowercase hex digits, a form that only writers make.
  static bool IsCopyName(const std::string& name, const std::string& fileName);

 private:
  int LinkUnnamed(const std::filesystem::path& name) const;

  std::filesystem::path file_;
  Kind kind_;
  int fd_ = -1;
  int error_ = 0;
  std::filesystem::path name_;  // the copy's name while it has one that is not the file's
  bool inPlace_ = false;
};

}  // namespace registry
