// A user's run never falls back to the headless test display: without a display, a Qt platform or
// a desktop Qt can draw on, it says so and ends. A file-size limit fails a write instead of
// ending the program.
#include "savers/common/SaverMain.h"

#include <csignal>
#include <vector>

#include "platform/qt/QtAudio.h"
#include "platform/qt/QtPlatform.h"
#include "savers/common/ScreenSaver.h"

int SaverMain(int argc, char* argv[], const TSaverEntry& Entry) {
  // Under a file-size limit (a quota, `ulimit -f`) a write past it then fails with EFBIG, which
  // the settings store and the sound say, instead of the signal killing the program mid-write.
  std::signal(SIGXFSZ, SIG_IGN);
  if (!qt::Install()) {
    SayOnStandardError(qt::InstallFailure());
    return 1;
  }
  qt::InstallAudio();
  const std::vector<AnsiString> params(argv + 1, argv + argc);
  return Entry(params);
}
