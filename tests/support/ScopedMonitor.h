// The monitor a form is looked at on, for a scope: the density every window is taken to
// have and the work area the placement rule is given, both put back as they were. The
// rectangle whose work area was last asked for is kept.
#pragma once

#include <windows.h>

#include "lib/vcl/Controls.h"
#include "lib/vcl/Forms.h"
#include "tests/support/ScopedOverride.h"

class ScopedMonitor {
 public:
  ScopedMonitor(int dpi, const RECT& workArea)
      : density_(vcl::DpiOverride(), dpi),
        workArea_(vcl::WorkAreaSeam(), [this, workArea](const RECT& bounds) {
          asked = bounds;
          return workArea;
        }) {}
  ScopedMonitor(const ScopedMonitor&) = delete;
  ScopedMonitor& operator=(const ScopedMonitor&) = delete;

  RECT asked{};  // the rectangle whose monitor was last asked for

 private:
  ScopedOverride<int> density_;
  ScopedOverride<vcl::WorkAreaFn> workArea_;
};
