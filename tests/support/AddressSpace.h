// A ceiling on the address space of a test's child process, so that memory the system cannot
// give is met for real: what the process has mapped, and the limit counted from it.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace address_space {

// The address space this process has mapped, from /proc/self/status. The sanitizers map
// terabytes of shadow memory at start, so a limit is best counted from this.
inline std::uint64_t InUse() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
  return 0;
}

inline void Limit(std::uint64_t bytes) {
  const rlimit limit{bytes, bytes};
  ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
}

}  // namespace address_space
