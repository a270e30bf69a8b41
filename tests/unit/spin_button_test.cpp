#include "lib/vcl/SpinButton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lib/rtl/SysUtils.h"
#include "lib/vcl/SpinGlyphs.h"
#include "support/HostWindow.h"
#include "support/ScopedOverride.h"
#include "tools/driver/AccessibleReader.h"

using vcl::TSpinButton;
using Half = TSpinButton::THalf;

namespace {

template <std::size_t N>
std::vector<std::uint8_t> Bytes(const std::uint8_t (&data)[N]) {
  return std::vector<std::uint8_t>(data, data + N);
}

// Where the host window sits on the screen, so that the real pointer can be put where
// the posted mouse messages say it is.
constexpr int kHostLeft = 100;
constexpr int kHostTop = 100;
constexpr int kSpinLeft = 20;
constexpr int kSpinTop = 20;

// A spin button of the form's hour picker size (25 x 57), its events logged with the
// time since the press. The tests move the real pointer: give them a display of their own.
class SpinFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::ExceptionHandler() = [this](const std::exception&) { ++errors_; };
    Make(57);
  }
  void TearDown() override {
    spin_.reset();
  }

  void Make(int height) {
    spin_.reset();
    spin_ = std::make_unique<TSpinButton>(nullptr);
    spin_->SetBounds(kSpinLeft, kSpinTop, 25, height);
    spin_->OnUpClick = [this](vcl::TObject*) { Log(Half::Up); };
    spin_->OnDownClick = [this](vcl::TObject*) { Log(Half::Down); };
    spin_->SetParentWindow(host_.Handle());
    spin_->HandleNeeded();
    PumpMessages(20);
  }

  void Log(Half half) {
    events_.push_back({half, static_cast<long>(GetTickCount() - pressTick_)});
    if (failOnCall_ && static_cast<int>(events_.size()) == failOnCall_) {
      throw rtl::Exception(L"handler failed");
    }
  }

  // Pumps until `done` holds, at most `ms` milliseconds.
  template <typename F>
  static bool PumpUntil(F done, DWORD ms) {
    const DWORD end = GetTickCount() + ms;
    while (!done()) {
      if (static_cast<LONG>(end - GetTickCount()) <= 0) return false;
      PumpMessages(10);
    }
    return true;
  }

  int Count(Half half) const {
    int n = 0;
    for (const auto& e : events_) n += e.half == half;
    return n;
  }

  // Posts a mouse message at a client point of the spin button, with the real pointer
  // moved there first (Windows may synthesise moves from the real pointer).
  void Post(UINT msg, POINT p) {
    // Under load the X server may deliver a pointer event of the old place late: when
    // the pointer moves, wait until it is really there and its own moves are handled.
    const POINT screen{kHostLeft + kSpinLeft + p.x, kHostTop + kSpinTop + p.y};
    for (int i = 0; i < 40; ++i) {
      POINT now{};
      GetCursorPos(&now);
      if (now.x == screen.x && now.y == screen.y) break;
      SetCursorPos(screen.x, screen.y);
      PumpMessages(25);
    }
    const WPARAM keys = (msg == WM_LBUTTONDOWN || msg == WM_MOUSEMOVE) && pressed_ ? MK_LBUTTON : 0;
    PostMessageW(spin_->Handle(), msg, keys, MAKELPARAM(p.x, p.y));
  }
  void Press(POINT p) {
    pressTick_ = GetTickCount();
    pressed_ = true;
    Post(WM_LBUTTONDOWN, p);
  }
  void Release(POINT p) {
    pressed_ = false;
    Post(WM_LBUTTONUP, p);
    PumpMessages(30);
  }

  static constexpr POINT kUpper{12, 13};
  static constexpr POINT kLower{12, 42};

  struct Event {
    Half half;
    long ms;  // since the press
  };

  HostWindow host_{kHostLeft, kHostTop, 200, 200};
  std::unique_ptr<TSpinButton> spin_;
  std::vector<Event> events_;
  DWORD pressTick_ = 0;
  bool pressed_ = false;
  int failOnCall_ = 0;  // the handler raises on this call (1 = the first)
  int errors_ = 0;
  ScopedOverride<vcl::ExceptionHandlerFn> handler_{vcl::ExceptionHandler()};
};

// --- The two halves ---------------------------------------------------------------------

struct HalfCase {
  const char* name;
  int height;
  int y;
  Half half;
};

class SpinHalves : public SpinFixture, public ::testing::WithParamInterface<HalfCase> {};

// The upper half is height / 2 rounded down; the lower one is the rest plus the row it
// overlaps, and lies on top there.
TEST_P(SpinHalves, AClickFiresTheEventOfItsHalf) {
  const HalfCase& c = GetParam();
  Make(c.height);
  Press({12, c.y});
  PumpMessages(30);
  Release({12, c.y});
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].half, c.half);
}

INSTANTIATE_TEST_SUITE_P(Heights, SpinHalves,
                         ::testing::Values(HalfCase{"Top57", 57, 0, Half::Up},
                                           HalfCase{"LastUpperRow57", 57, 26, Half::Up},
                                           HalfCase{"OverlapRow57", 57, 27, Half::Down},
                                           HalfCase{"Middle57", 57, 28, Half::Down},
                                           HalfCase{"Bottom57", 57, 56, Half::Down},
                                           HalfCase{"LastUpperRow121", 121, 58, Half::Up},
                                           HalfCase{"OverlapRow121", 121, 59, Half::Down},
                                           HalfCase{"Bottom121", 121, 120, Half::Down}),
                         [](const ::testing::TestParamInfo<HalfCase>& info) {
                           return info.param.name;
                         });

// --- Clicks and auto-repeat -------------------------------------------------------------

TEST_F(SpinFixture, AShortPressFiresOnceAtRelease) {
  Press(kUpper);
  PumpMessages(150);
  EXPECT_TRUE(events_.empty()) << "nothing before the release";
  EXPECT_EQ(spin_->PressedHalf(), Half::Up);
  Release(kUpper);
  EXPECT_EQ(Count(Half::Up), 1);
  EXPECT_EQ(Count(Half::Down), 0);
  EXPECT_EQ(spin_->PressedHalf(), Half::None);
  EXPECT_NE(GetCapture(), spin_->Handle());

  // A double click is two clicks.
  Press(kLower);
  Release(kLower);
  Press(kLower);
  Release(kLower);
  EXPECT_EQ(Count(Half::Down), 2);
}

TEST_F(SpinFixture, HoldingRepeatsAfter400MsThenEvery100Ms) {
  Press(kLower);
  PumpMessages(1000);
  const std::vector<Event> repeats = events_;
  Release(kLower);

  // Repeats at 400, 500, ... 1000 ms: never early, a little late on a busy machine.
  ASSERT_GE(repeats.size(), 4u);
  EXPECT_LE(repeats.size(), 7u);
  EXPECT_GE(repeats.front().ms, 390);
  EXPECT_LE(repeats.front().ms, 600);
  for (std::size_t i = 1; i < repeats.size(); ++i) {
    const long gap = repeats[i].ms - repeats[i - 1].ms;
    EXPECT_GE(gap, 85) << "repeat " << i;
    EXPECT_LE(gap, 250) << "repeat " << i;
  }
  // And once more at the release; nothing after.
  EXPECT_EQ(events_.size(), repeats.size() + 1);
  PumpMessages(300);
  EXPECT_EQ(events_.size(), repeats.size() + 1);
  EXPECT_EQ(Count(Half::Up), 0);
}

TEST_F(SpinFixture, MovingOffPausesAndMovingBackResumes) {
  // The first repeat is due at 400 ms; a loaded machine may deliver it late. Right
  // after Wine's desktop starts, something outside the test may end the press (the spin
  // button then shows no press at all); only then is the press made again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    Press(kUpper);
    if (PumpUntil([&] { return !events_.empty(); }, 3000)) break;
    if (spin_->PressedHalf() != Half::None) break;  // held, yet no repeat: a fault
    std::fprintf(stderr, "the press ended from outside the test; pressing again\n");
    Release(kUpper);
    events_.clear();
  }
  ASSERT_FALSE(events_.empty()) << "no repeat while held";
  const std::size_t beforeOff = events_.size();

  Post(WM_MOUSEMOVE, kLower);  // onto the other half: not pressed there either
  EXPECT_TRUE(PumpUntil([&] { return spin_->PressedHalf() == Half::None; }, 1000))
      << "drawn raised while the pointer is off";
  const std::size_t off = events_.size();  // a repeat may have been due as it moved
  EXPECT_LE(off, beforeOff + 1);
  PumpMessages(400);
  EXPECT_EQ(events_.size(), off) << "no repeats while off";

  Post(WM_MOUSEMOVE, kUpper);
  EXPECT_TRUE(PumpUntil([&] { return spin_->PressedHalf() == Half::Up; }, 1000));
  EXPECT_TRUE(PumpUntil([&] { return events_.size() >= off + 2; }, 3000)) << "repeats resume";
  const std::size_t afterBack = events_.size();

  Post(WM_MOUSEMOVE, {200, 13});
  Release({200, 13});  // off the control: no event for the release
  PumpMessages(300);
  EXPECT_EQ(events_.size(), afterBack);
  EXPECT_EQ(Count(Half::Down), 0);
  EXPECT_NE(GetCapture(), spin_->Handle());
}

TEST_F(SpinFixture, ReleasingElsewhereFiresNothing) {
  for (POINT off : {kLower, POINT{12, -5}, POINT{40, 13}, POINT{-3, 13}}) {
    Press(kUpper);
    PumpMessages(100);
    Release(off);
  }
  PumpMessages(500);
  EXPECT_TRUE(events_.empty());
}

TEST_F(SpinFixture, OnlyTheLeftButtonCounts) {
  for (auto [down, up] : {std::pair<UINT, UINT>{WM_RBUTTONDOWN, WM_RBUTTONUP},
                          std::pair<UINT, UINT>{WM_MBUTTONDOWN, WM_MBUTTONUP}}) {
    Post(down, kUpper);
    PumpMessages(600);
    Post(up, kUpper);
    PumpMessages(30);
  }
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(spin_->PressedHalf(), Half::None);
}

// The error box runs a message loop of its own; the recording handler stands in for it.
// What fails: the form's handler, or the value the form gives screen readers, which the
// button reads before and after each step.
enum class Failing { Handler, Value };
struct FailureCase {
  const char* name;
  Failing what;
  int onCall;  // 1 = the first
};

class SpinFailure : public SpinFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SpinFailure, AFailingStepStopsTheRepeatsOneError) {
  const FailureCase& c = GetParam();
  int reads = 0;
  if (c.what == Failing::Handler) {
    failOnCall_ = c.onCall;
  } else {
    // Read twice a step: the value is to fail at the start of step onCall.
    spin_->AccessibleValue = [&, this]() -> std::wstring {
      if (++reads == 2 * c.onCall - 1) throw rtl::Exception(L"value failed");
      return std::to_wstring(events_.size());
    };
  }
  vcl::ExceptionHandler() = [this](const std::exception&) {
    ++errors_;
    PumpMessages(500);
  };
  Press(kUpper);
  PumpMessages(1500);
  Release(kUpper);
  PumpMessages(200);

  EXPECT_EQ(errors_, 1);
  const int steps = c.what == Failing::Handler ? c.onCall : c.onCall - 1;
  EXPECT_EQ(static_cast<int>(events_.size()), steps) << "nothing after the failure";
  EXPECT_EQ(spin_->PressedHalf(), Half::None);
  EXPECT_NE(GetCapture(), spin_->Handle());

  // The button still works afterwards.
  failOnCall_ = -1;
  Press(kUpper);
  Release(kUpper);
  EXPECT_EQ(static_cast<int>(events_.size()), steps + 1);
}

INSTANTIATE_TEST_SUITE_P(OnCall, SpinFailure,
                         ::testing::Values(FailureCase{"HandlerFirst", Failing::Handler, 1},
                                           FailureCase{"HandlerThird", Failing::Handler, 3},
                                           FailureCase{"ValueThird", Failing::Value, 3}),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                           return info.param.name;
                         });

// --- Focus ---------------------------------------------------------------------------------

TEST_F(SpinFixture, NeverTakesTheFocus) {
  HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 60, 20, 80, 20,
                              host_.Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(edit);
  SetFocus(edit);
  ASSERT_EQ(GetFocus(), edit);

  Press(kUpper);
  Release(kUpper);
  EXPECT_EQ(Count(Half::Up), 1);
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(
      SendMessageW(spin_->Handle(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(host_.Handle()),
                   MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
      MA_NOACTIVATE);

  // Not a tab stop even when the description asks for one; focus given anyway goes back.
  vcl::TPropValue yes;
  yes.kind = vcl::TPropValue::Kind::Ident;
  yes.text = L"True";
  TSpinButton other(nullptr);
  other.SetProperty(L"TabStop", yes);
  other.SetParentWindow(host_.Handle());
  other.HandleNeeded();
  EXPECT_FALSE(GetWindowLongPtrW(other.Handle(), GWL_STYLE) & WS_TABSTOP);
  SetFocus(other.Handle());
  EXPECT_EQ(GetFocus(), edit);
  DestroyWindow(edit);
}

// --- What a screen reader reads ----------------------------------------------------------

// A spin button named and valued by its form; its halves as two push buttons.
TEST_F(SpinFixture, ReadsAsASpinButtonWithTwoPushButtons) {
  spin_->SetAccessibleName(L"Часы");
  int value = 7;
  spin_->AccessibleValue = [&] { return std::to_wstring(value); };
  AccessibleReader reader(spin_->Handle());
  ASSERT_EQ(reader.Status(), S_OK);
  ASSERT_EQ(reader.ChildCount(), 2);

  struct Row {
    int child;
    long role;
    const wchar_t* name;
    const wchar_t* value;
    const wchar_t* action;
    POINT inside;  // a client point of the part
  };
  const Row rows[] = {
      {0, ROLE_SYSTEM_SPINBUTTON, L"Часы", L"7", L"", {12, 30}},
      {1, ROLE_SYSTEM_PUSHBUTTON, L"Больше", L"", L"Нажать", kUpper},
      {2, ROLE_SYSTEM_PUSHBUTTON, L"Меньше", L"", L"Нажать", kLower},
  };
  RECT client{};
  GetClientRect(spin_->Handle(), &client);
  MapWindowPoints(spin_->Handle(), nullptr, reinterpret_cast<POINT*>(&client), 2);
  for (const Row& row : rows) {
    const AccessibleItem item = reader.Item(row.child);
    EXPECT_EQ(item.result, S_OK) << row.child;
    EXPECT_EQ(item.role, row.role) << row.child;
    EXPECT_EQ(item.name, row.name) << row.child;
    EXPECT_EQ(item.value, row.value) << row.child;
    EXPECT_EQ(item.defaultAction, row.action) << row.child;
    EXPECT_EQ(item.state & STATE_SYSTEM_FOCUSABLE, 0) << "never takes the focus";
    RECT inside{};
    EXPECT_TRUE(IntersectRect(&inside, &item.location, &client) && EqualRect(&inside, &item.location))
        << row.child;
    if (row.child == 0) continue;
    // The point leads to the part, and the part is the half that a click there presses.
    POINT screen = row.inside;
    ClientToScreen(spin_->Handle(), &screen);
    EXPECT_EQ(reader.HitTest(screen), row.child);
    EXPECT_TRUE(PtInRect(&item.location, screen)) << row.child;
  }
  // The halves share the control between them, the upper above the lower.
  const RECT up = reader.Item(1).location, down = reader.Item(2).location;
  EXPECT_EQ(up.top, client.top);
  EXPECT_EQ(up.bottom, down.top);
  EXPECT_EQ(down.bottom, client.bottom);
  EXPECT_EQ(reader.Navigate(NAVDIR_DOWN, 1), 2);
  EXPECT_EQ(reader.Navigate(NAVDIR_UP, 2), 1);
  EXPECT_EQ(reader.Navigate(NAVDIR_DOWN, 2), 0);
  EXPECT_EQ(reader.Navigate(NAVDIR_LASTCHILD, 0), 2);
}

TEST_F(SpinFixture, EachDefaultActionIsOneStepAndLeavesTheFocus) {
  HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 60, 20, 80, 20,
                              host_.Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(edit);
  SetFocus(edit);
  AccessibleReader reader(spin_->Handle());
  EXPECT_EQ(reader.DoDefaultAction(1), S_OK);
  EXPECT_EQ(reader.DoDefaultAction(2), S_OK);
  EXPECT_EQ(reader.DoDefaultAction(2), S_OK);
  EXPECT_EQ(reader.DoDefaultAction(0), DISP_E_MEMBERNOTFOUND);
  PumpMessages(600);  // no repeat follows
  EXPECT_EQ(Count(Half::Up), 1);
  EXPECT_EQ(Count(Half::Down), 2);
  EXPECT_EQ(GetFocus(), edit);

  // Hidden or disabled, or in a window disabled by a modal box, it takes no click and no
  // default action.
  EnableWindow(host_.Handle(), FALSE);
  EXPECT_EQ(reader.DoDefaultAction(1), E_ACCESSDENIED);
  EnableWindow(host_.Handle(), TRUE);
  ShowWindow(spin_->Handle(), SW_HIDE);
  EXPECT_EQ(reader.DoDefaultAction(1), E_ACCESSDENIED);
  EXPECT_EQ(reader.Item(1).state & STATE_SYSTEM_INVISIBLE, STATE_SYSTEM_INVISIBLE);
  ShowWindow(spin_->Handle(), SW_SHOWNA);
  EnableWindow(spin_->Handle(), FALSE);
  EXPECT_EQ(reader.DoDefaultAction(1), E_ACCESSDENIED);
  EXPECT_EQ(Count(Half::Up), 1);
  DestroyWindow(edit);
}

// Each step that changed the value is told to screen readers, however it came: a click,
// each repeat while held; a step that the form refused tells nothing.
TEST_F(SpinFixture, EveryStepThatChangesTheValueIsAnnounced) {
  WinEventRecorder recorder(GetCurrentProcessId(), EVENT_OBJECT_VALUECHANGE,
                            EVENT_OBJECT_VALUECHANGE);
  ASSERT_TRUE(recorder.Hooked());
  int value = 0;
  spin_->AccessibleValue = [&] { return std::to_wstring(value); };
  spin_->OnUpClick = [&](vcl::TObject*) {
    ++value;
    Log(Half::Up);
  };
  spin_->OnDownClick = [&](vcl::TObject*) { Log(Half::Down); };  // refused: no change

  Press(kUpper);
  EXPECT_TRUE(PumpUntil([&] { return events_.size() >= 3; }, 3000)) << "repeats while held";
  Release(kUpper);
  Press(kLower);
  Release(kLower);
  const auto seen = recorder.Take(spin_->Handle(), 200);
  EXPECT_EQ(static_cast<int>(seen.size()), value) << "one per step up, none for the refused one";
  EXPECT_EQ(Count(Half::Down), 1);
  for (const auto& e : seen) EXPECT_EQ(e.child, CHILDID_SELF);
  Post(WM_MOUSEMOVE, {200, 13});  // the pointer off, so the next test starts unhovered
  PumpMessages(100);
}

// A half whose step the form would refuse reads as unavailable, and a step that changes
// that tells screen readers which half it changed for.
TEST_F(SpinFixture, AHalfWhoseStepWouldBeRefusedReadsAsUnavailable) {
  AccessibleReader reader(spin_->Handle());
  struct Row {
    bool up, down;  // what the form allows
    long upState, downState;
  };
  const Row rows[] = {
      {true, true, 0, 0},
      {true, false, 0, STATE_SYSTEM_UNAVAILABLE},
      {false, true, STATE_SYSTEM_UNAVAILABLE, 0},
  };
  for (const Row& row : rows) {
    spin_->CanStep = [&](Half half) { return half == Half::Up ? row.up : row.down; };
    EXPECT_EQ(reader.Item(1).state & STATE_SYSTEM_UNAVAILABLE, row.upState) << row.up;
    EXPECT_EQ(reader.Item(2).state & STATE_SYSTEM_UNAVAILABLE, row.downState) << row.down;
    EXPECT_EQ(reader.Item(0).state & STATE_SYSTEM_UNAVAILABLE, 0) << "the control itself is";
  }

  // A floor at 0, as the month cannot go back before the current one.
  WinEventRecorder recorder(GetCurrentProcessId(), EVENT_OBJECT_STATECHANGE,
                            EVENT_OBJECT_STATECHANGE);
  ASSERT_TRUE(recorder.Hooked());
  int value = 0;
  spin_->AccessibleValue = [&] { return std::to_wstring(value); };
  spin_->CanStep = [&](Half half) { return half == Half::Up || value > 0; };
  spin_->OnUpClick = [&](vcl::TObject*) { ++value; };
  spin_->OnDownClick = [&](vcl::TObject*) { if (value > 0) --value; };
  recorder.Take(spin_->Handle(), 50);
  struct Step {
    int child;
    long downState;  // afterwards
    std::vector<LONG> changed;  // the children whose state change was told
  };
  const Step steps[] = {
      {2, STATE_SYSTEM_UNAVAILABLE, {}},  // refused: nothing changed
      {1, 0, {2}},
      {1, 0, {}},
      {2, 0, {}},
      {2, STATE_SYSTEM_UNAVAILABLE, {2}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.child);
    ASSERT_EQ(reader.DoDefaultAction(step.child), S_OK);
    EXPECT_EQ(reader.Item(2).state & STATE_SYSTEM_UNAVAILABLE, step.downState);
    EXPECT_EQ(reader.Item(1).state & STATE_SYSTEM_UNAVAILABLE, 0);
    std::vector<LONG> changed;
    for (const auto& e : recorder.Take(spin_->Handle(), 100)) changed.push_back(e.child);
    EXPECT_EQ(changed, step.changed);
  }
}

// --- Glyphs and drawing -----------------------------------------------------------------

const std::uint32_t kOlive = 0x808000;
const std::uint32_t kBlack = 0x000000;

// The widths of the black rows of a half, top to bottom.
std::vector<int> BlackRows(const Pixels& p, int top, int bottom) {
  std::vector<int> rows;
  for (int y = top; y < bottom; ++y) {
    RECT row{0, y, p.width, y + 1};
    if (int n = p.Count(kBlack, row)) rows.push_back(n);
  }
  return rows;
}

TEST_F(SpinFixture, DrawsTheGlyphsWithTheOliveTransparent) {
  const Pixels p = RenderClient(spin_->Handle());
  EXPECT_EQ(p.Count(kOlive, RECT{0, 0, p.width, p.height}), 0);
  EXPECT_EQ(BlackRows(p, 0, 27), (std::vector<int>{1, 3, 5, 7}));
  EXPECT_EQ(BlackRows(p, 28, 57), (std::vector<int>{7, 5, 3, 1}));

  // The glyphs of the form description replace the built-in ones; here swapped.
  vcl::TPropValue data;
  data.kind = vcl::TPropValue::Kind::Binary;
  data.bytes = Bytes(vcl::kSpinDownGlyph);
  EXPECT_TRUE(spin_->SetProperty(L"UpGlyph.Data", data));
  data.bytes = Bytes(vcl::kSpinUpGlyph);
  EXPECT_TRUE(spin_->SetProperty(L"DownGlyph.Data", data));
  const Pixels swapped = RenderClient(spin_->Handle());
  EXPECT_EQ(swapped.Count(kOlive, RECT{0, 0, p.width, p.height}), 0);
  EXPECT_EQ(BlackRows(swapped, 0, 27), (std::vector<int>{7, 5, 3, 1}));
  EXPECT_EQ(BlackRows(swapped, 28, 57), (std::vector<int>{1, 3, 5, 7}));
}

TEST_F(SpinFixture, ThePressedHalfLooksPressed) {
  const Pixels raised = RenderClient(spin_->Handle());
  Press(kUpper);
  PumpMessages(50);
  const Pixels pressed = RenderClient(spin_->Handle());
  Release(kUpper);
  auto differs = [&](int top, int bottom) {
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < raised.width; ++x)
        if (raised.At(x, y) != pressed.At(x, y)) return true;
    return false;
  };
  EXPECT_TRUE(differs(0, 26));
  EXPECT_FALSE(differs(29, 57));
}

// At each density the glyphs grow by a whole number, pixel for pixel: every black row of
// the 9 x 6 glyph (1, 3, 5 and 7 pixels) becomes `scale` rows `scale` times as wide, with
// nothing between black and the face of the button, and the olive stays transparent.
void CheckGlyphs(const Pixels& p, int scale) {
  ASSERT_EQ(p.height, MulDiv(57, vcl::ScreenDpi(), 96));
  std::vector<int> up, down;
  for (int width : {1, 3, 5, 7}) up.insert(up.end(), scale, width * scale);
  down.assign(up.rbegin(), up.rend());
  const int split = p.height / 2;
  EXPECT_EQ(BlackRows(p, 0, split - 1), up);
  EXPECT_EQ(BlackRows(p, split + 1, p.height), down);
  EXPECT_EQ(p.Count(kOlive, RECT{0, 0, p.width, p.height}), 0);

  int top = p.height, bottom = 0, left = p.width, right = 0;
  for (int y = 0; y < split - 1; ++y) {
    for (int x = 0; x < p.width; ++x) {
      if (p.At(x, y) != kBlack) continue;
      top = std::min(top, y), bottom = std::max(bottom, y);
      left = std::min(left, x), right = std::max(right, x);
    }
  }
  ASSERT_LT(top, bottom);
  EXPECT_EQ(right - left + 1, 7 * scale);
  const std::uint32_t face = p.At(left, top);  // beside the tip
  int other = 0;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) other += p.At(x, y) != kBlack && p.At(x, y) != face;
  EXPECT_EQ(other, 0) << "pixels neither black nor the face in the glyph's box";
}

// The client area as painted on the screen (WM_PAINT, through the off-screen buffer).
Pixels OnScreen(HWND hwnd) {
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  PumpMessages(50);
  return ScreenPixelsOf(hwnd);
}

struct DensityCase {
  int dpi;
  int scale;
};

class SpinGlyphDensity : public SpinFixture, public ::testing::WithParamInterface<DensityCase> {
 protected:
  ScopedOverride<int> density_{vcl::DpiOverride()};
};

TEST_P(SpinGlyphDensity, GlyphsGrowByAWholeNumberAndStaySharp) {
  const DensityCase& c = GetParam();
  EXPECT_EQ(TSpinButton::GlyphScale(c.dpi), c.scale);
  vcl::DpiOverride() = c.dpi;
  Make(57);
  {
    SCOPED_TRACE("printed");
    CheckGlyphs(RenderClient(spin_->Handle()), c.scale);
  }
  {
    SCOPED_TRACE("on the screen");
    CheckGlyphs(OnScreen(spin_->Handle()), c.scale);
  }
}

INSTANTIATE_TEST_SUITE_P(Dpi, SpinGlyphDensity,
                         ::testing::Values(DensityCase{96, 1}, DensityCase{120, 1},
                                           DensityCase{144, 2}, DensityCase{168, 2},
                                           DensityCase{192, 2}, DensityCase{240, 3}),
                         [](const ::testing::TestParamInfo<DensityCase>& info) {
                           return std::to_string(info.param.dpi);
                         });

struct BadGlyph {
  const char* name;
  std::size_t at;  // patch offset, or npos: cut the data to `value` bytes
  std::uint32_t value;
  int width;  // bytes patched: 1, 2 or 4
};

class SpinBadGlyph : public SpinFixture, public ::testing::WithParamInterface<BadGlyph> {};

TEST_P(SpinBadGlyph, IsRefusedAndTheOldGlyphStays) {
  const BadGlyph& c = GetParam();
  std::vector<std::uint8_t> bytes = Bytes(vcl::kSpinDownGlyph);
  if (c.at == std::string::npos) {
    bytes.resize(c.value);
  } else {
    for (int i = 0; i < c.width; ++i)
      bytes[c.at + i] = static_cast<std::uint8_t>(c.value >> (8 * i));
  }
  vcl::TPropValue data;
  data.kind = vcl::TPropValue::Kind::Binary;
  data.bytes = bytes;
  EXPECT_THROW(spin_->SetProperty(L"UpGlyph.Data", data), rtl::Exception);
  EXPECT_EQ(BlackRows(RenderClient(spin_->Handle()), 0, 27), (std::vector<int>{1, 3, 5, 7}));
}

constexpr std::size_t kCut = std::string::npos;

INSTANTIATE_TEST_SUITE_P(
    Table, SpinBadGlyph,
    ::testing::Values(BadGlyph{"Empty", kCut, 0, 0}, BadGlyph{"HeadersOnly", kCut, 54, 0},
                      BadGlyph{"LastPixelMissing", kCut, 269, 0}, BadGlyph{"NotBmp", 0, 'X', 1},
                      BadGlyph{"InfoHeaderTooLarge", 14, 0xFFFFFFF0u, 4},
                      BadGlyph{"InfoHeaderTooSmall", 14, 12, 4}, BadGlyph{"WidthZero", 18, 0, 4},
                      BadGlyph{"WidthNegative", 18, 0xFFFFFFF7u, 4},
                      BadGlyph{"HeightHuge", 22, 0x7FFFFFFF, 4},
                      BadGlyph{"HeightMostNegative", 22, 0x80000000u, 4},
                      BadGlyph{"EightBits", 28, 8, 2}, BadGlyph{"Compressed", 30, BI_RLE8, 4},
                      BadGlyph{"PixelsBeyondTheEnd", 10, 0xFFFFFFF0u, 4},
                      BadGlyph{"PixelsInsideTheHeader", 10, 20, 4}),
    [](const ::testing::TestParamInfo<BadGlyph>& info) { return info.param.name; });

// The program's form description carries the same glyphs for its three spin buttons:
// tools/make_glyphs.py writes both, and a hand edit of either shows here.
TEST(SpinGlyphData, TheFormDescriptionCarriesTheGlyphsOfTheDataFile) {
  HRSRC res = FindResourceW(nullptr, L"TFORM1", RT_RCDATA);
  ASSERT_NE(res, nullptr);
  const std::string text(static_cast<const char*>(LockResource(LoadResource(nullptr, res))),
                         SizeofResource(nullptr, res));
  const std::pair<std::string, std::vector<std::uint8_t>> kinds[] = {
      {"UpGlyph.Data = {", Bytes(vcl::kSpinUpGlyph)},
      {"DownGlyph.Data = {", Bytes(vcl::kSpinDownGlyph)}};
  for (const auto& [key, glyph] : kinds) {
    int blocks = 0;
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
      std::vector<std::uint8_t> bytes;
      std::string digits;
      for (std::size_t i = at + key.size(); i < text.size() && text[i] != '}'; ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) continue;
        digits += text[i];
        if (digits.size() == 2) {
          bytes.push_back(static_cast<std::uint8_t>(std::stoi(digits, nullptr, 16)));
          digits.clear();
        }
      }
      EXPECT_EQ(bytes, glyph) << key << " block " << blocks + 1;
      ++blocks;
    }
    EXPECT_EQ(blocks, 3) << key;
  }
}

TEST_F(SpinFixture, GlyphDataMustBeBinary) {
  vcl::TPropValue text;
  text.kind = vcl::TPropValue::Kind::String;
  text.text = L"424D";
  EXPECT_THROW(spin_->SetProperty(L"DownGlyph.Data", text), rtl::Exception);
}

TEST_F(SpinFixture, FormDescriptionBindsBothEvents) {
  int up = 0, down = 0;
  EXPECT_TRUE(spin_->SetEvent(L"OnUpClick", [&](vcl::TObject*) { ++up; }));
  EXPECT_TRUE(spin_->SetEvent(L"OnDownClick", [&](vcl::TObject*) { ++down; }));
  Press(kUpper);
  Release(kUpper);
  Press(kLower);
  Release(kLower);
  Press(kLower);
  Release(kLower);
  EXPECT_EQ(up, 1);
  EXPECT_EQ(down, 2);
}

TEST_F(SpinFixture, PaintingAndPressingReleaseEverythingTheyMake) {
  spin_.reset();
  const long before = vcl::LiveHandleCount();
  Make(57);
  for (int i = 0; i < 3; ++i) {
    Press(kUpper);
    PumpMessages(30);
    UpdateWindow(spin_->Handle());
    Release(kUpper);
    UpdateWindow(spin_->Handle());
    RenderClient(spin_->Handle());
  }
  spin_.reset();
  EXPECT_EQ(vcl::LiveHandleCount(), before);
}

}  // namespace
