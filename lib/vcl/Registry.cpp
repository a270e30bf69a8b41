// The component kinds that form descriptions may name.
#include "lib/vcl/FormReader.h"
#include "lib/vcl/StdCtrls.h"

namespace vcl {

namespace {
template <typename T>
void Register(const wchar_t* name) {
  RegisterComponentClass(name, [](TComponent* owner) -> TComponent* { return Create<T>(owner); });
}
}  // namespace

void RegisterStandardComponentClasses() {
  static const bool done = [] {
    Register<TLabel>(L"TLabel");
    Register<TButton>(L"TButton");
    Register<TBitBtn>(L"TBitBtn");
    Register<TRadioButton>(L"TRadioButton");
    Register<TGroupBox>(L"TGroupBox");
    Register<TTimer>(L"TTimer");
    Register<TXPManifest>(L"TXPManifest");
    return true;
  }();
  (void)done;
}

}  // namespace vcl
