// A virtual X server of a test's own, on a display number the server picks.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace launcher {

// An X server the test started: it ends with the test process, also one that crashed.
struct XServer {
  pid_t Pid = -1;
  std::string Name;  // ":N", or empty when it did not start
  int Wait = 0;      // then its wait status
};

// Starts the server `args` (a program and its arguments, "-displayfd" is added) with its output
// into `output`, and waits until it accepts clients or ends.
inline XServer StartXServer(const std::vector<std::string>& args, const char* output) {
  XServer server;
  int ready[2];
  if (::pipe(ready) != 0) return server;
  const pid_t test = ::getpid();
  server.Pid = ::fork();
  if (server.Pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != test) ::_exit(1);  // the test ended before the line above
    ::close(ready[0]);
    const int out = ::open(output, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, STDERR_FILENO);
    ::dup2(out, STDOUT_FILENO);
    const std::string fd = std::to_string(ready[1]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.insert(argv.end(), {const_cast<char*>("-displayfd"), const_cast<char*>(fd.c_str()), nullptr});
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(ready[1]);
  // Written once it accepts clients, the number and then its line end: the server ends if
  // the pipe is closed before the line end is written.
  std::string number;
  char c = 0;
  while (::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(ready[0]);
  if (!number.empty() && c == '\n') {
    server.Name = ":" + number;
  } else if (server.Pid > 0) {
    ::waitpid(server.Pid, &server.Wait, 0);
    server.Pid = -1;
  }
  return server;
}

inline void StopXServer(XServer& server) {
  if (server.Pid <= 0) return;
  ::kill(server.Pid, SIGTERM);
  ::waitpid(server.Pid, nullptr, 0);
  server.Pid = -1;
}

// Nothing else connects to it, so it resets whenever its last client leaves, as a fresh desktop
// session's server may. It ends when this object goes.
class VirtualDisplay {
 public:
  // `screen`: width x height x depth.
  explicit VirtualDisplay(const char* screen)
      : server_(StartXServer({"Xvfb", "-screen", "0", screen, "-nolisten", "tcp"}, "/dev/null")) {}
  ~VirtualDisplay() { StopXServer(server_); }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  // ":N", or empty when the server did not start.
  const std::string& Name() const { return server_.Name; }

 private:
  XServer server_;
};

}  // namespace launcher
