// An X server of a test's own whose screen can change its size, as a monitor plugged in or out
// makes it: Xorg on the dummy video driver, set up from files in a temporary folder.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace launcher {

class ResizableDisplay {
 public:
  // The screen's sizes, as modelines (a quoted name, then the timings); the first is the size
  // at start. The server's files go into `folder`.
  ResizableDisplay(const std::filesystem::path& folder, const std::vector<std::string>& modelines) {
    namespace fs = std::filesystem;
    const fs::path config = folder / "xorg.conf", log = folder / "xorg.log", said = folder / "xorg.err";
    fs::create_directories(folder / "conf.d");  // empty: no snippet of the system's applies
    WriteConfig(config, modelines);
    int ready[2];
    if (::pipe(ready) != 0) {
      failure_ = "no pipe";
      return;
    }
    const pid_t test = ::getpid();
    server_ = ::fork();
    if (server_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (::getppid() != test) ::_exit(1);
      ::close(ready[0]);
      const int out = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(out, STDERR_FILENO);
      ::dup2(out, STDOUT_FILENO);
      const std::string fd = std::to_string(ready[1]);
      ::execlp("Xorg", "Xorg", "-displayfd", fd.c_str(), "-config", config.c_str(), "-configdir",
               (folder / "conf.d").c_str(), "-logfile", log.c_str(), "-noreset", "-nolisten", "tcp", "-sharevts",
               "-novtswitch", nullptr);
      ::_exit(127);
    }
    ::close(ready[1]);
    std::string number;
    char c = 0;
    while (::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(ready[0]);
    if (!number.empty() && c == '\n') {
      name_ = ":" + number;
      return;
    }
    int status = 0;
    ::waitpid(server_, &status, 0);
    server_ = -1;
    failure_ = WIFEXITED(status) && WEXITSTATUS(status) == 127 ? "Xorg is not installed"
                                                                : "Xorg did not start: " + Errors(log, said);
  }
  ~ResizableDisplay() {
    if (server_ > 0) {
      ::kill(server_, SIGTERM);
      ::waitpid(server_, nullptr, 0);
    }
  }
  ResizableDisplay(const ResizableDisplay&) = delete;
  ResizableDisplay& operator=(const ResizableDisplay&) = delete;

  // ":N", or empty when the server did not start; then why not.
  const std::string& Name() const { return name_; }
  const std::string& Failure() const { return failure_; }

 private:
  static void WriteConfig(const std::filesystem::path& file, const std::vector<std::string>& modelines) {
    std::ofstream out(file);
    out << "Section \"ServerFlags\"\n  Option \"AutoAddDevices\" \"false\"\n  Option \"AutoEnableDevices\" \"false\"\n"
           "EndSection\n"
           "Section \"Device\"\n  Identifier \"card\"\n  Driver \"dummy\"\n  VideoRam 65536\nEndSection\n"
           "Section \"Monitor\"\n  Identifier \"monitor\"\n  HorizSync 5.0-1000.0\n  VertRefresh 5.0-200.0\n";
    std::string names;
    for (const std::string& line : modelines) {
      out << "  Modeline " << line << "\n";
      names += " " + line.substr(0, line.find(' '));
    }
    out << "EndSection\n"
           "Section \"Screen\"\n  Identifier \"screen\"\n  Device \"card\"\n  Monitor \"monitor\"\n  DefaultDepth 24\n"
           "  SubSection \"Display\"\n    Depth 24\n    Modes"
        << names << "\n  EndSubSection\nEndSection\n";
  }
  // The server's errors: the lines of its log marked as such, else what it said.
  static std::string Errors(const std::filesystem::path& log, const std::filesystem::path& said) {
    std::string errors;
    for (const auto& file : {log, said}) {
      std::ifstream in(file);
      for (std::string line; std::getline(in, line);)
        if (line.find("(EE)") != std::string::npos && line.find("Failed to load module") == std::string::npos &&
            line.find("No input driver") == std::string::npos && line.find("dbus") == std::string::npos)
          errors += line + "\n";
      if (!errors.empty()) return errors;
    }
    std::ifstream in(said);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  pid_t server_ = -1;
  std::string name_;
  std::string failure_;
};

}  // namespace launcher
