// Runs a program that a test starts under the test filesystem's faults
// (tests/platform/registry/FaultyFilesystem.cpp, preloaded): to be called in the child just
// before it starts the program. The test's target defines QM_FAULTY_FILESYSTEM, the preloaded
// library's path.
#pragma once

#include <cstdlib>
#include <string>

// `faults`: QM_FAULT's list, "" for none; `record`: the file QM_RECORD names, null for none.
inline void UnderFilesystemFaults(const char* faults, const char* record = nullptr) {
  ::setenv("QM_FAULT", faults, 1);
  if (record != nullptr) ::setenv("QM_RECORD", record, 1);
  ::setenv("LD_PRELOAD", QM_FAULTY_FILESYSTEM, 1);
  // The preloaded library comes before the address sanitizer's run-time, which it checks by default.
  const char* asan = std::getenv("ASAN_OPTIONS");
  ::setenv("ASAN_OPTIONS", (std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0").c_str(), 1);
}
