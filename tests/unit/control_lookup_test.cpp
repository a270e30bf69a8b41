// A parent finds the control behind a child window (reflected colours, drawing and
// notifications, the focused control) and must never take another window for one.
#include "lib/vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/HostWindow.h"

using vcl::TControl;

namespace {

// A window our controls did not make, whose user data holds whatever a test puts there.
struct ForeignWindow {
  explicit ForeignWindow(HWND parent)
      : hwnd(CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent,
                             nullptr, GetModuleHandleW(nullptr), nullptr)) {}
  ~ForeignWindow() { DestroyWindow(hwnd); }
  ForeignWindow(const ForeignWindow&) = delete;
  ForeignWindow& operator=(const ForeignWindow&) = delete;
  void Holds(const void* data) const {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data));
  }
  HWND hwnd;
};

template <typename T>
std::unique_ptr<T> MadeOn(HWND parent) {
  auto control = std::make_unique<T>(nullptr);
  control->SetBounds(8, 8, 80, 24);
  control->SetCaption(L"OK");
  control->SetParentWindow(parent);
  control->HandleNeeded();
  return control;
}

TEST(ControlLookup, SystemControlsLeadBackToTheirObjects) {
  HostWindow host;
  auto label = MadeOn<vcl::TLabel>(host.Handle());
  auto button = MadeOn<vcl::TButton>(host.Handle());
  auto box = MadeOn<vcl::TGroupBox>(host.Handle());
  EXPECT_EQ(TControl::FromHandle(label->Handle()), label.get());
  EXPECT_EQ(TControl::FromHandle(button->Handle()), button.get());
  EXPECT_EQ(TControl::FromHandle(box->Handle()), box.get());
  EXPECT_EQ(TControl::FromHandle(nullptr), nullptr);
  EXPECT_EQ(TControl::FromHandle(host.Handle()), nullptr);
}

// Whatever another window's user data holds: nothing, a live control of ours, one that
// is gone, or rubbish.
TEST(ControlLookup, NoOtherWindowIsTakenForOne) {
  HostWindow host;
  auto label = MadeOn<vcl::TLabel>(host.Handle());
  const void* gone = MadeOn<vcl::TButton>(host.Handle()).get();
  static const int kRubbish = 0;
  const struct {
    const char* what;
    const void* data;
  } cases[] = {{"nothing", nullptr},
               {"a live control", label.get()},
               {"a destroyed control", gone},
               {"an address that is no control", &kRubbish}};
  ForeignWindow foreign(host.Handle());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    foreign.Holds(c.data);
    EXPECT_EQ(TControl::FromHandle(foreign.hwnd), nullptr);
  }
  EXPECT_EQ(TControl::FromHandle(label->Handle()), label.get());
}

// A control whose window went with its parent no longer answers for that handle, nor
// for a new window that holds its address.
TEST(ControlLookup, AWindowGoneWithItsParentNoLongerLeadsToTheControl) {
  auto host = std::make_unique<HostWindow>();
  auto label = MadeOn<vcl::TLabel>(host->Handle());
  const HWND old = label->Handle();
  host.reset();
  EXPECT_EQ(label->Handle(), nullptr);
  EXPECT_EQ(TControl::FromHandle(old), nullptr);
  HostWindow other;
  ForeignWindow foreign(other.Handle());
  foreign.Holds(label.get());
  EXPECT_EQ(TControl::FromHandle(foreign.hwnd), nullptr);
}

}  // namespace
