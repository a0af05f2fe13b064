// The waterfall settings' value table, first-run defaults, and the load and write in storage
// order through the settings store.
#include "savers/waterfall/WaterfallSettings.h"

#include "savers/waterfall/CityTable.h"

using S = TWaterfallSettings;

// The 14 values both programs keep come first, then the waterfall's 12, giving 26; IndexCity must
// remain last, because the scene's load drops only the table's final entry.
const std::array<TSettingValue<S>, 26> WaterfallSettingValues = WithSaverSettingValues<S, 12>({{
    {"NumEagles", &S::NumEagles},
    {"FlagShowEagles", &S::FlagShowEagles},
    {"FlagShowButterfly", &S::FlagShowButterfly},
    {"FlagDaytime", &S::FlagDaytime},
    {"FlagDemoDaytime", &S::FlagDemoDaytime},
    {"FlagShowSimulateTime", &S::FlagShowSimulateTime},
    {"FlagDaylightSavingTime", &S::FlagDaylightSavingTime},
    {"RegLat", &S::RegLat},
    {"RegLng", &S::RegLng},
    {"RegOfUTC", &S::RegOfUTC},
    {"ShowRisSet", &S::ShowRisSet},
    {"IndexCity", &S::IndexCity},
}});

// The shared values come from the desktop mode, and the city fields are taken from the city
// table's first entry, so the place and IndexCity agree.
TWaterfallSettings FirstRunSettings(const TDesktopMode& Desktop) {
  TWaterfallSettings s;
  static_cast<TSaverSettings&>(s) = FirstRunSaverSettings(Desktop, 0xFFFFFF);
  constexpr int FirstRunIndexCity = 0;
  const TCity& city = CityTable[FirstRunIndexCity];
  s.RegLat = city.Lat;
  s.RegLng = city.Lng;
  s.RegOfUTC = city.OfUTC;
  s.IndexCity = FirstRunIndexCity;
  return s;
}

AnsiString WriteWaterfallSettings(TSetReg& Store, const TWaterfallSettings& Settings, registry::Damaged WhenDamaged,
                                  const TWaterfallSettings* Unchanged) {
  // All the storage work is done by the generic writer, driven by this table.
  return WriteSettingValues<S>(Store, Settings, WaterfallSettingValues, WhenDamaged, Unchanged);
}

bool LoadWaterfallSettings(TSetReg& Store, TWaterfallSettings& Settings, const TDesktopMode& Desktop,
                           const TLoadOptions& Options) {
  // The scene reads all but IndexCity.
  const std::size_t count = WaterfallSettingValues.size() - (Options.WithIndexCity ? 0 : 1);
  // The first-run settings are built on every load, because they serve as the fallback for a
  // missing key and for unreadable values.
  return LoadSettingValues<S>(Store, Settings,
                              {WaterfallSettingValues, count, FirstRunSettings(Desktop), Desktop, Options.AfterDesktopMode,
                               Options.FirstRunForUnreadable, Options.AsLoaded});
}
