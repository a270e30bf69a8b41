// The component kinds that form descriptions may name.
#include "lib/vcl/Calendar.h"
#include "lib/vcl/FormReader.h"
#include "lib/vcl/SpinButton.h"
#include "lib/vcl/StdCtrls.h"
#include "lib/vcl/TrayIcon.h"

namespace vcl {

namespace {
// Ties a run-time name to a compile-time type: each T gets its own captureless factory lambda,
// which receives the owner when it is called, so registering creates no component.
template <typename T>
void Register(const wchar_t* name) {
  RegisterComponentClass(name, [](TComponent* owner) -> TComponent* { return Create<T>(owner); });
}
}  // namespace

void RegisterStandardComponentClasses() {
  // The static's initialiser runs once, even when first calls race, so later calls register
  // nothing again. If a registration throws, the next call starts over from the first.
  static const bool done = [] {
    Register<TLabel>(L"TLabel");
    Register<TButton>(L"TButton");
    Register<TBitBtn>(L"TBitBtn");
    Register<TRadioButton>(L"TRadioButton");
    Register<TGroupBox>(L"TGroupBox");
    Register<TTimer>(L"TTimer");
    Register<TXPManifest>(L"TXPManifest");
    Register<TCalendar>(L"TCalendar");
    Register<TSpinButton>(L"TSpinButton");
    Register<TCoolTrayIcon>(L"TCoolTrayIcon");
    return true;
  }();
  (void)done;
}

}  // namespace vcl
