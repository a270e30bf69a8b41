// The two views, the colon's blink, the countdown timer and the keyboard focus as arming,
// cancel, Esc and invert switch between them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/vcl/Application.h"
#include "tests/form/countdown_support.h"
#include "tests/support/FormFixture.h"

namespace {

// How often the colon changed while the loop ran for about `ms` (real timers tick).
int ColonChangesWhilePumping(FormFixture& f, int ms) {
  int changes = 0;
  bool shown = f.form->lbl_dvtch->Visible();
  const DWORD end = GetTickCount() + static_cast<DWORD>(ms);
  while (static_cast<int>(end - GetTickCount()) > 0) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    f.Pump();
    if (f.form->lbl_dvtch->Visible() != shown) {
      shown = !shown;
      ++changes;
    }
  }
  return changes;
}

// Every control's visibility flag, in the form's order.
std::vector<bool> Visibilities(TForm1* form) {
  std::vector<bool> flags;
  for (vcl::TComponent* c : form->Components()) {
    if (auto* control = dynamic_cast<vcl::TControl*>(c)) flags.push_back(control->Visible());
  }
  return flags;
}

}  // namespace

TEST(ViewSwitch, ArmCancelArmAgainGivesAFreshCountEachTime) {
  FormFixture f(2025, 6, 23, 21, 0, 0, 250);
  EXPECT_EQ(ViewMismatches(f.form, View::SetUp), "");
  EXPECT_TRUE(f.form->tm_dvtch->Enabled());
  EXPECT_FALSE(f.form->tm_act->Enabled());
  Choose(f.form, 2025, 6, 23, 22, 30);

  f.form->btn_doit->Click();
  EXPECT_EQ(f.form->lbl_ostvr->Caption(), L"5400");
  EXPECT_EQ(ViewMismatches(f.form, View::Countdown), "");
  EXPECT_FALSE(f.form->tm_dvtch->Enabled());
  EXPECT_TRUE(f.form->tm_act->Enabled());
  f.TickCountdown();
  f.TickCountdown();
  EXPECT_EQ(f.form->lbl_ostvr->Caption(), L"5398");

  f.form->BitBtn_canc->Click();
  EXPECT_EQ(f.form->lbl_ostvr->Caption(), L"c");
  EXPECT_EQ(ViewMismatches(f.form, View::SetUp), "");
  EXPECT_TRUE(f.form->lbl_dvtch->Visible());
  EXPECT_TRUE(f.form->tm_dvtch->Enabled());
  EXPECT_FALSE(f.form->tm_act->Enabled());

  // 21:01:42.250 now: 5,297.75 seconds to go.
  f.clock.Advance(100 * 1000);
  f.form->btn_doit->Click();
  EXPECT_EQ(f.form->lbl_ostvr->Caption(), L"5298");
  EXPECT_EQ(ViewMismatches(f.form, View::Countdown), "");
  EXPECT_TRUE(f.form->tm_act->Enabled());
  EXPECT_FALSE(f.form->tm_dvtch->Enabled());

  f.form->BitBtn_canc->Click();
  EXPECT_EQ(ViewMismatches(f.form, View::SetUp), "");
  EXPECT_FALSE(f.form->tm_act->Enabled());
  EXPECT_TRUE(f.boxes.empty());
  EXPECT_TRUE(f.powerCalls.empty());
}

// With the real timers running: the colon stands still (hidden) in the countdown view
// and blinks again after a cancel.
TEST(ViewSwitch, TheColonBlinksOnlyInTheSetUpView) {
  FormFixture f(2025, 6, 23, 21, 0, 0, 250);
  Choose(f.form, 2025, 6, 23, 22, 30);
  EXPECT_GE(ColonChangesWhilePumping(f, 1600), 1);

  f.form->btn_doit->Click();
  EXPECT_EQ(ColonChangesWhilePumping(f, 1600), 0);
  EXPECT_FALSE(f.form->lbl_dvtch->Visible());

  f.form->BitBtn_canc->Click();
  EXPECT_TRUE(f.form->lbl_dvtch->Visible());
  EXPECT_GE(ColonChangesWhilePumping(f, 1600), 1);
}

TEST(ViewSwitch, ArmingInTheColonsHiddenPhase) {
  FormFixture f(2025, 6, 23, 21, 0, 0, 250);
  Choose(f.form, 2025, 6, 23, 22, 30);
  f.form->tm_dvtch->Tick();  // the blink hides the colon
  ASSERT_FALSE(f.form->lbl_dvtch->Visible());

  f.form->btn_doit->Click();
  EXPECT_FALSE(f.form->lbl_dvtch->Visible());
  EXPECT_FALSE(f.form->tm_dvtch->Enabled());
  EXPECT_EQ(ViewMismatches(f.form, View::Countdown), "");

  f.form->BitBtn_canc->Click();
  EXPECT_TRUE(f.form->lbl_dvtch->Visible());
  EXPECT_TRUE(f.form->tm_dvtch->Enabled());
  EXPECT_EQ(ViewMismatches(f.form, View::SetUp), "");
}

// invert twice from the set-up view restores every flag and both timers; the colon
// always ends visible. With the cancel's mark in lbl_ostvr tm_act is left alone.
TEST(ViewSwitch, TwoInvertsInARow) {
  struct Row {
    const char* name;
    const wchar_t* ostvr;
    bool colonHidden;
    bool tmActBetween;  // after the first call
  } rows[] = {
      {"a count, colon shown", L"100", false, true},
      {"a count, colon hidden", L"100", true, true},
      {"the cancel's mark", L"c", false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    FormFixture f(2025, 6, 23, 21, 0, 0, 250);
    f.form->lbl_ostvr->SetCaption(r.ostvr);
    if (r.colonHidden) f.form->tm_dvtch->Tick();
    const std::vector<bool> before = Visibilities(f.form);

    f.form->invert();
    EXPECT_EQ(ViewMismatches(f.form, View::Countdown), "");
    EXPECT_FALSE(f.form->tm_dvtch->Enabled());
    EXPECT_EQ(f.form->tm_act->Enabled(), r.tmActBetween);

    f.form->invert();
    std::vector<bool> expected = before;
    std::vector<bool> after = Visibilities(f.form);
    EXPECT_TRUE(f.form->lbl_dvtch->Visible());
    // Apart from the colon, every flag is as before.
    const std::vector<vcl::TComponent*>& all = f.form->Components();
    size_t i = 0;
    for (vcl::TComponent* c : all) {
      if (!dynamic_cast<vcl::TControl*>(c)) continue;
      if (c == f.form->lbl_dvtch) expected[i] = true;
      ++i;
    }
    EXPECT_EQ(after, expected);
    EXPECT_TRUE(f.form->tm_dvtch->Enabled());
    EXPECT_FALSE(f.form->tm_act->Enabled());
    EXPECT_EQ(f.form->lbl_ostvr->Caption(), r.ostvr);
  }
}

TEST(ViewSwitch, EscapeDoesNothingInTheSetUpViewAndCancelsTheCountdown) {
  FormFixture f(2025, 6, 23, 21, 0, 0, 250);
  Choose(f.form, 2025, 6, 23, 22, 30);
  SetForegroundWindow(f.form->Handle());
  SetFocus(f.form->btn_doit->Handle());
  f.Pump();

  PressEscape(f);
  EXPECT_EQ(ViewMismatches(f.form, View::SetUp), "");
  EXPECT_EQ(f.form->lbl_ostvr->Caption(), L"");
  EXPECT_FALSE(f.form->tm_act->Enabled());
  EXPECT_FALSE(f.TerminateRequested());

  f.form->btn_doit->Click();
  ASSERT_EQ(ViewMismatches(f.form, View::Countdown), "");
  PressEscape(f);
  EXPECT_EQ(f.form->lbl_ostvr->Caption(), L"c");
  EXPECT_EQ(ViewMismatches(f.form, View::SetUp), "");
  EXPECT_FALSE(f.form->tm_act->Enabled());
  EXPECT_TRUE(f.form->tm_dvtch->Enabled());

  // And once more from the set-up view after the cancel: still nothing.
  PressEscape(f);
  EXPECT_EQ(f.form->lbl_ostvr->Caption(), L"c");
  EXPECT_EQ(ViewMismatches(f.form, View::SetUp), "");
  EXPECT_TRUE(f.boxes.empty());
  EXPECT_TRUE(f.powerCalls.empty());
}

// The cancel stops tm_act before the tick that would reach 0, so nothing is requested.
TEST(ViewSwitch, CancelWithOneSecondLeftRequestsNothing) {
  FormFixture f(2025, 6, 23, 21, 59, 57, 500);
  Choose(f.form, 2025, 6, 23, 22, 0);
  f.form->btn_doit->Click();
  ASSERT_EQ(f.form->lbl_ostvr->Caption(), L"3");
  f.TickCountdown();
  f.TickCountdown();
  ASSERT_EQ(f.form->lbl_ostvr->Caption(), L"1");

  f.form->BitBtn_canc->Click();
  f.clock.Advance(1000);
  f.PumpFor(2500);  // a real tick would have come by now

  EXPECT_TRUE(f.powerCalls.empty());
  EXPECT_FALSE(f.TerminateRequested());
  EXPECT_FALSE(f.form->tm_act->Enabled());
  EXPECT_EQ(f.form->lbl_ostvr->Caption(), L"c");
  EXPECT_EQ(ViewMismatches(f.form, View::SetUp), "");
}

// After a cancel the tray must not name an action that is no longer pending: the hint
// is empty, and minimising adds the icon with an empty tooltip. Without a cancel the
// icon comes with the latest tick's hint.
TEST(ViewSwitch, CancelEmptiesTheTrayHint) {
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "counting");
    FormFixture f(2025, 6, 23, 21, 0, 0, 250);
    f.form->rb2->SetChecked(true);
    Choose(f.form, 2025, 6, 23, 22, 30);
    f.form->btn_doit->Click();
    f.TickCountdown();
    const std::wstring ticked = L"До перезагрузки компьютера \r     осталось 5399сек.\r";
    ASSERT_EQ(f.form->ctic->Hint(), ticked);
    if (cancel) {
      f.form->BitBtn_canc->Click();
      EXPECT_EQ(f.form->ctic->Hint(), L"");
    }

    f.shellCalls.clear();
    PostMessageW(f.form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    f.Pump();
    EXPECT_FALSE(IsWindowVisible(f.form->Handle()));
    const RecordedShellCall* add = nullptr;
    for (const RecordedShellCall& call : f.shellCalls) {
      if (call.message == NIM_ADD) add = &call;
    }
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->data.uFlags & NIF_TIP);
    EXPECT_EQ(std::wstring(add->data.szTip), cancel ? L"" : ticked);

    f.form->cticClick(f.form->ctic);  // back from the tray, for the next test
    f.Pump();
    EXPECT_TRUE(IsWindowVisible(f.form->Handle()));
  }
}

// The focus goes to the button of the view that shows, however the view was switched:
// the cancel button after arming, the main button after a cancel (Esc included).
TEST(ViewSwitch, TheFocusFollowsTheView) {
  FormFixture f(2025, 6, 23, 21, 0, 0, 250);
  Choose(f.form, 2025, 6, 23, 22, 30);
  SetForegroundWindow(f.form->Handle());
  f.form->btn_doit->SetFocus();
  f.Pump();

  f.ClickControl(f.form->btn_doit);
  ASSERT_EQ(ViewMismatches(f.form, View::Countdown), "");
  EXPECT_EQ(GetFocus(), f.form->BitBtn_canc->Handle());
  f.inputTickMs += f.doubleClickMs;
  f.ClickControl(f.form->BitBtn_canc);
  ASSERT_EQ(ViewMismatches(f.form, View::SetUp), "");
  EXPECT_EQ(GetFocus(), f.form->btn_doit->Handle());

  f.form->btn_doit->Click();
  EXPECT_EQ(GetFocus(), f.form->BitBtn_canc->Handle());
  PressEscape(f);
  ASSERT_EQ(ViewMismatches(f.form, View::SetUp), "");
  EXPECT_EQ(GetFocus(), f.form->btn_doit->Handle());
}

// Back from the tray, the focus is on the control that had it when the window went
// there: the cancel button during a countdown, the main button after a cancel.
TEST(ViewSwitch, BackFromTheTrayTheFocusIsWhereItWas) {
  FormFixture f(2025, 6, 23, 21, 0, 0, 250);
  Choose(f.form, 2025, 6, 23, 22, 30);
  SetForegroundWindow(f.form->Handle());
  f.Pump();
  for (bool cancelled : {false, true}) {
    SCOPED_TRACE(cancelled ? "after a cancel" : "counting down");
    if (cancelled) f.form->BitBtn_canc->Click();
    else f.form->btn_doit->Click();
    vcl::TControl* const expected =
        cancelled ? static_cast<vcl::TControl*>(f.form->btn_doit) : f.form->BitBtn_canc;
    ASSERT_EQ(GetFocus(), expected->Handle());

    PostMessageW(f.form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    f.Pump();
    ASSERT_FALSE(IsWindowVisible(f.form->Handle()));
    f.form->cticClick(f.form->ctic);
    f.Pump();
    ASSERT_TRUE(IsWindowVisible(f.form->Handle()));
    EXPECT_EQ(GetFocus(), expected->Handle());
  }
}
