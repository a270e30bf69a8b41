// The window never out of reach while armed: where the tray refuses the icon it waits on
// the taskbar and goes into the tray once a new taskbar takes the icon; every warning
// reaches the user wherever the window is; and another start brings it forward from
// wherever it waits. The shell's answers come from the fixture's recorder.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lib/rtl/Clock.h"
#include "lib/vcl/Application.h"
#include "lib/vcl/Handles.h"
#include "tests/form/countdown_support.h"
#include "tests/support/FormFixture.h"

namespace {

using vcl::TCoolTrayIcon;

// Arms `count` seconds before 22:00 with the window shown, as the user leaves it.
void Arm(FormFixture& f, std::int32_t count) {
  Choose(f.form, 2025, 6, 23, 22, 0);
  const rtl::UtcMs target =
      rtl::LocalToUtc(rtl::EncodeDate(2025, 6, 23) + rtl::EncodeTime(22, 0, 0, 0));
  f.clock.SetUtc(target - (count - 1) * 1000 - 250);
  f.form->btn_doit->Click();
  ASSERT_EQ(f.form->lbl_ostvr->Caption(), std::to_wstring(count));
}

void Tick(FormFixture& f) {
  f.clock.Advance(1000);
  f.form->tm_act->Tick();
  f.Pump();
}

// The user's minimise button, and a click on the taskbar button of the minimised
// program (Windows and Wine's taskbar send it this command).
void Minimise(FormFixture& f) {
  SendMessageW(f.form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  f.Pump();
}
void RestoreFromTaskbar(FormFixture& f) {
  SendMessageW(vcl::Application()->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
  f.Pump();
}
void ClickIcon(FormFixture& f) {
  HWND tray = f.form->ctic->CallbackWindow();
  PostMessageW(tray, TCoolTrayIcon::kCallbackMessage, 1, WM_LBUTTONDOWN);
  PostMessageW(tray, TCoolTrayIcon::kCallbackMessage, 1, WM_LBUTTONUP);
  f.Pump();
}
void NewTaskbar(FormFixture& f) {
  SendMessageW(f.form->ctic->CallbackWindow(), TCoolTrayIcon::TaskbarCreatedMessage(), 0, 0);
  f.Pump();
}

// Where the user finds the program: the window up (no icon), the icon in the tray (no
// window, no taskbar button), or the taskbar button of the minimised program (no window,
// no icon). Anything else is lost, above all nothing at all to click.
enum class Place { Shown, Tray, Taskbar, Lost };
const char* Name(Place p) {
  switch (p) {
    case Place::Shown: return "shown";
    case Place::Tray: return "in the tray";
    case Place::Taskbar: return "on the taskbar";
    default: return "lost";
  }
}
Place Where(FormFixture& f) {
  HWND form = f.form->Handle();
  HWND app = vcl::Application()->Handle();
  const bool up = IsWindowVisible(form) && !IsIconic(form);
  const bool button = IsWindowVisible(app) != FALSE;
  const bool icon = f.form->ctic->IconVisible();
  if (up && button && !icon) return Place::Shown;
  if (!up && !button && icon) return Place::Tray;
  if (!up && button && IsIconic(app) && !icon) return Place::Taskbar;
  return Place::Lost;
}

// Whether `a` lies above `b` in the order of top-level windows.
bool Above(HWND a, HWND b) {
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w == a) return true;
    if (w == b) return false;
  }
  return false;
}

// The balloon requests (with a text) made since `from` of the recorded shell calls.
int BalloonsSince(const FormFixture& f, size_t from) {
  int n = 0;
  for (size_t i = from; i < f.shellCalls.size(); ++i) {
    const RecordedShellCall& c = f.shellCalls[i];
    if (c.message == NIM_MODIFY && (c.data.uFlags & NIF_INFO) && c.data.szInfo[0]) ++n;
  }
  return n;
}

// Another program the user works in, topmost as a full-screen player is: it covers the
// form and has the keyboard. Gone before the form, so that nothing of it is left to paint.
class Cover {
 public:
  Cover()
      : window_(CreateWindowExW(WS_EX_TOPMOST, L"EDIT", L"", WS_POPUP | WS_VISIBLE, 0, 0, 900, 700,
                                nullptr, nullptr, nullptr, nullptr)) {
    EXPECT_TRUE(window_);
  }
  // The user goes back to it: in front of the form again, with the focus.
  void TakeBack(FormFixture& f) {
    SetWindowPos(window_.get(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(window_.get());
    SetActiveWindow(window_.get());
    SetFocus(window_.get());
    f.Pump();
    EXPECT_FALSE(Above(f.form->Handle(), window_.get()));
    EXPECT_EQ(GetFocus(), window_.get());
  }
  HWND get() const { return window_.get(); }

 private:
  vcl::UniqueWindow window_;
};

}  // namespace

// Minimised where the tray refuses the icon, the program waits on the taskbar with its
// button, the countdown going on; the icon is tried again when a taskbar is created, and
// from then on minimising goes into the tray. A tray lost with a new taskbar that refuses
// the icon gives the taskbar button back.
TEST(TrayRefused, TheWindowWaitsOnTheTaskbarUntilATrayTakesTheIcon) {
  enum class Do { Minimise, NewTaskbar, RestoreFromTaskbar, ClickIcon };
  struct Step {
    Do what;
    bool trayAccepts;
    Place then;
  };
  struct Row {
    const char* name;
    std::vector<Step> steps;
  } rows[] = {
      {"refused, then a new taskbar takes the icon",
       {{Do::Minimise, false, Place::Taskbar},
        {Do::NewTaskbar, true, Place::Tray},
        {Do::ClickIcon, true, Place::Shown},
        {Do::Minimise, true, Place::Tray}}},
      {"restored from the taskbar, minimised again once a taskbar came",
       {{Do::Minimise, false, Place::Taskbar},
        {Do::RestoreFromTaskbar, false, Place::Shown},
        {Do::NewTaskbar, true, Place::Shown},
        {Do::Minimise, true, Place::Tray}}},
      {"the new taskbar refuses too",
       {{Do::Minimise, false, Place::Taskbar},
        {Do::NewTaskbar, false, Place::Taskbar},
        {Do::RestoreFromTaskbar, false, Place::Shown},
        {Do::Minimise, false, Place::Taskbar}}},
      {"in the tray, then a new taskbar that refuses the icon",
       {{Do::Minimise, true, Place::Tray},
        {Do::NewTaskbar, false, Place::Taskbar},
        {Do::NewTaskbar, true, Place::Tray},
        {Do::ClickIcon, true, Place::Shown}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    FormFixture f(2025, 6, 23, 21, 0);
    Arm(f, 600);
    std::int32_t count = 600;
    for (size_t i = 0; i < r.steps.size(); ++i) {
      const Step& s = r.steps[i];
      SCOPED_TRACE(testing::Message() << "step " << i + 1);
      f.trayRefused = !s.trayAccepts;
      switch (s.what) {
        case Do::Minimise: Minimise(f); break;
        case Do::NewTaskbar: NewTaskbar(f); break;
        case Do::RestoreFromTaskbar: RestoreFromTaskbar(f); break;
        case Do::ClickIcon: ClickIcon(f); break;
      }
      EXPECT_STREQ(Name(Where(f)), Name(s.then));
      if (s.then == Place::Tray) {
        EXPECT_EQ(f.shellCalls.back().message, static_cast<DWORD>(NIM_ADD));
      }
      // Nothing stops in between: the count goes on, and so do the hold and the wake
      // timer that the countdown keeps.
      Tick(f);
      EXPECT_EQ(f.form->lbl_ostvr->Caption(), std::to_wstring(--count));
      EXPECT_TRUE(f.form->tm_act->Enabled());
    }
    if (vcl::Application()->IsMinimized()) vcl::Application()->Restore();
  }
}

// Each warning reaches the user wherever the window is when it falls due. Where the window
// came up in place of the first warning's balloon and the user went back to a topmost
// full-screen program, the second raises it above that again; where balloons are possible
// again, the icon comes back and the balloon shows. A window the user brought back is
// raised over what covers it, and a window waiting on the taskbar comes up. Never is the
// keyboard taken from the program the user works in.
TEST(EveryWarning, ReachesTheUserWhereverTheWindowIs) {
  enum class Between { Nothing, ClickIcon };
  struct Row {
    const char* name;
    bool trayAccepts;
    bool heldAt120;        // Windows would hold the 120 s balloon back
    Between between;       // what the user does after the 120 s warning
    bool heldAt60;
    bool balloonAt120;     // expected
    bool balloonAt60;
    bool iconAfter60;
  } rows[] = {
      {"shown for the first warning, covered again, balloons still held back", true, true,
       Between::Nothing, true, false, false, false},
      {"shown for the first warning, covered again, balloons possible again", true, true,
       Between::Nothing, false, false, true, true},
      {"brought back by the user from the tray, then covered", true, false, Between::ClickIcon,
       false, true, false, false},
      {"brought back by the user, covered, balloons held back", true, false, Between::ClickIcon,
       true, true, false, false},
      {"on the taskbar, the tray refusing the icon", false, false, Between::Nothing, false, false,
       false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    FormFixture f(2025, 6, 23, 21, 0);
    Cover cover;
    Arm(f, 121);
    f.trayRefused = !r.trayAccepts;
    Minimise(f);
    ASSERT_STREQ(Name(Where(f)), Name(r.trayAccepts ? Place::Tray : Place::Taskbar));
    cover.TakeBack(f);

    f.notificationState = r.heldAt120 ? QUNS_RUNNING_D3D_FULL_SCREEN : QUNS_ACCEPTS_NOTIFICATIONS;
    size_t from = f.shellCalls.size();
    Tick(f);
    ASSERT_EQ(f.form->lbl_ostvr->Caption(), L"120");
    EXPECT_EQ(BalloonsSince(f, from) > 0 && r.trayAccepts, r.balloonAt120);
    EXPECT_EQ(IsWindowVisible(f.form->Handle()) != FALSE, !r.balloonAt120);
    EXPECT_EQ(GetFocus(), cover.get()) << "the first warning took the keyboard";

    if (r.between == Between::ClickIcon) ClickIcon(f);
    cover.TakeBack(f);
    for (int i = 0; i < 59; ++i) Tick(f);
    ASSERT_EQ(f.form->lbl_ostvr->Caption(), L"61");

    f.notificationState = r.heldAt60 ? QUNS_RUNNING_D3D_FULL_SCREEN : QUNS_ACCEPTS_NOTIFICATIONS;
    from = f.shellCalls.size();
    Tick(f);
    ASSERT_EQ(f.form->lbl_ostvr->Caption(), L"60");
    EXPECT_EQ(BalloonsSince(f, from) > 0 && r.trayAccepts, r.balloonAt60);
    EXPECT_EQ(f.form->ctic->IconVisible(), r.iconAfter60);
    // The window is up with the count, above the program that covered it, and the
    // keyboard stays there.
    EXPECT_TRUE(IsWindowVisible(f.form->Handle()));
    EXPECT_FALSE(IsIconic(f.form->Handle()));
    EXPECT_EQ(ViewMismatches(f.form, View::Countdown), "");
    EXPECT_TRUE(IsTopmost(f.form->Handle()));
    EXPECT_TRUE(Above(f.form->Handle(), cover.get())) << "left under the full-screen program";
    EXPECT_EQ(GetFocus(), cover.get()) << "the second warning took the keyboard";
    EXPECT_TRUE(f.form->tm_act->Enabled());
    if (vcl::Application()->IsMinimized()) vcl::Application()->Restore();
  }
}

// Another start of the program asks the running one, through its application window,
// to come forward: from the tray, the taskbar or behind another window, shown in front
// with the icon out, as a click on the icon brings it; it answers so that the other start
// knows it was heard.
TEST(BroughtForward, FromWhereverItWaitsAsAClickOnTheIcon) {
  enum class From { Tray, Taskbar, Covered, ShownForAWarning };
  struct Row {
    const char* name;
    From from;
  } rows[] = {
      {"from the tray", From::Tray},
      {"from the taskbar, the tray refusing the icon", From::Taskbar},
      {"from behind another program", From::Covered},
      {"shown for a warning, behind another program", From::ShownForAWarning},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    FormFixture f(2025, 6, 23, 21, 0);
    Cover cover;
    Arm(f, r.from == From::ShownForAWarning ? 121 : 600);
    f.trayRefused = r.from == From::Taskbar;
    if (r.from != From::Covered) Minimise(f);
    if (r.from == From::ShownForAWarning) {
      f.notificationState = QUNS_PRESENTATION_MODE;
      Tick(f);
      ASSERT_TRUE(f.form->ctic->ShownInactive());
    }
    cover.TakeBack(f);

    HWND app = vcl::Application()->Handle();
    // Asked first whether it is the running copy: that alone changes nothing.
    EXPECT_EQ(SendMessageW(app, vcl::TApplication::BringForwardMessage(), 0, 0),
              vcl::TApplication::kBroughtForward);
    f.Pump();
    EXPECT_FALSE(Above(f.form->Handle(), cover.get()));
    EXPECT_EQ(SendMessageW(app, vcl::TApplication::BringForwardMessage(), 1, 0),
              vcl::TApplication::kBroughtForward);
    f.Pump();
    EXPECT_STREQ(Name(Where(f)), Name(Place::Shown));
    EXPECT_FALSE(IsIconic(app));
    EXPECT_FALSE(f.form->ctic->ShownInactive());
    EXPECT_TRUE(IsTopmost(f.form->Handle()));
    EXPECT_TRUE(Above(f.form->Handle(), cover.get()));
    EXPECT_EQ(GetForegroundWindow(), f.form->Handle()) << "not in front";
    EXPECT_EQ(ViewMismatches(f.form, View::Countdown), "");
    if (r.from == From::Tray) {
      EXPECT_EQ(f.shellCalls.back().message, static_cast<DWORD>(NIM_DELETE));
    }
    EXPECT_TRUE(f.form->tm_act->Enabled());
  }
}
