// An X server of a test's own whose screen can change its size, as a monitor plugged in or out
// makes it: Xorg on the dummy video driver, set up from files in a temporary folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/VirtualDisplay.h"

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
    server_ = StartXServer({"Xorg", "-config", config, "-configdir", folder / "conf.d", "-logfile", log, "-noreset",
                            "-nolisten", "tcp", "-sharevts", "-novtswitch"},
                           said.c_str());
    if (!server_.Name.empty()) return;
    failure_ = WIFEXITED(server_.Wait) && WEXITSTATUS(server_.Wait) == 127 ? "Xorg is not installed"
                                                                          : "Xorg did not start: " + Errors(log, said);
  }
  ~ResizableDisplay() { StopXServer(server_); }
  ResizableDisplay(const ResizableDisplay&) = delete;
  ResizableDisplay& operator=(const ResizableDisplay&) = delete;

  // ":N", or empty when the server did not start; then why not.
  const std::string& Name() const { return server_.Name; }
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

  XServer server_;
  std::string failure_;
};

}  // namespace launcher
