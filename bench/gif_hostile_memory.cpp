// The address space a few bytes of GIF make a reader reserve, ours and the GIF library's, each in
// a process of its own: `ours` reads, decodes and draws every frame, `giflib` slurps, either
// `frames`, a hundred frames that claim 16384 x 16384 pixels and hold one clear code each (2,282
// bytes), or `cut`, one such frame whose file is cut inside its codes (795 bytes).
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include "imaging/QmGIF.h"
#include "tests/imaging/GifBytes.h"
#include "tests/imaging/GifTestUtil.h"
#include "tests/imaging/GiflibReference.h"

namespace {

// The peak of this process's address space, from /proc/self/status.
double PeakAddressSpaceMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmPeak:", 0) == 0) return std::stod(line.substr(7)) / 1024.0;
  return 0;
}


int Slurp(const gif_bytes::Bytes& bytes) {
  try {
    giflib_ref::Slurp(bytes);
  } catch (const std::runtime_error&) {
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc == 3 ? argv[1] : "";
  const std::string file = argc == 3 ? argv[2] : "";
  if ((mode != "ours" && mode != "giflib") || (file != "frames" && file != "cut")) {
    std::fprintf(stderr, "usage: %s ours|giflib frames|cut\n", argv[0]);
    return 2;
  }
  const bool cut = file == "cut";
  gif_bytes::Bytes bytes = gif_bytes::ClearCodeFrames(cut ? 1 : 100);
  if (cut) bytes.resize(bytes.size() - 2);  // no zero block, no trailer
  const double before = PeakAddressSpaceMiB();
  const int errors = mode == "ours" ? gif_test::ReadDecodeAndDrawEveryFrame(bytes) : Slurp(bytes);
  std::printf("%s: %zu bytes%s, %d errors, address space reserved %.0f MiB\n", mode.c_str(), bytes.size(),
              cut ? " cut inside its codes" : "", errors, PeakAddressSpaceMiB() - before);
  return 0;
}
