// The accessible object a control of ours serves, as one shared adapter: a client that
// holds it longer than the control lives gets CO_E_OBJNOTCONNECTED from every method and
// touches nothing freed; the object goes with the last client, and queries leave nothing.
#include "lib/vcl/Accessible.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <memory>
#include <utility>
#include <vector>

#include "lib/rtl/SysUtils.h"
#include "lib/vcl/SpinButton.h"
#include "support/ScopedOverride.h"
#include "support/HostWindow.h"
#include "tools/driver/AccessibleReader.h"

namespace {


std::unique_ptr<vcl::TSpinButton> MakeSpin(HWND host) {
  auto spin = std::make_unique<vcl::TSpinButton>(nullptr);
  spin->SetBounds(20, 20, 25, 57);
  spin->SetParentWindow(host);
  spin->HandleNeeded();
  return spin;
}

// Every method of IAccessible and IDispatch that a client may call, by name.
using Call = std::pair<const char*, std::function<HRESULT(IAccessible*)>>;
std::vector<Call> EveryMethod() {
  return {
      {"get_accParent", [](IAccessible* a) { IDispatch* d = nullptr; return a->get_accParent(&d); }},
      {"get_accChildCount", [](IAccessible* a) { long n = 0; return a->get_accChildCount(&n); }},
      {"get_accChild", [](IAccessible* a) { IDispatch* d = nullptr; return a->get_accChild(ChildId(1), &d); }},
      {"get_accName", [](IAccessible* a) { BSTR b = nullptr; return a->get_accName(ChildId(0), &b); }},
      {"get_accValue", [](IAccessible* a) { BSTR b = nullptr; return a->get_accValue(ChildId(0), &b); }},
      {"get_accDescription", [](IAccessible* a) { BSTR b = nullptr; return a->get_accDescription(ChildId(0), &b); }},
      {"get_accRole", [](IAccessible* a) { VARIANT v{}; return a->get_accRole(ChildId(0), &v); }},
      {"get_accState", [](IAccessible* a) { VARIANT v{}; return a->get_accState(ChildId(1), &v); }},
      {"get_accHelp", [](IAccessible* a) { BSTR b = nullptr; return a->get_accHelp(ChildId(0), &b); }},
      {"get_accHelpTopic", [](IAccessible* a) { BSTR b = nullptr; long t = 0; return a->get_accHelpTopic(&b, ChildId(0), &t); }},
      {"get_accKeyboardShortcut", [](IAccessible* a) { BSTR b = nullptr; return a->get_accKeyboardShortcut(ChildId(0), &b); }},
      {"get_accFocus", [](IAccessible* a) { VARIANT v{}; return a->get_accFocus(&v); }},
      {"get_accSelection", [](IAccessible* a) { VARIANT v{}; return a->get_accSelection(&v); }},
      {"get_accDefaultAction", [](IAccessible* a) { BSTR b = nullptr; return a->get_accDefaultAction(ChildId(1), &b); }},
      {"accSelect", [](IAccessible* a) { return a->accSelect(SELFLAG_TAKEFOCUS, ChildId(1)); }},
      {"accLocation", [](IAccessible* a) { long x, y, w, h; return a->accLocation(&x, &y, &w, &h, ChildId(1)); }},
      {"accNavigate", [](IAccessible* a) { VARIANT v{}; return a->accNavigate(NAVDIR_FIRSTCHILD, ChildId(0), &v); }},
      {"accHitTest", [](IAccessible* a) { VARIANT v{}; return a->accHitTest(130, 130, &v); }},
      {"accDoDefaultAction", [](IAccessible* a) { return a->accDoDefaultAction(ChildId(1)); }},
      {"put_accName", [](IAccessible* a) { return a->put_accName(ChildId(0), nullptr); }},
      {"put_accValue", [](IAccessible* a) { return a->put_accValue(ChildId(0), nullptr); }},
  };
}

// How the control ends while a client still holds its object.
enum class End { WindowDestroyed, ControlDeleted };

class AccessibleLifetime : public ::testing::TestWithParam<End> {};

TEST_P(AccessibleLifetime, AHeldObjectIsDisconnectedAndGoesWithItsLastClient) {
  HostWindow host;
  auto spin = MakeSpin(host.Handle());
  int steps = 0;
  spin->OnUpClick = [&](vcl::TObject*) { ++steps; };
  const long before = vcl::LiveAccessibleObjects();

  IAccessible* held = nullptr;
  {
    AccessibleReader reader(spin->Handle());
    ASSERT_EQ(reader.Status(), S_OK);
    ASSERT_EQ(reader.ChildCount(), 2);
    held = reader.Object();
    held->AddRef();
  }
  EXPECT_EQ(vcl::LiveAccessibleObjects(), before + 1);

  if (GetParam() == End::WindowDestroyed) {
    DestroyWindow(spin->Handle());
  } else {
    spin.reset();
  }
  for (const Call& call : EveryMethod()) {
    EXPECT_EQ(call.second(held), CO_E_OBJNOTCONNECTED) << call.first;
  }
  EXPECT_EQ(steps, 0) << "the default action of a disconnected object did nothing";
  EXPECT_EQ(vcl::LiveAccessibleObjects(), before + 1) << "the client still holds it";
  held->Release();
  EXPECT_EQ(vcl::LiveAccessibleObjects(), before);
}

INSTANTIATE_TEST_SUITE_P(Ends, AccessibleLifetime,
                         ::testing::Values(End::WindowDestroyed, End::ControlDeleted));

TEST(AccessibleQueries, AThousandQueriesLeaveNothingBehind) {
  HostWindow host;
  auto spin = MakeSpin(host.Handle());
  auto query = [&] {
    AccessibleReader reader(spin->Handle());
    return reader.Status() == S_OK && reader.ChildCount() == 2;
  };
  ASSERT_TRUE(query());  // the DLLs loaded, the object made
  const long objects = vcl::LiveAccessibleObjects();
  DWORD handlesBefore = 0;
  GetProcessHandleCount(GetCurrentProcess(), &handlesBefore);
  const DWORD userBefore = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
  int answered = 0;
  for (int i = 0; i < 1000; ++i) answered += query();
  EXPECT_EQ(answered, 1000);
  EXPECT_EQ(vcl::LiveAccessibleObjects(), objects) << "one object per window, however often asked";
  DWORD handlesAfter = 0;
  GetProcessHandleCount(GetCurrentProcess(), &handlesAfter);
  EXPECT_LE(handlesAfter, handlesBefore + 5);
  EXPECT_LE(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), userBefore + 5);
}

// Another object ID (the window's frame, the caret) is Windows' to answer: no object of ours.
TEST(AccessibleQueries, OnlyTheClientAreaIsOurs) {
  HostWindow host;
  auto spin = MakeSpin(host.Handle());
  const long before = vcl::LiveAccessibleObjects();
  for (LONG id : {OBJID_WINDOW, OBJID_CARET, OBJID_VSCROLL}) {
    EXPECT_EQ(SendMessageW(spin->Handle(), WM_GETOBJECT, 0, static_cast<LPARAM>(id)), 0) << id;
  }
  EXPECT_EQ(vcl::LiveAccessibleObjects(), before);
}

// A spin button made on a thread of the multithreaded apartment, asked for its object.
struct MultithreadedAsk {
  HRESULT apartment = E_FAIL;
  LRESULT answer = -1;
  static DWORD WINAPI Run(void* self) {
    auto* ask = static_cast<MultithreadedAsk*>(self);
    ask->apartment = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
      HostWindow host;
      auto spin = MakeSpin(host.Handle());
      ask->answer =
          SendMessageW(spin->Handle(), WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT));
    }
    if (SUCCEEDED(ask->apartment)) CoUninitialize();
    return 0;
  }
};

// A thread already in the multithreaded apartment would take clients' calls on COM's own
// threads, beside the window's: such a window serves no object of its own, and Windows'
// generic one stands in.
TEST(AccessibleQueries, AWindowOfTheMultithreadedApartmentServesNoObjectOfOurs) {
  {
    // The DLLs and the object of a single-threaded window first, so that only the
    // apartment differs below.
    HostWindow host;
    auto spin = MakeSpin(host.Handle());
    ASSERT_EQ(AccessibleReader(spin->Handle()).Status(), S_OK);
  }
  const long before = vcl::LiveAccessibleObjects();
  MultithreadedAsk ask;
  HANDLE thread = CreateThread(nullptr, 0, &MultithreadedAsk::Run, &ask, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  const HRESULT apartment = ask.apartment;
  const LRESULT answer = ask.answer;
  ASSERT_EQ(apartment, S_OK);
  EXPECT_EQ(answer, 0) << "no object of ours";
  EXPECT_EQ(vcl::LiveAccessibleObjects(), before);
}

// An error inside a client's call is reported after the call has returned: the error box
// is modal, and the screen reader waiting on the call would wait with it.
TEST(AccessibleErrors, AreReportedOnceTheCallHasReturned) {
  HostWindow host;
  auto spin = MakeSpin(host.Handle());
  spin->AccessibleValue = []() -> std::wstring { throw rtl::Exception(L"no value"); };
  bool inCall = false;
  std::vector<std::pair<std::wstring, bool>> reports;  // the message, and whether inside
  ScopedOverride<vcl::ExceptionHandlerFn> handler(
      vcl::ExceptionHandler(), [&](const std::exception& error) {
        const auto* e = dynamic_cast<const rtl::Exception*>(&error);
        reports.emplace_back(e ? e->Message() : L"?", inCall);
      });
  AccessibleReader reader(spin->Handle());
  ASSERT_EQ(reader.Status(), S_OK);
  for (int call = 0; call < 2; ++call) {
    BSTR value = nullptr;
    inCall = true;
    EXPECT_EQ(reader.Object()->get_accValue(ChildId(0), &value), E_FAIL);
    inCall = false;
    EXPECT_EQ(value, nullptr);
  }
  EXPECT_TRUE(reports.empty()) << "nothing shown while the client waits";
  PumpMessages(100);
  using Report = std::pair<std::wstring, bool>;
  EXPECT_EQ(reports, (std::vector<Report>{{L"no value", false}, {L"no value", false}}));
}

}  // namespace
