// A small program that writes settings as the savers do, for tests that run it in a changed
// environment: `registry_writer [--repair] [--forever] NAME=NUMBER...` writes the values into
// the waterfall's key in one replace (giving way to a damaged file with --repair, again and
// again with --forever). A failed write prints its message and cause and ends with status 1.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/registry/Registry.h"

int main(int argc, char** argv) {
  bool repair = false, forever = false;
  TRegValues values;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--repair") {
      repair = true;
    } else if (arg == "--forever") {
      forever = true;
    } else {
      const auto equals = arg.find('=');
      if (equals == std::string::npos) return 2;
      values.AddInteger(arg.substr(0, equals), std::atoi(arg.c_str() + equals + 1));
    }
  }
  do {
    try {
      TRegistry().WriteValues("SOFTWARE\\Quillmont\\Rillmoor", values,
                              repair ? registry::Damaged::KeepAside : registry::Damaged::Refuse);
    } catch (const ERegistryException& e) {
      std::fprintf(stderr, "%s\n%s\n", e.Message.c_str(), e.Cause.c_str());
      return 1;
    }
  } while (forever);
  return 0;
}
