// The fountain's settings through the settings store, in the shared table's order.
#include "savers/fountain/FountainSettings.h"

TSaverSettings FountainFirstRunSettings(const TDesktopMode& Desktop) {
  // The shared first-run set, with only the clock colour chosen here.
  return FirstRunSaverSettings(Desktop, FountainClockColor);
}

bool LoadFountainSettings(TSetReg& Store, TSaverSettings& Settings, bool FirstRunForUnreadable,
                          TSaverSettings* AsLoaded) {
  // One reading of the desktop serves both the first-run values and the mode used when flag_defres
  // asks for the desktop, so the two cannot differ within one load.
  const TDesktopMode desktop = DesktopMode();
  return LoadSettingValues<TSaverSettings>(
      Store, Settings,
      {SaverSettingValues, SaverSettingValues.size(), FountainFirstRunSettings(desktop), desktop, {},
       FirstRunForUnreadable, AsLoaded});
}

AnsiString WriteFountainSettings(TSetReg& Store, const TSaverSettings& Settings, registry::Damaged WhenDamaged,
                                 const TSaverSettings* Unchanged) {
  return WriteSettingValues<TSaverSettings>(Store, Settings, SaverSettingValues, WhenDamaged, Unchanged);
}
