// The tray icon: the exact requests it makes of the notification area (through a fake
// shell that remembers which icons it holds), clicks, minimising into the tray, and a
// run against Wine's real notification area.
#include "lib/vcl/TrayIcon.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <versionhelpers.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "lib/rtl/SysUtils.h"
#include "lib/vcl/Application.h"
#include "lib/vcl/Controls.h"
#include "support/ScopedOverride.h"

namespace {

using vcl::TCoolTrayIcon;

// One request as it was made, with the answer it got. The data is a copy, so a test can still read
// the tooltip, flags and handles after the sender's own structure is gone.
struct ShellCall {
  DWORD message;
  NOTIFYICONDATAW data;
  BOOL result;
};

// Stands in for the shell: records every request and answers as the shell would for
// the icons it holds (no add twice, no change or removal of an icon it lacks).
class FakeShell {
 public:
  // The lambda put into the seam holds this object's address, so the fake must stay where it is
  // and outlive each tray that sends through it. In the tests the trays are locals of the test
  // body and go before the fixture that holds the fake.
  FakeShell()
      : shell_(vcl::ShellNotifySeam(), [this](DWORD message, NOTIFYICONDATAW* data) {
          return Answer(message, *data);
        }) {}

  // The id is fixed at 1, the same number the tests send as wParam of a click and RealShellHolds
  // asks about. An icon added under another id would count as absent here.
  bool Holds(HWND hwnd) const { return icons_.count({hwnd, 1}) > 0; }
  // Nothing is added to the calls, which also stay as they were, so a test notes calls.size() to
  // find the first request made to the new shell.
  void Restart() { icons_.clear(); }  // a new shell knows no icons
  const ShellCall& Last() const { return calls.back(); }

  std::vector<ShellCall> calls;
  // Turns each request down while still recording it, and leaves the set of held icons as it was.
  bool refuseAll = false;

 private:
  // An icon is known by its window and id together, as in the real shell. The set gives the
  // answers by itself: insert reports false for a second add, count is 0 for a change of an absent
  // icon, and erase returns 0 for removing one. Other messages get FALSE. Refused requests are
  // recorded as well, so an empty call list proves that nothing was even tried.
  BOOL Answer(DWORD message, const NOTIFYICONDATAW& data) {
    std::pair<HWND, UINT> key{data.hWnd, data.uID};
    BOOL ok = FALSE;
    if (!refuseAll) {
      if (message == NIM_ADD) ok = icons_.insert(key).second;
      if (message == NIM_MODIFY) ok = icons_.count(key) > 0;
      if (message == NIM_DELETE) ok = icons_.erase(key) > 0;
    }
    calls.push_back({message, data, ok});
    return ok;
  }

  ScopedOverride<vcl::ShellNotifyFn> shell_;
  std::set<std::pair<HWND, UINT>> icons_;
};

// szTip is a fixed array; the conversion stops at its terminating zero, so what follows the text
// in the buffer does not enter a comparison.
std::wstring Tip(const ShellCall& call) { return call.data.szTip; }

// Empties the thread's queue and returns without waiting for more. Clicks are posted, so they
// reach the tray's window only when a test calls this. Messages posted by a handler meanwhile are
// dispatched in the same run.
void PumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void PumpFor(DWORD ms) {
  DWORD start = GetTickCount();
  // The unsigned difference stays right when the tick count wraps to zero: from 0xFFFFFFF0 to
  // 0x00000010 it gives 32 ms. Comparing against start + ms would not.
  while (GetTickCount() - start < ms) {
    PumpMessages();
    Sleep(20);
  }
}

// A plain top-level window standing in for the main form, owned by the application
// window as the form is.
class TestWindow {
 public:
  TestWindow() {
    // Registered once for the whole process, since a second RegisterClassW with the same name
    // fails. The static keeps the first result, so every later window still checks that the class
    // is there.
    static const bool registered = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = DefWindowProcW;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
      // A system colour given in place of a brush must be raised by one, so that colour 0 is not
      // mistaken for no brush at all.
      wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
      wc.lpszClassName = L"TrayIconTestWindow";
      return RegisterClassW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    // For an overlapped window the parent argument names the owner, so this stays a top-level
    // window. The application's handle is read here, which is why both the fixture and the
    // real-shell test call Initialize() before making one.
    hwnd_.reset(CreateWindowExW(0, L"TrayIconTestWindow", L"Тишанник (тест)",
                                WS_OVERLAPPEDWINDOW, 150, 120, 420, 300,
                                vcl::Application()->Handle(), nullptr, GetModuleHandleW(nullptr),
                                nullptr));
    EXPECT_NE(hwnd_.get(), nullptr);
    // Shown from the start, so that the later checks for a hidden window see a real change.
    ShowWindow(hwnd_.get(), SW_SHOW);
  }
  HWND get() const { return hwnd_.get(); }

 private:
  vcl::UniqueWindow hwnd_;
};

// Google Test makes a new fixture for every test, so the fake shell begins with no icons and no
// calls, and the error list begins empty.
class TrayIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::Application()->Initialize();
    vcl::ExceptionHandler() = [this](const std::exception& e) {
      // Only rtl::Exception carries a wide message. Any other exception is noted as "?", which
      // still counts as an entry and fails an exact comparison of the list.
      auto* rtlError = dynamic_cast<const rtl::Exception*>(&e);
      errors.push_back(rtlError ? rtlError->Message() : L"?");
    };
  }
  // The application object is shared by all tests in the process, so one that ends minimised, by
  // design or by a failed ASSERT, would hand that state to the next. This runs after the test
  // body's locals are gone, so neither its window nor its tray takes part in the restore.
  void TearDown() override {
    if (vcl::Application()->IsMinimized()) vcl::Application()->Restore();
  }

  FakeShell shell;
  std::vector<std::wstring> errors;

 private:
  // Set up at construction, before SetUp installs the lambda, so it holds the earlier handler.
  // Being the last member it is destroyed first, while the error list the lambda writes to still
  // exists.
  ScopedOverride<vcl::ExceptionHandlerFn> handler_{vcl::ExceptionHandler()};
};

// --- Putting the icon in and taking it out ----------------------------------------------

TEST_F(TrayIconTest, ShowingAddsTheIconWithItsHintAndCallback) {
  TCoolTrayIcon tray(nullptr);
  HICON icon = LoadIconW(nullptr, IDI_WARNING);
  tray.SetIcon(icon);
  tray.SetHint(L"До выключения компьютера ");
  EXPECT_TRUE(shell.calls.empty()) << "nothing is sent while the icon is absent";

  tray.SetIconVisible(true);
  ASSERT_EQ(shell.calls.size(), 1u);
  const ShellCall& add = shell.Last();
  EXPECT_EQ(add.message, static_cast<DWORD>(NIM_ADD));
  // Compared as a whole, so an extra bit fails as well as a missing one. The shell reads only the
  // fields whose flags are set: without NIF_TIP the hint would be ignored.
  EXPECT_EQ(add.data.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
  EXPECT_EQ(add.data.cbSize, sizeof(NOTIFYICONDATAW));
  EXPECT_EQ(add.data.hWnd, tray.CallbackWindow());
  EXPECT_EQ(add.data.uCallbackMessage, TCoolTrayIcon::kCallbackMessage);
  EXPECT_EQ(add.data.hIcon, icon);
  EXPECT_EQ(Tip(add), L"До выключения компьютера ");
  EXPECT_TRUE(tray.IconVisible());

  tray.SetIconVisible(false);
  ASSERT_EQ(shell.calls.size(), 2u);
  EXPECT_EQ(shell.Last().message, static_cast<DWORD>(NIM_DELETE));
  EXPECT_EQ(shell.Last().data.hWnd, tray.CallbackWindow());
  EXPECT_EQ(shell.Last().data.uID, add.data.uID);
  EXPECT_FALSE(shell.Holds(tray.CallbackWindow()));
}

TEST_F(TrayIconTest, WithoutAnIconTheApplicationIconIsShownRatherThanNothing) {
  TCoolTrayIcon tray(nullptr);
  tray.SetIconVisible(true);
  // Stock icons loaded with a null instance are shared, so loading the same one again gives the
  // same handle and comparing handles is enough.
  EXPECT_EQ(shell.Last().data.hIcon, LoadIconW(nullptr, IDI_APPLICATION));
}

// Four requests are expected: 0 adds the icon with "a", 1 changes the tooltip to "b", 2 is the
// repeated add, which is refused, and 3 is the change that follows the refusal and carries the
// whole current state.
TEST_F(TrayIconTest, WritingAnUnchangedValueRepeatsTheRequestHarmlessly) {
  TCoolTrayIcon tray(nullptr);
  tray.SetHint(L"a");
  tray.SetIconVisible(true);
  tray.SetHint(L"b");
  tray.SetIconVisible(true);
  // The shell refuses a second add of the same icon; the icon is brought up to date.
  ASSERT_EQ(shell.calls.size(), 4u);
  EXPECT_EQ(shell.calls[2].message, static_cast<DWORD>(NIM_ADD));
  EXPECT_FALSE(shell.calls[2].result);
  EXPECT_EQ(shell.calls[3].message, static_cast<DWORD>(NIM_MODIFY));
  EXPECT_TRUE(shell.calls[3].result);
  EXPECT_EQ(Tip(shell.calls[3]), L"b");
  EXPECT_TRUE(shell.Holds(tray.CallbackWindow()));

  // Whether the second hiding asks the shell again is left open; only the outcome is checked, with
  // a removal as the last request and no icon held.
  tray.SetIconVisible(false);
  tray.SetIconVisible(false);
  EXPECT_EQ(shell.Last().message, static_cast<DWORD>(NIM_DELETE));
  EXPECT_FALSE(shell.Holds(tray.CallbackWindow()));
  EXPECT_FALSE(tray.IconVisible());
}

TEST_F(TrayIconTest, DestroyingTheComponentTakesTheIconOut) {
  // As at the program's end: the owner takes its components along.
  auto* owner = new vcl::TComponent(nullptr);
  auto* tray = vcl::Create<TCoolTrayIcon>(owner);
  tray->SetIconVisible(true);
  // Kept in a local because the tray, and with it CallbackWindow(), is gone once the owner is
  // deleted.
  HWND window = tray->CallbackWindow();
  ASSERT_TRUE(shell.Holds(window));

  delete owner;
  EXPECT_EQ(shell.Last().message, static_cast<DWORD>(NIM_DELETE));
  EXPECT_FALSE(shell.Holds(window));
  EXPECT_FALSE(IsWindow(window)) << "the callback window is released";
}

// The fake records refused requests too, so an empty list shows that no needless removal was sent,
// not merely that one failed.
TEST_F(TrayIconTest, DestroyingWithoutAnIconAsksNothingOfTheShell) {
  { TCoolTrayIcon tray(nullptr); }
  EXPECT_TRUE(shell.calls.empty());
}

TEST_F(TrayIconTest, TheSessionEndingTakesTheIconOut) {
  // The process may be ended without destructors running once the session ends.
  TCoolTrayIcon tray(nullptr);
  tray.SetIconVisible(true);
  // wParam TRUE says the session really is ending; FALSE would mean that the shutdown was called
  // off. SendMessageW returns after the message is handled, so the result can be checked at once
  // without pumping.
  SendMessageW(tray.CallbackWindow(), WM_ENDSESSION, TRUE, 0);
  EXPECT_FALSE(shell.Holds(tray.CallbackWindow()));
  EXPECT_FALSE(tray.IconVisible());
}

// --- A restarted shell ------------------------------------------------------------------

TEST_F(TrayIconTest, ANewTaskbarGetsTheIconBackWithTheLatestHint) {
  TCoolTrayIcon tray(nullptr);
  tray.SetIconVisible(true);
  tray.SetHint(L"осталось 42сек.");
  shell.Restart();
  const size_t before = shell.calls.size();

  // As the shell does it: a broadcast, which reaches top-level windows only.
  DWORD_PTR ignored = 0;
  // The broadcast also goes to windows of other programs. The timeout, together with giving up on
  // hung windows, keeps one of them from blocking the test. The call is synchronous, so the tray's
  // answer is already recorded when it returns.
  SendMessageTimeoutW(HWND_BROADCAST, TCoolTrayIcon::TaskbarCreatedMessage(), 0, 0,
                      SMTO_ABORTIFHUNG, 2000, &ignored);
  ASSERT_GT(shell.calls.size(), before);
  // The add must be the first request after the restart: a change sent first would be refused by a
  // shell that knows no icons.
  EXPECT_EQ(shell.calls[before].message, static_cast<DWORD>(NIM_ADD));
  EXPECT_EQ(Tip(shell.calls[before]), L"осталось 42сек.");
  EXPECT_TRUE(shell.Holds(tray.CallbackWindow()));
}

// The icon has the small-icon size for the density of its own window: 16 x 16 at 96 DPI,
// 24 x 24 at 144. It is loaded again when that size changes, told by its window's density
// change, by a change of the system's settings or by a new taskbar; the shell gets the new
// icon at once. A form moving between monitors (its components told of its new density)
// is nothing to the tray: no request.
TEST_F(TrayIconTest, TheIconHasTheSmallSizeOfItsWindowsDensity) {
  // GetIconInfo creates copies of both bitmaps, which the caller must delete. An icon without a
  // colour bitmap keeps two masks stacked in one bitmap, so a 16 x 16 icon has a mask 32 high,
  // hence the halving. After the deletion hbmColor is only tested for null, not used as a handle.
  // A null icon gives 0 x 0.
  const auto sizeOf = [](HICON icon) {
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) return SIZE{0, 0};
    BITMAP bm{};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bm), &bm);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return SIZE{bm.bmWidth, info.hbmColor ? bm.bmHeight : bm.bmHeight / 2};
  };
  struct Case {
    const char* name;
    std::function<void(TCoolTrayIcon&)> event;
    DWORD request;  // what the shell is asked, the icon being in the tray
  } cases[] = {
      {"its window's density",
       [](TCoolTrayIcon& t) {
         // WM_DPICHANGED carries a pointer to a suggested rectangle in lParam, so a real one is
         // supplied for whatever handles the message; wParam holds the new density for both axes.
         RECT suggested{0, 0, 0, 0};
         SendMessageW(t.CallbackWindow(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                      reinterpret_cast<LPARAM>(&suggested));
       },
       NIM_MODIFY},
      {"the system's settings",
       [](TCoolTrayIcon& t) { SendMessageW(t.CallbackWindow(), WM_SETTINGCHANGE, 0, 0); },
       NIM_MODIFY},
      {"a new taskbar",
       [this](TCoolTrayIcon& t) {
         // The fake forgets the icon first, so that only an add can succeed; a change would be
         // refused and the check for a held icon would fail.
         shell.Restart();
         SendMessageW(t.CallbackWindow(), TCoolTrayIcon::TaskbarCreatedMessage(), 0, 0);
       },
       NIM_ADD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew in each round and before the tray, so every case starts at 96 whatever the
    // previous one left.
    ScopedOverride<int> density(vcl::DpiOverride(), 96);
    TCoolTrayIcon tray(nullptr);
    tray.SetIconResource(L"MAINICON");
    tray.SetIconVisible(true);
    EXPECT_EQ(sizeOf(tray.Icon()).cx, 16);
    EXPECT_EQ(sizeOf(tray.Icon()).cy, 16);
    const size_t calls = shell.calls.size();

    // Changing the override sends no message, so the tray still has its 16 x 16 icon. The form's
    // move comes before the event on purpose: a different size is already due then, and a tray
    // that reacted to the move would show it here.
    vcl::DpiOverride() = 144;
    tray.DpiChanged();  // the form's move
    EXPECT_EQ(shell.calls.size(), calls) << "the form's move reached the tray";
    c.event(tray);
    EXPECT_EQ(sizeOf(tray.Icon()).cx, 24);
    EXPECT_EQ(sizeOf(tray.Icon()).cy, 24);
    // Exactly one request: the new icon, 16 * 144 / 96 = 24 pixels, reaches the shell in a single
    // step.
    ASSERT_EQ(shell.calls.size(), calls + 1);
    EXPECT_EQ(shell.Last().message, c.request);
    EXPECT_EQ(shell.Last().data.hIcon, tray.Icon());
    EXPECT_TRUE(shell.Holds(tray.CallbackWindow()));
  }
}

TEST_F(TrayIconTest, ANewTaskbarLeavesAnIconThatWasNotInTheTrayOut) {
  TCoolTrayIcon tray(nullptr);
  // Showing the icon once makes the callback window. Without it there would be no window to
  // receive the message, and the test would pass without testing anything.
  tray.SetIconVisible(true);
  tray.SetIconVisible(false);
  const size_t before = shell.calls.size();
  SendMessageW(tray.CallbackWindow(), TCoolTrayIcon::TaskbarCreatedMessage(), 0, 0);
  EXPECT_EQ(shell.calls.size(), before);
}

// --- The tooltip ------------------------------------------------------------------------

TEST_F(TrayIconTest, AHintIsKeptWhileAbsentAndSentAtOnceWhilePresent) {
  TCoolTrayIcon tray(nullptr);
  tray.SetHint(L"first");
  EXPECT_TRUE(shell.calls.empty());
  tray.SetIconVisible(true);
  EXPECT_EQ(Tip(shell.Last()), L"first");

  tray.SetHint(L"second");
  EXPECT_EQ(shell.Last().message, static_cast<DWORD>(NIM_MODIFY));
  // With NIF_TIP alone the shell takes only the tooltip from the request and leaves the icon, the
  // callback and any balloon as they are.
  EXPECT_EQ(shell.Last().data.uFlags, static_cast<UINT>(NIF_TIP));
  EXPECT_EQ(Tip(shell.Last()), L"second");

  // Emptying the hint (cancel does) must reach the icon too.
  tray.SetHint(L"");
  // An empty text must still be sent with its flag; without the flag the shell would go on showing
  // "second".
  EXPECT_EQ(shell.Last().data.uFlags, static_cast<UINT>(NIF_TIP));
  EXPECT_EQ(Tip(shell.Last()), L"");
  EXPECT_EQ(tray.Hint(), L"");
}

// szTip has room for 128 units including the terminating zero, so 127 remain. With 126 letters
// before it, the pair takes units 126 and 127 and a plain cut would leave half a character, so the
// text ends at 126. With 125 letters the pair ends exactly at 127 and stays.
TEST_F(TrayIconTest, TheTooltipIsCutToWhatTheShellShowsTheHintIsKeptWhole) {
  const std::wstring smile = L"\U0001F600";  // two UTF-16 units
  struct Case {
    const char* name;
    std::wstring hint;
    size_t shown;
  } cases[] = {
      {"empty", L"", 0},
      {"exactly 127", std::wstring(127, L'ж'), 127},
      {"128", std::wstring(128, L'ж'), 127},
      {"300", std::wstring(300, L'ж'), 127},
      {"pair across the cut", std::wstring(126, L'a') + smile + L"b", 126},
      {"pair just inside", std::wstring(125, L'a') + smile + L"b", 127},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCoolTrayIcon tray(nullptr);
    tray.SetHint(c.hint);
    tray.SetIconVisible(true);
    const std::wstring tip = Tip(shell.Last());
    EXPECT_EQ(tip, c.hint.substr(0, c.shown));
    EXPECT_EQ(tray.Hint(), c.hint);
  }
}

TEST_F(TrayIconTest, ShowHintFalseSendsNoTooltipText) {
  TCoolTrayIcon tray(nullptr);
  tray.SetHint(L"secret");
  tray.SetShowHint(false);
  tray.SetIconVisible(true);
  EXPECT_EQ(Tip(shell.Last()), L"");
  // The hint was kept while it was not shown, so switching it on sends it without SetHint being
  // called again.
  tray.SetShowHint(true);
  EXPECT_EQ(Tip(shell.Last()), L"secret");
}

// --- Balloons ---------------------------------------------------------------------------

TEST_F(TrayIconTest, ABalloonWithdrawsTheOldOneThenSendsTitleTextKindAndTimeout) {
  // The countdown's warning at 119 seconds left, restart chosen: 50 characters.
  const std::wstring hint =
      L"До перезагрузки компьютера \r     осталось 119сек.\r";
  ASSERT_EQ(hint.size(), 50u);
  TCoolTrayIcon tray(nullptr);
  tray.SetHint(hint);
  tray.SetIconVisible(true);
  const size_t before = shell.calls.size();

  EXPECT_TRUE(tray.ShowBalloonHint(L"Внимание!", tray.Hint(), TCoolTrayIcon::bkWarning, 20));
  // Two requests for one balloon: an empty szInfo takes down the balloon on screen, then the new
  // one is sent. The 50 characters fit the field, so the text must arrive uncut, carriage returns
  // included.
  ASSERT_EQ(shell.calls.size(), before + 2);
  const ShellCall& withdraw = shell.calls[before];
  EXPECT_EQ(withdraw.message, static_cast<DWORD>(NIM_MODIFY));
  EXPECT_EQ(withdraw.data.uFlags, static_cast<UINT>(NIF_INFO));
  EXPECT_EQ(std::wstring(withdraw.data.szInfo), L"");

  const ShellCall& balloon = shell.calls[before + 1];
  EXPECT_EQ(balloon.message, static_cast<DWORD>(NIM_MODIFY));
  EXPECT_EQ(balloon.data.uFlags, static_cast<UINT>(NIF_INFO));
  EXPECT_EQ(std::wstring(balloon.data.szInfoTitle), L"Внимание!");
  EXPECT_EQ(std::wstring(balloon.data.szInfo), hint);
  EXPECT_EQ(balloon.data.uTimeout, 20000u);
  EXPECT_EQ(balloon.data.dwInfoFlags & NIIF_ICON_MASK, static_cast<DWORD>(NIIF_WARNING));
  // Wine, like Windows 7, has quiet time.
  EXPECT_EQ(balloon.data.dwInfoFlags & NIIF_RESPECT_QUIET_TIME,
            IsWindows7OrGreater() ? static_cast<DWORD>(NIIF_RESPECT_QUIET_TIME) : 0u);
  // A warning that must be seen goes without: in quiet time Windows drops it unshown.
  EXPECT_TRUE(tray.ShowBalloonHint(L"Внимание!", hint, TCoolTrayIcon::bkWarning, 20, false));
  // The flags are compared without the mask, so the quiet time bit must be absent on every
  // Windows, not only on those that lack it.
  EXPECT_EQ(shell.Last().data.dwInfoFlags, static_cast<DWORD>(NIIF_WARNING));
}

TEST_F(TrayIconTest, TheKindIndexPicksTheBalloonIcon) {
  // The last two rows, 5 and -1, lie outside the named kinds: the balloon is still shown, only
  // without an icon. The results are read through NIIF_ICON_MASK, which leaves out other flags
  // such as quiet time.
  struct Case {
    int kind;
    DWORD flag;
  } cases[] = {{TCoolTrayIcon::bkNone, NIIF_NONE},       {TCoolTrayIcon::bkInfo, NIIF_INFO},
               {TCoolTrayIcon::bkWarning, NIIF_WARNING}, {TCoolTrayIcon::bkError, NIIF_ERROR},
               {TCoolTrayIcon::bkTrayIcon, NIIF_USER},   {5, NIIF_NONE},
               {-1, NIIF_NONE}};
  HICON icon = LoadIconW(nullptr, IDI_WARNING);
  TCoolTrayIcon tray(nullptr);
  tray.SetIcon(icon);
  tray.SetIconVisible(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_TRUE(tray.ShowBalloonHint(L"t", L"x", c.kind, 10));
    EXPECT_EQ(shell.Last().data.dwInfoFlags & NIIF_ICON_MASK, c.flag);
    // NIIF_USER tells the shell to take the picture from hBalloonIcon, so the handle matters for
    // this kind alone.
    if (c.flag == NIIF_USER) {
      EXPECT_EQ(shell.Last().data.hBalloonIcon, icon);
    }
  }
}

// The fields hold 64 and 256 units with their terminating zeros, leaving 63 and 255. Seconds
// become milliseconds: 20 gives 20000. INT_MAX * 1000 does not fit 32 bits and is held at UINT_MAX
// instead of wrapping; a negative time becomes 0, where -7000 taken as unsigned would be
// 4294960296.
TEST_F(TrayIconTest, BalloonTitleAndTextAreCutTimeoutIsInMilliseconds) {
  struct Case {
    const char* name;
    size_t titleLength, textLength;
    int seconds;
    size_t titleSent, textSent;
    UINT timeoutSent;
  } cases[] = {
      {"fits exactly", 63, 255, 20, 63, 255, 20000},
      {"one over", 64, 256, 1, 63, 255, 1000},
      {"far over", 500, 5000, 30, 63, 255, 30000},
      {"no timeout", 5, 5, 0, 5, 5, 0},
      {"negative timeout", 5, 5, -7, 5, 5, 0},
      {"timeout past 32 bits of ms", 5, 5, INT_MAX, 5, 5, UINT_MAX},
  };
  TCoolTrayIcon tray(nullptr);
  tray.SetIconVisible(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tray.ShowBalloonHint(std::wstring(c.titleLength, L'Т'), std::wstring(c.textLength, L'т'),
                         TCoolTrayIcon::bkInfo, c.seconds);
    // The balloon follows its withdrawal, so the last request is the one with the title and text.
    EXPECT_EQ(std::wstring(shell.Last().data.szInfoTitle), std::wstring(c.titleSent, L'Т'));
    EXPECT_EQ(std::wstring(shell.Last().data.szInfo), std::wstring(c.textSent, L'т'));
    EXPECT_EQ(shell.Last().data.uTimeout, c.timeoutSent);
  }
}

TEST_F(TrayIconTest, ABalloonIsNotRequestedWhileTheIconIsAbsentAndARefusalIsReported) {
  TCoolTrayIcon tray(nullptr);
  EXPECT_FALSE(tray.ShowBalloonHint(L"Внимание!", L"text", TCoolTrayIcon::bkError, 20));
  EXPECT_TRUE(shell.calls.empty());

  tray.SetIconVisible(true);
  // Set only after the icon was added, so the false below comes from the shell's answer and not
  // from a missing icon.
  shell.refuseAll = true;
  EXPECT_FALSE(tray.ShowBalloonHint(L"Внимание!", L"text", TCoolTrayIcon::bkError, 20));
}

TEST_F(TrayIconTest, AHintSetWhileABalloonShowsIsNotLost) {
  TCoolTrayIcon tray(nullptr);
  tray.SetHint(L"old");
  tray.SetIconVisible(true);
  tray.ShowBalloonHint(L"Внимание!", L"old", TCoolTrayIcon::bkWarning, 20);

  tray.SetHint(L"new");
  // The tooltip changes; the balloon on screen is left alone.
  EXPECT_EQ(shell.Last().data.uFlags, static_cast<UINT>(NIF_TIP));
  EXPECT_EQ(Tip(shell.Last()), L"new");

  tray.ShowBalloonHint(L"Внимание!", L"again", TCoolTrayIcon::bkError, 20);
  // Taking the icon out and putting it back forces a fresh add, which carries the tooltip the
  // component itself remembers. It must be the hint, not the balloon's text "again".
  tray.SetIconVisible(false);
  tray.SetIconVisible(true);
  EXPECT_EQ(Tip(shell.Last()), L"new");
  EXPECT_EQ(tray.Hint(), L"new");
}

// --- Clicks -----------------------------------------------------------------------------

TEST_F(TrayIconTest, AClickIsLeftPressAndReleaseFiredAtTheRelease) {
  // In a double click the second press arrives as WM_LBUTTONDBLCLK instead of WM_LBUTTONDOWN, so
  // the release after it has no press of its own and the count stays at 1. Two slow clicks have
  // two real presses and count 2.
  struct Case {
    const char* name;
    std::vector<UINT> mouse;
    int clicks;
  } cases[] = {
      {"press and release", {WM_LBUTTONDOWN, WM_LBUTTONUP}, 1},
      {"press only", {WM_LBUTTONDOWN}, 0},
      {"release only", {WM_LBUTTONUP}, 0},
      {"double click", {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}, 1},
      {"two slow clicks", {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}, 2},
      {"right button", {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_RBUTTONUP}, 0},
      {"moves", {WM_MOUSEMOVE, WM_MOUSEMOVE}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCoolTrayIcon tray(nullptr);
    tray.SetIconVisible(true);
    int clicks = 0;
    UINT lastSeen = 0;
    tray.OnClick = [&](vcl::TObject* sender) {
      EXPECT_EQ(sender, &tray);
      EXPECT_EQ(lastSeen, static_cast<UINT>(WM_LBUTTONUP));
      ++clicks;
    };
    // Each message is pumped before the next is posted, so lastSeen names the one being handled
    // when OnClick runs; a click fired at the press would be caught by that. wParam is the icon's
    // id and lParam the mouse message.
    for (UINT m : c.mouse) {
      lastSeen = m;
      PostMessageW(tray.CallbackWindow(), TCoolTrayIcon::kCallbackMessage, 1, m);
      PumpMessages();
    }
    EXPECT_EQ(clicks, c.clicks);
  }
}

TEST_F(TrayIconTest, NoClickWhileTheIconIsOutOrDisabled) {
  TCoolTrayIcon tray(nullptr);
  int clicks = 0;
  tray.OnClick = [&](vcl::TObject*) { ++clicks; };
  auto click = [&] {
    PostMessageW(tray.CallbackWindow(), TCoolTrayIcon::kCallbackMessage, 1, WM_LBUTTONDOWN);
    PostMessageW(tray.CallbackWindow(), TCoolTrayIcon::kCallbackMessage, 1, WM_LBUTTONUP);
    PumpMessages();
  };
  // Shown and hidden again so that the callback window exists: the clicks then do reach the tray,
  // and it is the tray that ignores them.
  tray.SetIconVisible(true);
  tray.SetIconVisible(false);
  click();
  EXPECT_EQ(clicks, 0) << "icon taken out of the tray";
  tray.SetIconVisible(true);
  tray.SetEnabled(false);
  click();
  EXPECT_EQ(clicks, 0) << "disabled";
  // The last click counts, which shows that the zeros above come from the tray's state and not
  // from clicks that did not arrive.
  tray.SetEnabled(true);
  click();
  EXPECT_EQ(clicks, 1);
}

TEST_F(TrayIconTest, ADoubleClickOnAnIconThatTheClickTookOutIsOneClick) {
  // As the program does it: the click brings the window back and removes the icon;
  // the rest of the double click then arrives for an icon that is gone.
  TCoolTrayIcon tray(nullptr);
  tray.SetIconVisible(true);
  int clicks = 0;
  tray.OnClick = [&](vcl::TObject*) {
    ++clicks;
    tray.SetIconVisible(false);
  };
  // All four messages are queued before any is handled, so the last two are already waiting when
  // the handler takes the icon out. The window remains, so they still arrive and must be ignored.
  for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}) {
    PostMessageW(tray.CallbackWindow(), TCoolTrayIcon::kCallbackMessage, 1, m);
  }
  PumpMessages();
  EXPECT_EQ(clicks, 1);
}

TEST_F(TrayIconTest, AnErrorInTheClickHandlerGoesToTheApplicationAndClicksGoOn) {
  TCoolTrayIcon tray(nullptr);
  tray.SetIconVisible(true);
  int clicks = 0;
  tray.OnClick = [&](vcl::TObject*) {
    ++clicks;
    throw rtl::EConvertError(L"'c' is not a valid integer value");
  };
  // The second round shows that the exception left no half-finished press behind. PumpMessages
  // catches nothing, so an exception that got past the tray would end the test here; both must be
  // in the fixture's error list instead.
  for (int i = 0; i < 2; ++i) {
    PostMessageW(tray.CallbackWindow(), TCoolTrayIcon::kCallbackMessage, 1, WM_LBUTTONDOWN);
    PostMessageW(tray.CallbackWindow(), TCoolTrayIcon::kCallbackMessage, 1, WM_LBUTTONUP);
    PumpMessages();
  }
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(errors, std::vector<std::wstring>(2, L"'c' is not a valid integer value"));
}

// --- The form description ---------------------------------------------------------------

TEST_F(TrayIconTest, FormDescriptionSettings) {
  using K = vcl::TPropValue::Kind;
  // The three helpers build values as a form description states them, each filling only the field
  // its kind uses. True and False are identifiers there, not numbers or strings, which is why
  // number(1) for MinimizeToTray raises.
  auto ident = [](const wchar_t* s) {
    vcl::TPropValue v;
    v.kind = K::Ident;
    v.text = s;
    return v;
  };
  auto number = [](long long n) {
    vcl::TPropValue v;
    v.kind = K::Integer;
    v.integer = n;
    return v;
  };
  auto text = [](const wchar_t* s) {
    vcl::TPropValue v;
    v.kind = K::String;
    v.text = s;
    return v;
  };
  // Taken means SetProperty returns true and Unknown that it returns false for a name it does not
  // have. Raises is for a known name with a value that cannot be honoured.
  enum Outcome { Taken, Unknown, Raises };
  struct Case {
    const wchar_t* name;
    vcl::TPropValue value;
    Outcome outcome;
  } cases[] = {
      {L"IconIndex", number(0), Taken},
      {L"CycleInterval", number(0), Taken},
      {L"MinimizeToTray", ident(L"True"), Taken},
      {L"Hint", text(L"подсказка"), Taken},
      {L"ShowHint", ident(L"True"), Taken},
      {L"Enabled", ident(L"True"), Taken},
      {L"CycleIcons", ident(L"False"), Taken},
      {L"LeftPopup", ident(L"False"), Taken},
      {L"WantEnterExitEvents", ident(L"False"), Taken},
      {L"IconVisible", ident(L"False"), Taken},
      {L"CycleIcons", ident(L"True"), Raises},  // no icon list to cycle through
      {L"LeftPopup", ident(L"True"), Raises},   // no popup menu
      {L"MinimizeToTray", number(1), Raises},
      {L"Hint", ident(L"x"), Raises},
      {L"Icon", ident(L"NO_SUCH_ICON"), Raises},
      {L"Icon", number(4711), Raises},
      {L"PopupMenu", ident(L"PopupMenu1"), Unknown},
  };
  for (const Case& c : cases) {
    // The trace takes narrow text. The property names are plain ASCII, so narrowing them unit by
    // unit loses nothing.
    SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
    // A new tray for every row, so no setting carries over to the next.
    TCoolTrayIcon tray(nullptr);
    if (c.outcome == Raises) {
      EXPECT_THROW(tray.SetProperty(c.name, c.value), rtl::Exception);
    } else {
      EXPECT_EQ(tray.SetProperty(c.name, c.value), c.outcome == Taken);
    }
  }

  TCoolTrayIcon tray(nullptr);
  tray.SetProperty(L"Hint", text(L"подсказка"));
  tray.SetProperty(L"MinimizeToTray", ident(L"True"));
  // Comes last because it adds the icon at once: the hint set before it goes out with the add
  // itself, with no later change needed.
  tray.SetProperty(L"IconVisible", ident(L"True"));
  EXPECT_EQ(tray.Hint(), L"подсказка");
  EXPECT_TRUE(tray.MinimizeToTray());
  EXPECT_EQ(shell.Last().message, static_cast<DWORD>(NIM_ADD));
  EXPECT_EQ(Tip(shell.Last()), L"подсказка");

  EXPECT_TRUE(tray.SetEvent(L"OnClick", [](vcl::TObject*) {}));
  for (const wchar_t* absent : {L"OnDblClick", L"OnMinimizeToTray", L"OnStartup"}) {
    EXPECT_FALSE(tray.SetEvent(absent, [](vcl::TObject*) {}));
  }
}

TEST_F(TrayIconTest, DefaultsAreThoseOfTheComponent) {
  TCoolTrayIcon tray(nullptr);
  EXPECT_FALSE(tray.IconVisible());
  EXPECT_FALSE(tray.MinimizeToTray());
  EXPECT_TRUE(tray.Enabled());
  EXPECT_TRUE(tray.ShowHint());
  EXPECT_EQ(tray.Hint(), L"");
  EXPECT_EQ(tray.CallbackWindow(), nullptr) << "no window before the icon is first shown";
}

// The callback window is made with the icon's first showing, as a hidden top-level window
// (broadcasts reach it), and kept while the icon comes and goes.
TEST_F(TrayIconTest, TheCallbackWindowIsMadeWhenTheIconFirstShows) {
  TCoolTrayIcon tray(nullptr);
  tray.SetIconVisible(false);
  EXPECT_EQ(tray.CallbackWindow(), nullptr);
  EXPECT_TRUE(shell.calls.empty()) << "an icon never added is not taken out";

  tray.SetIconVisible(true);
  HWND window = tray.CallbackWindow();
  ASSERT_NE(window, nullptr);
  // A message-only window would have another parent than the desktop, and broadcasts would pass it
  // by.
  EXPECT_EQ(GetAncestor(window, GA_PARENT), GetDesktopWindow());
  EXPECT_FALSE(IsWindowVisible(window));
  tray.SetIconVisible(false);
  tray.SetIconVisible(true);
  // The shell knows the icon by this window, so the handle must stay the same from one showing to
  // the next.
  EXPECT_EQ(tray.CallbackWindow(), window);
  EXPECT_TRUE(shell.Holds(window));
}

// --- Minimising into the tray -----------------------------------------------------------

TEST_F(TrayIconTest, MinimisingTheApplicationHidesTheWindowAndTaskbarButtonAndAddsTheIcon) {
  TestWindow main;
  HWND app = vcl::Application()->Handle();
  // The application window is made visible first, or the check that minimising hides it would pass
  // for nothing. It is not activated, which leaves the focus where it was.
  ShowWindow(app, SW_SHOWNOACTIVATE);
  TCoolTrayIcon tray(nullptr);
  tray.SetMainWindow(main.get());
  tray.SetMinimizeToTray(true);
  tray.SetHint(L"До входа в спячку компьютера \r     осталось 5сек.\r");

  vcl::Application()->Minimize();
  EXPECT_FALSE(IsWindowVisible(main.get()));
  EXPECT_FALSE(IsWindowVisible(app)) << "the taskbar button is hidden";
  EXPECT_TRUE(tray.IconVisible());
  ASSERT_FALSE(shell.calls.empty());
  EXPECT_EQ(shell.Last().message, static_cast<DWORD>(NIM_ADD));
  EXPECT_EQ(Tip(shell.Last()), L"До входа в спячку компьютера \r     осталось 5сек.\r");

  // Undoes both halves: the application leaves its minimised state and the main window is shown
  // again, not as an icon. The tray icon stays until someone calls SetIconVisible(false).
  tray.ShowMainForm();
  EXPECT_FALSE(vcl::Application()->IsMinimized());
  EXPECT_TRUE(IsWindowVisible(main.get()));
  EXPECT_FALSE(IsIconic(main.get()));
  EXPECT_TRUE(IsWindowVisible(app)) << "the taskbar button is back";
  EXPECT_TRUE(tray.IconVisible()) << "taking the icon out is the caller's part";
}

TEST_F(TrayIconTest, WithoutMinimizeToTrayMinimisingLeavesTheTrayAlone) {
  TestWindow main;
  TCoolTrayIcon tray(nullptr);
  tray.SetMainWindow(main.get());
  vcl::Application()->Minimize();
  EXPECT_TRUE(shell.calls.empty());
  EXPECT_FALSE(tray.IconVisible());
}

TEST_F(TrayIconTest, ShowMainFormBringsBackAWindowThatIsItselfMinimised) {
  TestWindow main;
  TCoolTrayIcon tray(nullptr);
  tray.SetMainWindow(main.get());
  // A hidden window keeps its minimised state, so after these two calls it is both. Showing it
  // alone would leave it iconic; ShowMainForm has to restore it too, although the application
  // itself is not minimised.
  ShowWindow(main.get(), SW_MINIMIZE);
  ShowWindow(main.get(), SW_HIDE);
  tray.ShowMainForm();
  EXPECT_TRUE(IsWindowVisible(main.get()));
  EXPECT_FALSE(IsIconic(main.get()));
}

TEST_F(TrayIconTest, ADestroyedIconNoLongerHearsTheApplication) {
  TestWindow main;
  {
    // Set up so that it would react to minimising, then destroyed before the application is
    // minimised. A component still registered would add its icon, and the call list would not be
    // empty.
    TCoolTrayIcon gone(nullptr);
    gone.SetMainWindow(main.get());
    gone.SetMinimizeToTray(true);
  }
  vcl::Application()->Minimize();  // must not reach the destroyed component
  vcl::Application()->Restore();
  EXPECT_TRUE(shell.calls.empty());
}

// --- Against Wine's real notification area ----------------------------------------------

// Passes every request on to the real shell and keeps what it answered.
class RecordingRealShell {
 public:
  RecordingRealShell()
      : shell_(vcl::ShellNotifySeam(), [this](DWORD message, NOTIFYICONDATAW* data) {
          BOOL ok = Shell_NotifyIconW(message, data);
          calls.push_back({message, *data, ok});
          return ok;
        }) {}
  std::vector<ShellCall> calls;

 private:
  ScopedOverride<vcl::ShellNotifyFn> shell_;
};

// Asks the real shell whether it holds the icon: changing an absent icon fails.
bool RealShellHolds(HWND callbackWindow) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = callbackWindow;
  data.uID = 1;
  data.uFlags = 0;
  return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

// Pumps before each look, since the awaited change may depend on messages to this thread. The
// condition is tried at least once even for 0 ms, and once more after the time is up, which
// catches a change during the last sleep.
bool WaitFor(const std::function<bool()>& condition, DWORD ms) {
  DWORD start = GetTickCount();
  do {
    PumpMessages();
    if (condition()) return true;
    Sleep(20);
  } while (GetTickCount() - start < ms);
  return condition();
}

// Does without the fixture, whose fake shell would answer in place of the real one, and so calls
// Initialize() itself.
TEST(TrayIconShell, MinimiseIntoTheRealTrayAndClickBack) {
  vcl::Application()->Initialize();
  vcl::Application()->SetTitle(L"Тишанник");
  ASSERT_TRUE(WaitFor([] { return FindWindowW(L"Shell_TrayWnd", nullptr) != nullptr; }, 10000))
      << "this test needs a desktop with a taskbar (Wine's \"shell\" desktop)";

  RecordingRealShell shell;
  TestWindow main;
  HWND app = vcl::Application()->Handle();
  ShowWindow(app, SW_SHOWNOACTIVATE);
  TCoolTrayIcon tray(nullptr);
  tray.SetIcon(LoadIconW(nullptr, IDI_WARNING));
  tray.SetMainWindow(main.get());
  tray.SetMinimizeToTray(true);
  tray.SetHint(L"До перезагрузки компьютера \r     осталось 119сек.\r");
  // The window comes back first and the icon goes second, so the removal is the last request
  // recorded, as checked below.
  tray.OnClick = [&](vcl::TObject*) {
    tray.ShowMainForm();
    tray.SetIconVisible(false);
  };

  vcl::Application()->Minimize();
  EXPECT_FALSE(IsWindowVisible(main.get()));
  EXPECT_FALSE(IsWindowVisible(app));
  ASSERT_FALSE(shell.calls.empty());
  EXPECT_EQ(shell.calls.back().message, static_cast<DWORD>(NIM_ADD));
  EXPECT_TRUE(shell.calls.back().result) << "the shell took the icon";
  EXPECT_TRUE(RealShellHolds(tray.CallbackWindow()));
  EXPECT_TRUE(tray.ShowBalloonHint(L"Внимание!", tray.Hint(), TCoolTrayIcon::bkWarning, 20));

  // For a screenshot of the icon and its balloon: TISH_TRAY_LINGER_MS=4000.
  if (const char* linger = std::getenv("TISH_TRAY_LINGER_MS")) PumpFor(std::atoi(linger));

  PostMessageW(tray.CallbackWindow(), TCoolTrayIcon::kCallbackMessage, 1, WM_LBUTTONDOWN);
  PostMessageW(tray.CallbackWindow(), TCoolTrayIcon::kCallbackMessage, 1, WM_LBUTTONUP);
  PumpMessages();
  EXPECT_TRUE(IsWindowVisible(main.get()));
  EXPECT_TRUE(IsWindowVisible(app));
  EXPECT_FALSE(vcl::Application()->IsMinimized());
  EXPECT_FALSE(tray.IconVisible());
  EXPECT_EQ(shell.calls.back().message, static_cast<DWORD>(NIM_DELETE));
  EXPECT_TRUE(shell.calls.back().result);
  EXPECT_FALSE(RealShellHolds(tray.CallbackWindow()));
  // Windows may bring the window to the front a little later than the click is handled, so the
  // check waits up to two seconds.
  EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == main.get(); }, 2000))
      << "the window comes to the front";
}

}  // namespace
