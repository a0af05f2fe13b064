// A small program that writes settings as the savers do, for tests that run it in a changed
// environment: `registry_writer [--repair] [--forever] [--one-by-one] NAME=NUMBER...` writes the
// values into the waterfall's key in one replace (giving way to a damaged file with --repair,
// again and again with --forever), or each value on its own with --one-by-one, as a run's keys
// are written. A failed write prints its message and cause and ends with status 1; a write the
// system could not confirm on the disk prints that doubt and ends with status 0.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/registry/Registry.h"

namespace {

constexpr const char* kKey = "SOFTWARE\\Quillmont\\Rillmoor";

// The doubt of a set written together; a value written on its own says its doubt itself.
std::string Write(const std::vector<std::pair<std::string, int>>& values, bool repair, bool oneByOne) {
  if (oneByOne) {
    TRegistry registry;
    if (!registry.OpenKey(kKey, true)) throw ERegistryException("cannot open the key");
    for (const auto& [name, value] : values) registry.WriteInteger(name, value);
    return {};
  }
  TRegValues set;
  for (const auto& [name, value] : values) set.AddInteger(name, value);
  return TRegistry().WriteValues(kKey, set, repair ? registry::Damaged::KeepAside : registry::Damaged::Refuse);
}

}  // namespace

int main(int argc, char** argv) {
  bool repair = false, forever = false, oneByOne = false;
  std::vector<std::pair<std::string, int>> values;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--repair") {
      repair = true;
    } else if (arg == "--forever") {
      forever = true;
    } else if (arg == "--one-by-one") {
      oneByOne = true;
    } else {
      const auto equals = arg.find('=');
      if (equals == std::string::npos) return 2;
      values.emplace_back(arg.substr(0, equals), std::atoi(arg.c_str() + equals + 1));
    }
  }
  do {
    try {
      if (const std::string doubt = Write(values, repair, oneByOne); !doubt.empty()) std::fprintf(stderr, "%s\n", doubt.c_str());
    } catch (const ERegistryException& e) {
      std::fprintf(stderr, "%s\n%s\n", e.Message.c_str(), e.Cause.c_str());
      return 1;
    }
  } while (forever);
  return 0;
}
