// A program that leaves bitmaps, text and icons on the clipboard, in any mix and order, ends
// cleanly: nothing it leaves there is freed twice or after the table that holds it is gone.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/savers/common/Launcher.h"

namespace {

namespace fs = std::filesystem;

std::string Described(int status) {
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(WEXITSTATUS(status));
}

TEST(ClipboardAtExit, EveryMixOfContentsLeftOnTheClipboardEndsWithStatusZero) {
  std::string pattern = (fs::temp_directory_path() / "clipboard-exit-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern, errors = folder / "errors.txt";
  const std::vector<std::vector<std::string>> mixes = {
      {"bitmap"},         {"text"},         {"icon"},           {"bitmap", "text"}, {"text", "bitmap"},
      {"bitmap", "icon"}, {"icon", "bitmap"}, {"text", "icon"}, {"icon", "text"},   {"bitmap", "text", "icon"}};
  for (const auto& mix : mixes) {
    std::string named;
    for (const std::string& item : mix) named += item + " ";
    const pid_t child = launcher::Launch(QM_CLIPBOARD_AT_EXIT, mix, {}, &errors);
    const auto status = launcher::WaitUntil(child, launcher::Clock::now() + std::chrono::seconds(60));
    if (!status) launcher::Stop(child);
    ASSERT_TRUE(status) << named << "still running after a minute";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << named << "ended with " << Described(*status) << ":\n" << launcher::TextOf(errors);
  }
  fs::remove_all(folder);
}

}  // namespace
