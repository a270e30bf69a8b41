// The version text and the power requests over a stand-in system that records every
// call, in order, with its arguments.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "lib/vcl/Dialogs.h"
#include "lib/vcl/Handles.h"
#include "src/Unit1Power.h"
#include "support/ScopedOverride.h"

namespace {

// Returned by getCurrentProcess and compared in openProcessToken, so the log shows "own process"
// only when the code passes on the handle it was given.
const HANDLE kProcess = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-1));
// Handed out by openProcessToken and compared by the adjust and close lambdas. It must differ from
// kProcess, or a mix-up of the two handles would still be logged as "token".
const HANDLE kToken = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x4C));
// Written by the lookup and expected back in the adjust call, where it is logged as "luid 19:0".
// This shows that the value looked up is the one that gets enabled.
constexpr DWORD kShutdownLuid = 19;

// Cuts each wide character down to one char, so it suits ASCII text such as the box texts and
// captions compared here.
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// Upper-case digits without padding, so the expected strings must be written the same way: 0x28,
// not 0x00000028. With a 32-bit unsigned long the longest result takes 11 bytes including the NUL.
std::string Hex(unsigned long v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%lX", v);
  return buf;
}

// The fields the getVersionExA lambda copies into the caller's OSVERSIONINFOA.
struct VersionRecord {
  DWORD platform;
  DWORD major;
  DWORD minor;
  DWORD build;
  std::string servicePack;  // copied without NUL when it fills all 128 bytes
};

const VersionRecord kNt61{VER_PLATFORM_WIN32_NT, 6, 1, 7601, "Service Pack 1"};
// The spaces around the A belong to the service pack text and are expected to survive into the
// version text.
const VersionRecord kWin95{VER_PLATFORM_WIN32_WINDOWS, 4, 10, 2222, " A "};
const VersionRecord kWin32s{VER_PLATFORM_WIN32s, 1, 30, 0, ""};
// 3 is none of the three VER_PLATFORM values (0, 1 and 2), so no platform name matches it.
const VersionRecord kUnknownPlatform{3, 10, 0, 19045, ""};

// How the stand-in system answers.
struct SystemAnswers {
  std::optional<VersionRecord> version = kNt61;  // nullopt: the query fails
  BOOL openToken = TRUE;
  BOOL lookup = TRUE;
  // Drives two answers at once: what getLastError returns and whether adjustTokenPrivileges
  // reports success.
  DWORD lastErrorAfterAdjust = ERROR_SUCCESS;
  BOOL exitWindows = TRUE;
  BOOL systemPowerState = TRUE;
  // Matters only when systemPowerState is FALSE, since SetSuspendState is the fallback for
  // hibernation.
  BOOLEAN suspendState = TRUE;
};

// Replaces the power calls and the message box with lambdas that append one line to log_ and
// answer from answers_. A test sets answers_, runs the code and compares the whole log, so a
// missing, extra or reordered call fails it. The lambdas capture this, so they must not be called
// once the fixture is gone.
class PowerActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Taken before the test body runs, so that TearDown measures only what the test itself leaves
    // open.
    handlesBefore_ = vcl::LiveHandleCount();

    // A reference to the shared table, so each assignment below takes effect for the code under
    // test at once.
    PowerApi& api = PowerSeam();
    api.getVersionExA = [this](OSVERSIONINFOA* info) -> BOOL {
      // Logged before the failure check, so a failed query still leaves its line. The size is what
      // the caller filled in: five DWORDs and 128 characters make 148.
      log_.push_back("GetVersionExA(size " + std::to_string(info->dwOSVersionInfoSize) + ")");
      if (!answers_.version) return FALSE;
      const VersionRecord& v = *answers_.version;
      info->dwPlatformId = v.platform;
      info->dwMajorVersion = v.major;
      info->dwMinorVersion = v.minor;
      info->dwBuildNumber = v.build;
      // Clearing the field first gives a shorter service pack its closing NUL.
      std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
      // The copy is capped at the 128 bytes of the field. A text of exactly 128 bytes leaves no
      // NUL, which is the case ServicePackWithoutNul needs.
      std::memcpy(info->szCSDVersion, v.servicePack.data(),
                  std::min(v.servicePack.size(), sizeof info->szCSDVersion));
      return TRUE;
    };
    api.getCurrentProcess = [this] {
      log_.push_back("GetCurrentProcess()");
      return kProcess;
    };
    api.openProcessToken = [this](HANDLE process, DWORD access, HANDLE* token) -> BOOL {
      log_.push_back(std::string("OpenProcessToken(") +
                     (process == kProcess ? "own process" : "other") + ", " + Hex(access) + ")");
      // On failure *token stays unwritten. The code under test must then neither use nor close it,
      // and OpenProcessTokenFails expects no CloseHandle line.
      if (!answers_.openToken) return FALSE;
      *token = kToken;
      return TRUE;
    };
    api.lookupPrivilegeValueA = [this](const char* system, const char* name, LUID* luid) -> BOOL {
      // A null system name means the local machine and is logged as "local". The privilege name
      // must not be null, as it is appended to a string.
      log_.push_back(std::string("LookupPrivilegeValueA(") + (system ? system : "local") + ", " +
                     name + ")");
      if (!answers_.lookup) return FALSE;
      luid->LowPart = kShutdownLuid;
      luid->HighPart = 0;
      return TRUE;
    };
    api.adjustTokenPrivileges = [this](HANDLE token, BOOL disableAll, TOKEN_PRIVILEGES* state,
                                       DWORD length, TOKEN_PRIVILEGES* previous,
                                       DWORD* returnLength) -> BOOL {
      // Reads the first privilege entry, so state must be non-null and filled in. The expected
      // length 16 is a 4-byte count plus one 12-byte entry (an 8-byte LUID and 4 bytes of
      // attributes). The returnLength logged is the value on entry.
      log_.push_back(std::string("AdjustTokenPrivileges(") + (token == kToken ? "token" : "other") +
                     ", disableAll " + std::to_string(disableAll) + ", count " +
                     std::to_string(state->PrivilegeCount) + ", luid " +
                     std::to_string(state->Privileges[0].Luid.LowPart) + ":" +
                     std::to_string(state->Privileges[0].Luid.HighPart) + ", attributes " +
                     std::to_string(state->Privileges[0].Attributes) + ", length " +
                     std::to_string(length) + ", previous " + (previous ? "given" : "null") +
                     ", returnLength " +
                     (returnLength ? std::to_string(*returnLength) : std::string("null")) + ")");
      // Windows reports success even when the privilege was not assigned and tells so only through
      // the last error. ERROR_NOT_ALL_ASSIGNED therefore returns TRUE here, while
      // ERROR_ACCESS_DENIED returns FALSE.
      return answers_.lastErrorAfterAdjust == ERROR_NOT_ALL_ASSIGNED ||
             answers_.lastErrorAfterAdjust == ERROR_SUCCESS;
    };
    api.getLastError = [this] {
      // Logged because its place matters: the last error has to be read before CloseHandle or a
      // message box can overwrite it.
      log_.push_back("GetLastError()");
      return answers_.lastErrorAfterAdjust;
    };
    api.exitWindowsEx = [this](UINT flags, DWORD reason) {
      log_.push_back("ExitWindowsEx(" + Hex(flags) + ", " + std::to_string(reason) + ")");
      return answers_.exitWindows;
    };
    api.setSystemPowerState = [this](BOOL suspend, BOOL force) {
      log_.push_back("SetSystemPowerState(" + std::to_string(suspend) + ", " +
                     std::to_string(force) + ")");
      return answers_.systemPowerState;
    };
    api.setSuspendState = [this](BOOLEAN hibernate, BOOLEAN force, BOOLEAN wakeupDisabled) {
      // BOOLEAN is a byte type, but std::to_string promotes it to int, so TRUE is logged as "1"
      // and not as a control character.
      log_.push_back("SetSuspendState(" + std::to_string(hibernate) + ", " +
                     std::to_string(force) + ", " + std::to_string(wakeupDisabled) + ")");
      return answers_.suspendState;
    };
    api.closeHandle = [this](HANDLE handle) -> BOOL {
      // Closes nothing; the line in the log is the proof that the token was released.
      log_.push_back(std::string("CloseHandle(") + (handle == kToken ? "token" : "other") + ")");
      return TRUE;
    };
    vcl::MessageBoxSeam() = [this](HWND owner, const std::wstring& text,
                                   const std::wstring& caption, UINT style) {
      // The text comes before the caption, as in the Windows call. Box() builds its expected line
      // in the same order.
      log_.push_back(std::string("MessageBox(") + (owner ? "owner" : "no owner") + ", " +
                     Narrow(text) + ", " + Narrow(caption) + ", " + Hex(style) + ")");
      return IDOK;
    };
  }

  void TearDown() override {
    EXPECT_EQ(vcl::LiveHandleCount(), handlesBefore_) << "a handle was left open";
  }

  // Read by the lambdas at the time of each call, so a test can change it after SetUp has run.
  SystemAnswers answers_;
  std::vector<std::string> log_;

 private:
  // Declared after answers_ and log_, and so destroyed before them, because members are destroyed
  // in reverse order.
  ScopedOverride<PowerApi> api_{PowerSeam()};
  ScopedOverride<vcl::MessageBoxFn> box_{vcl::MessageBoxSeam()};
  long handlesBefore_ = 0;
};

// The privilege step as it runs on the NT family when every call succeeds.
const std::vector<std::string> kPrivilegeStep = {
    "GetVersionExA(size 148)",
    "GetCurrentProcess()",
    "OpenProcessToken(own process, 0x28)",
    "LookupPrivilegeValueA(local, SeShutdownPrivilege)",
    "AdjustTokenPrivileges(token, disableAll 0, count 1, luid 19:0, attributes 2, length 16, "
    "previous given, returnLength 0)",
    "GetLastError()",
    "CloseHandle(token)",
};

// Takes the first list by value and appends to that copy, so kPrivilegeStep and kQueryOnly stay as
// they are for the other cases.
std::vector<std::string> Then(std::vector<std::string> first,
                              const std::vector<std::string>& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

// ---------------------------------------------------------------------------------------
// Version text

struct VersionCase {
  // Becomes the suffix of the test's name, so it must be unique within the suite and hold only
  // letters, digits and underscores.
  const char* name;
  std::optional<VersionRecord> record;
  std::string expected;
};

// GoogleTest finds this overload by the argument's type and prints the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class VersionTextTest : public PowerActionTest,
                        public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionTextTest, JoinsTheTenPieces) {
  answers_.version = GetParam().record;
  EXPECT_EQ(GetWindowsVersionText(), GetParam().expected);
  // One query is enough for the whole text, and a failed query is not repeated.
  EXPECT_EQ(log_, std::vector<std::string>{"GetVersionExA(size 148)"});
}

const std::string k128(128, 'x');

// The platform is written as a number: 2 gives "Windows NT", 1 "Windows 95" and 0 "Win32s". For 3
// the name is empty, so the text starts with the space before "Version". In the whole-build case
// 0x040A08AE is 0x040A * 65536 + 0x08AE = 67764224 + 2222 = 67766446. A failed query gives an
// empty text, not one with blanks in it.
INSTANTIATE_TEST_SUITE_P(
    Records, VersionTextTest,
    ::testing::Values(
        VersionCase{"Nt51", VersionRecord{2, 5, 1, 123, "Service Pack 1"},
                    "Windows NT Version 5.1\r\n (Build 123: Service Pack 1)"},
        // The upper half of the 95 family's build field holds the version: printed whole.
        VersionCase{"Win95WholeBuildField", VersionRecord{1, 4, 10, 0x040A08AE, " A "},
                    "Windows 95 Version 4.10\r\n (Build 67766446:  A )"},
        VersionCase{"UnsignedNumbers", VersionRecord{2, 0xFFFFFFFF, 0, 0x80000001, ""},
                    "Windows NT Version 4294967295.0\r\n (Build 2147483649: )"},
        VersionCase{"Win32s", VersionRecord{0, 1, 30, 0, "Win32s"},
                    "Win32s Version 1.30\r\n (Build 0: Win32s)"},
        VersionCase{"UnknownPlatform", VersionRecord{3, 10, 0, 19045, "x"},
                    " Version 10.0\r\n (Build 19045: x)"},
        VersionCase{"EmptyServicePack", VersionRecord{2, 6, 1, 7601, ""},
                    "Windows NT Version 6.1\r\n (Build 7601: )"},
        VersionCase{"ServicePackWithoutNul", VersionRecord{2, 6, 1, 7601, k128},
                    "Windows NT Version 6.1\r\n (Build 7601: " + k128 + ")"},
        // Code page 1251 bytes pass through untouched.
        VersionCase{"EightBitServicePack", VersionRecord{2, 5, 1, 2600, "\xCF\xE0\xEA\xE5\xF2 3"},
                    "Windows NT Version 5.1\r\n (Build 2600: \xCF\xE0\xEA\xE5\xF2 3)"},
        VersionCase{"QueryFails", std::nullopt, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Requests: which calls, in which order, for each platform and code

struct RequestCase {
  const char* name;
  std::optional<VersionRecord> version;
  // 1 powers off, 2 restarts and 3 hibernates; any other code makes no request.
  int action;
  std::vector<std::string> expected;
};

void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

class RequestTest : public PowerActionTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(RequestTest, MakesTheCallsInOrder) {
  answers_.version = GetParam().version;
  PerformPowerAction(GetParam().action);
  // Compares the complete log, so a request made on top of the expected ones fails as well.
  EXPECT_EQ(log_, GetParam().expected);
}

// The log of a platform outside the NT family up to the request: the privilege step is skipped
// there.
const std::vector<std::string> kQueryOnly = {"GetVersionExA(size 148)"};

// A failed query is handled like a platform outside the NT family: no privilege step, but the
// request is still made. Codes on both sides of the valid range (-1, 0 and 4) check that nothing
// is requested by default.
INSTANTIATE_TEST_SUITE_P(
    PlatformsAndCodes, RequestTest,
    ::testing::Values(
        RequestCase{"NtPowerOff", kNt61, 1, Then(kPrivilegeStep, {"ExitWindowsEx(0x18, 0)"})},
        RequestCase{"NtRestart", kNt61, 2, Then(kPrivilegeStep, {"ExitWindowsEx(0x12, 0)"})},
        RequestCase{"NtHibernate", kNt61, 3,
                    Then(kPrivilegeStep, {"SetSystemPowerState(0, 0)"})},
        // Other codes still take the privilege step, then request nothing.
        RequestCase{"NtCodeZero", kNt61, 0, kPrivilegeStep},
        RequestCase{"NtCodeFour", kNt61, 4, kPrivilegeStep},
        RequestCase{"NtNegativeCode", kNt61, -1, kPrivilegeStep},
        RequestCase{"Win95PowerOff", kWin95, 1, Then(kQueryOnly, {"ExitWindowsEx(0x18, 0)"})},
        RequestCase{"Win95Restart", kWin95, 2, Then(kQueryOnly, {"ExitWindowsEx(0x12, 0)"})},
        RequestCase{"Win95Hibernate", kWin95, 3,
                    Then(kQueryOnly, {"SetSystemPowerState(0, 0)"})},
        RequestCase{"Win95CodeFour", kWin95, 4, kQueryOnly},
        RequestCase{"Win32sPowerOff", kWin32s, 1, Then(kQueryOnly, {"ExitWindowsEx(0x18, 0)"})},
        RequestCase{"UnknownPlatformRestart", kUnknownPlatform, 2,
                    Then(kQueryOnly, {"ExitWindowsEx(0x12, 0)"})},
        RequestCase{"FailedQueryPowerOff", std::nullopt, 1,
                    Then(kQueryOnly, {"ExitWindowsEx(0x18, 0)"})},
        RequestCase{"FailedQueryHibernate", std::nullopt, 3,
                    Then(kQueryOnly, {"SetSystemPowerState(0, 0)"})},
        RequestCase{"FailedQueryCodeZero", std::nullopt, 0, kQueryOnly}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Failures: which box, and that nothing is requested after a failed privilege step

struct FailureCase {
  const char* name;
  // The complete set of answers, which replaces the fixture's own rather than adding to it.
  SystemAnswers answers;
  int action;
  std::vector<std::string> expected;
};

// Starts from answers where every call succeeds, so a case names only what goes wrong. The
// parameter is a plain function pointer, so the lambdas passed in cannot capture anything.
SystemAnswers With(void (*change)(SystemAnswers&)) {
  SystemAnswers a;
  change(a);
  return a;
}

// The text is the same in every box and the caption names the call that failed. 0x50000 is
// MB_TOPMOST | MB_SETFOREGROUND, with MB_OK adding no bits.
std::string Box(const char* title) {
  return std::string("MessageBox(no owner, Exit Error, ") + title + ", 0x50000)";
}

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailureTest : public PowerActionTest, public ::testing::WithParamInterface<FailureCase> {};

// The expected log ends with the box or with the release of the token, so a request made after a
// failed privilege step would show up as an extra line.
TEST_P(FailureTest, ShowsTheBoxAndStops) {
  answers_ = GetParam().answers;
  PerformPowerAction(GetParam().action);
  EXPECT_EQ(log_, GetParam().expected);
}

// Once the token is open it is closed on each failure path, after the box has been shown. When
// both hibernation calls refuse, the caption names SetSystemPowerState, although SetSuspendState
// was the last one tried.
INSTANTIATE_TEST_SUITE_P(
    Boxes, FailureTest,
    ::testing::Values(
        FailureCase{"OpenProcessTokenFails", With([](SystemAnswers& a) { a.openToken = FALSE; }),
                    1,
                    {"GetVersionExA(size 148)", "GetCurrentProcess()",
                     "OpenProcessToken(own process, 0x28)", Box("OpenProcessToken() Failed")}},
        FailureCase{"LookupFails", With([](SystemAnswers& a) { a.lookup = FALSE; }), 2,
                    {"GetVersionExA(size 148)", "GetCurrentProcess()",
                     "OpenProcessToken(own process, 0x28)",
                     "LookupPrivilegeValueA(local, SeShutdownPrivilege)",
                     Box("LookupPrivilegeValue() Failed"), "CloseHandle(token)"}},
        // The account lacks the privilege: the call succeeds, the last error says so.
        FailureCase{"PrivilegeNotHeld",
                    With([](SystemAnswers& a) { a.lastErrorAfterAdjust = ERROR_NOT_ALL_ASSIGNED; }),
                    1,
                    {kPrivilegeStep[0], kPrivilegeStep[1], kPrivilegeStep[2], kPrivilegeStep[3],
                     kPrivilegeStep[4], kPrivilegeStep[5], Box("AdjustTokenPrivileges() Failed"),
                     "CloseHandle(token)"}},
        FailureCase{"AdjustFailsBeforeHibernate",
                    With([](SystemAnswers& a) { a.lastErrorAfterAdjust = ERROR_ACCESS_DENIED; }),
                    3,
                    {kPrivilegeStep[0], kPrivilegeStep[1], kPrivilegeStep[2], kPrivilegeStep[3],
                     kPrivilegeStep[4], kPrivilegeStep[5], Box("AdjustTokenPrivileges() Failed"),
                     "CloseHandle(token)"}},
        FailureCase{"PowerOffRefused", With([](SystemAnswers& a) { a.exitWindows = FALSE; }), 1,
                    Then(kPrivilegeStep,
                         {"ExitWindowsEx(0x18, 0)", Box("ExitWindowsEx() Failed")})},
        FailureCase{"RestartRefused", With([](SystemAnswers& a) { a.exitWindows = FALSE; }), 2,
                    Then(kPrivilegeStep,
                         {"ExitWindowsEx(0x12, 0)", Box("ExitWindowsEx() Failed")})},
        FailureCase{"RefusedWithoutPrivilegeStep",
                    With([](SystemAnswers& a) {
                      // Without the privilege step the refusal must still lead to the same box.
                      a.version = kWin95;
                      a.exitWindows = FALSE;
                    }),
                    1,
                    {"GetVersionExA(size 148)", "ExitWindowsEx(0x18, 0)",
                     Box("ExitWindowsEx() Failed")}},
        // Hibernation falls back to SetSuspendState; silent when that succeeds.
        FailureCase{"HibernateFallbackSucceeds",
                    With([](SystemAnswers& a) { a.systemPowerState = FALSE; }), 3,
                    Then(kPrivilegeStep,
                         {"SetSystemPowerState(0, 0)", "SetSuspendState(1, 0, 0)"})},
        FailureCase{"HibernateBothRefuse",
                    With([](SystemAnswers& a) {
                      // Both must refuse: with only this one FALSE the fallback succeeds and no
                      // box appears.
                      a.systemPowerState = FALSE;
                      a.suspendState = FALSE;
                    }),
                    3,
                    Then(kPrivilegeStep, {"SetSystemPowerState(0, 0)", "SetSuspendState(1, 0, 0)",
                                          Box("SetSystemPowerState() Failed")})}),
    [](const auto& info) { return std::string(info.param.name); });

// The boxes must come above the always-on-top main window, still without an owner.
TEST_F(PowerActionTest, FailureBoxIsTopmostAndForegroundWithoutIcon) {
  // The earliest failure in the privilege step, and so the shortest way to a box.
  answers_.openToken = FALSE;
  UINT style = 0;
  // Starts non-null, so the check for nullptr below also proves that the box was shown.
  HWND owner = reinterpret_cast<HWND>(1);
  // Takes the place of the fixture's recording lambda. It holds references to locals, so no box
  // may be shown after this test body ends.
  vcl::MessageBoxSeam() = [&](HWND o, const std::wstring&, const std::wstring&, UINT s) {
    owner = o;
    style = s;
    return IDOK;
  };
  PerformPowerAction(1);
  EXPECT_EQ(owner, nullptr);
  EXPECT_EQ(style & MB_TYPEMASK, static_cast<UINT>(MB_OK));
  EXPECT_EQ(style & MB_ICONMASK, 0u);
  EXPECT_EQ(style & (MB_TOPMOST | MB_SETFOREGROUND),
            static_cast<UINT>(MB_TOPMOST | MB_SETFOREGROUND));
}

// The real Windows calls of the privilege step, with a code that requests nothing:
// under Wine they all succeed, no box appears and the token is released.
TEST(PowerActionSystem, RealPrivilegeStepSucceedsAndRequestsNothing) {
  std::vector<std::wstring> boxes;
  // Keeps a failing run from waiting for a click, and collects the captions, which name the step
  // that failed.
  ScopedOverride box(vcl::MessageBoxSeam(),
                     [&](HWND, const std::wstring&, const std::wstring& caption, UINT) {
                       boxes.push_back(caption);
                       return IDOK;
                     });
  const long handlesBefore = vcl::LiveHandleCount();
  // Stops the test unless the platform is NT: elsewhere the privilege step is skipped and the
  // checks below would pass without testing it. rfind with position 0 finds the text only at the
  // very start.
  ASSERT_EQ(GetWindowsVersionText().rfind("Windows NT Version ", 0), 0u);
  // The calls are real here, so the code must stay outside 1 to 3, or the machine running the
  // tests would be shut down, restarted or hibernated.
  PerformPowerAction(0);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(vcl::LiveHandleCount(), handlesBefore);
}

// Keeping awake with the real functions. Wine's power requests are stubs that fail, so
// there the thread's execution state does it; on Windows 7 and later the request. Either
// way nothing is left held or open afterwards.
TEST(PowerActionSystem, RealKeepAwakeIsHeldThenReleased) {
  // The table is put back by hand in the last line. Use EXPECT and not ASSERT in between, since a
  // failed ASSERT returns early and would skip that.
  const PowerApi saved = PowerSeam();
  PowerSeam() = SystemPowerApi();
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  // Wine's ntdll exports this function and the one of Windows does not.
  const bool wine = ntdll && GetProcAddress(ntdll, "wine_get_version");
  const long handlesBefore = vcl::LiveHandleCount();
  {
    // The inner block ends the request's life before the checks that follow it.
    SystemAwakeRequest awake(L"Тишанник: выключение компьютера 15.12.2026 23:00:00");
    // Setting a state returns the one before it: the one the request holds.
    if (wine) {
      // Sets the very flags that are expected to be held already, so the check itself does not
      // alter the state the request relies on.
      EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED),
                static_cast<EXECUTION_STATE>(ES_CONTINUOUS | ES_SYSTEM_REQUIRED));
    }
  }
  if (wine) {
    // The previous state must be back to ES_CONTINUOUS alone, with no system requirement left on
    // this thread.
    EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS), ES_CONTINUOUS);
  }
  EXPECT_EQ(vcl::LiveHandleCount(), handlesBefore);
  PowerSeam() = saved;
}

}  // namespace
