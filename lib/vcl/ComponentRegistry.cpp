#include "lib/vcl/ComponentRegistry.h"

#include <map>

#include "lib/vcl/Calendar.h"
#include "lib/vcl/SpinButton.h"
#include "lib/vcl/StdCtrls.h"
#include "lib/vcl/Timer.h"
#include "lib/vcl/TrayIcon.h"
#include "lib/vcl/XPManifest.h"

namespace vcl {

namespace {
template <typename T>
void Register(const wchar_t* name) {
  RegisterComponentClass(name, [](TComponent* owner) -> TComponent* { return Create<T>(owner); });
}

std::map<std::wstring, ComponentFactory>& Registry() {
  static std::map<std::wstring, ComponentFactory> registry;
  return registry;
}

void RegisterStandardComponentClasses() {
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
}  // namespace

void RegisterComponentClass(const std::wstring& className, ComponentFactory factory) {
  Registry()[className] = std::move(factory);
}

const ComponentFactory* FindComponentClass(const std::wstring& className) {
  RegisterStandardComponentClasses();
  auto it = Registry().find(className);
  return it == Registry().end() ? nullptr : &it->second;
}

}  // namespace vcl
