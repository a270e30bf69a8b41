// A parent finds the control behind a child window (reflected colours, drawing and
// notifications, the focused control) and must never take another window for one.
#include "lib/vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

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

// Labels and radio buttons in a control of ours hear none of their own messages: the
// control they sit in tells them when their windows go with its own, whether Windows
// destroys it (with the window it sits on) or its object does.
TEST(ControlLookup, ChildrenOfAControlForgetWindowsGoneWithIt) {
  const struct {
    const char* how;
    bool objectGoesFirst;
  } ways[] = {{"the box's window goes with its parent", false},
              {"the box's object goes", true}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    auto host = std::make_unique<HostWindow>();
    auto box = MadeOn<vcl::TGroupBox>(host->Handle());
    box->SetBounds(8, 8, 200, 120);
    std::vector<std::unique_ptr<TControl>> children;
    children.push_back(std::make_unique<vcl::TLabel>(nullptr));
    children.push_back(std::make_unique<vcl::TRadioButton>(nullptr));
    std::vector<HWND> old;
    for (auto& child : children) {
      child->SetBounds(8, 20, 80, 20);
      child->SetCaption(L"x");
      child->SetParent(box.get());
      child->HandleNeeded();
      ASSERT_EQ(GetParent(child->Handle()), box->Handle());
      EXPECT_EQ(TControl::FromHandle(child->Handle()), child.get());
      old.push_back(child->Handle());
    }
    if (way.objectGoesFirst) box.reset();
    host.reset();
    for (std::size_t i = 0; i < children.size(); ++i) {
      EXPECT_FALSE(IsWindow(old[i]));
      EXPECT_EQ(children[i]->Handle(), nullptr);
      EXPECT_EQ(TControl::FromHandle(old[i]), nullptr);
    }
    // Their ends destroy nothing: a window made since, with one's address, stays.
    HostWindow other;
    ForeignWindow foreign(other.Handle());
    foreign.Holds(children[0].get());
    children.clear();
    EXPECT_TRUE(IsWindow(foreign.hwnd));
    EXPECT_EQ(TControl::FromHandle(foreign.hwnd), nullptr);
  }
}

}  // namespace
