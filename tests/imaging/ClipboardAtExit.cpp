// A second program for the clipboard exit test: places on the clipboard what its arguments name,
// in their order ("bitmap", "text", "icon"), and returns from main with them still there.
// Exits 2 on an unknown name, 3 when the last one named is not on the clipboard.
#include <memory>
#include <string>

#include "imaging/Clipicon.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Graphics.h"
#include "tests/imaging/AniFiles.h"

namespace {

// The format that shows the item is on the clipboard; 0 for an unknown name.
WORD Place(const std::string& item) {
  if (item == "bitmap") {
    TBitmap bitmap;
    bitmap.SetSize(8, 8);
    Clipboard()->Assign(&bitmap);
    return CF_BITMAP;
  }
  if (item == "text") {
    Clipboard()->SetAsText("left on the clipboard");
    return CF_TEXT;
  }
  if (item == "icon") {
    const std::unique_ptr<TIcon> icon = anifiles::IconFrom(anifiles::SolidIcon(4, 'R', 16));
    CopyIconToClipboard(icon.get(), clTeal);  // clears what was placed before
    return CF_ICON;
  }
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  ClipiconInitialization();
  WORD last = 0;
  Clipboard()->Open();  // one opening: the items after the first are placed beside it
  for (int i = 1; i < argc; ++i)
    if ((last = Place(argv[i])) == 0) return 2;
  Clipboard()->Close();
  return last != 0 && Clipboard()->HasFormat(last) ? 0 : 3;
}
