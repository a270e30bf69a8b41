// The program of this build, started for one e2e test and ended with it. A program that
// cannot start or shows no main window fails the test, saying why.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tools/driver/ProgramDriver.h"

#define TISH_WIDEN2(x) L##x
#define TISH_WIDEN(x) TISH_WIDEN2(x)

class TestedProgram : public ProgramDriver {
 public:
  explicit TestedProgram(WORD showCommand = SW_SHOWNORMAL) {
    if (!Start(Path(), showCommand) || !WaitForMainWindow(L"TForm1", 20000)) {
      ADD_FAILURE() << Problem();
    }
  }

  // The program file as Wine sees it (TISH_PROGRAM_EXE, given by the build).
  static std::wstring Path() { return TISH_WIDEN(TISH_PROGRAM_EXE); }
};
