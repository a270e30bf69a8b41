// The regional settings in force replaced for one test, restored afterwards.
//   ScopedFormatSettings us(rtl::TFormatSettings::ForLocale(L"en-US"));
#pragma once

#include <utility>

#include "lib/rtl/FormatSettings.h"

class ScopedFormatSettings {
 public:
  explicit ScopedFormatSettings(rtl::TFormatSettings settings) : saved_(rtl::FormatSettings()) {
    rtl::FormatSettings() = std::move(settings);
  }
  ~ScopedFormatSettings() { rtl::FormatSettings() = std::move(saved_); }
  ScopedFormatSettings(const ScopedFormatSettings&) = delete;
  ScopedFormatSettings& operator=(const ScopedFormatSettings&) = delete;

 private:
  rtl::TFormatSettings saved_;
};
