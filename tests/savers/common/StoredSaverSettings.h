// The 14 values both programs keep, as the settings file holds them for one program, and their
// comparison one value at a time, so a failure names the value.
#pragma once

#include <gtest/gtest.h>

#include <variant>

#include "components/SetReg.h"
#include "savers/common/SettingValues.h"

namespace saver_test {

inline TSaverSettings StoredSaverSettings(const char* Product) {
  TSetReg store(nullptr);
  store.SetCompanyName("Quillmont");
  store.SetProductName(Product);
  TSaverSettings s;
  for (const auto& value : SaverSettingValues)
    std::visit([&](auto Field) { EXPECT_TRUE(store.Read(value.Name, &(s.*Field))) << Product << " " << value.Name; },
               value.Field);
  return s;
}

inline void ExpectSameSaverSettings(const TSaverSettings& Actual, const TSaverSettings& Expected) {
  for (const auto& value : SaverSettingValues)
    std::visit([&](auto Field) { EXPECT_EQ(Actual.*Field, Expected.*Field) << value.Name; }, value.Field);
}

}  // namespace saver_test
