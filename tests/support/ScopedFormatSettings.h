// The regional settings in force replaced for one test, restored afterwards.
//   ScopedFormatSettings us(rtl::TFormatSettings::ForLocale(L"en-US"));
#pragma once

#include <utility>

#include "lib/rtl/FormatSettings.h"
#include "tests/support/ScopedOverride.h"

class ScopedFormatSettings : public ScopedOverride<rtl::TFormatSettings> {
 public:
  explicit ScopedFormatSettings(rtl::TFormatSettings settings)
      : ScopedOverride(rtl::FormatSettings(), std::move(settings)) {}
};
