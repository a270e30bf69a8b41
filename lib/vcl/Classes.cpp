#include "lib/vcl/Classes.h"

#include <windows.h>

#include <algorithm>

#include "lib/rtl/SysUtils.h"

namespace vcl {

namespace {
const wchar_t* KindName(TPropValue::Kind kind) {
  switch (kind) {
    case TPropValue::Kind::Integer: return L"a number";
    case TPropValue::Kind::String: return L"a text";
    case TPropValue::Kind::Ident: return L"a name";
    case TPropValue::Kind::Set: return L"a set";
    case TPropValue::Kind::Binary: return L"binary data";
  }
  return L"a value";
}

[[noreturn]] void Expected(const wchar_t* what, TPropValue::Kind got) {
  throw rtl::Exception(std::wstring(L"expected ") + what + L", found " + KindName(got));
}
}  // namespace

int TPropValue::AsInt() const {
  if (kind != Kind::Integer) Expected(L"a number", kind);
  if (integer < INT32_MIN || integer > INT32_MAX) throw rtl::Exception(L"number out of range");
  return static_cast<int>(integer);
}

bool TPropValue::AsBool() const {
  if (kind == Kind::Ident) {
    if (_wcsicmp(text.c_str(), L"True") == 0) return true;
    if (_wcsicmp(text.c_str(), L"False") == 0) return false;
  }
  Expected(L"True or False", kind);
}

const std::wstring& TPropValue::AsString() const {
  if (kind != Kind::String) Expected(L"a text", kind);
  return text;
}

const std::wstring& TPropValue::AsIdent() const {
  if (kind != Kind::Ident) Expected(L"a name", kind);
  return text;
}

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
  // Newest first, so a control goes before the container it was placed in.
  while (!components_.empty()) {
    TComponent* child = components_.back();
    components_.pop_back();
    child->owner_ = nullptr;
    delete child;
  }
  if (owner_) {
    auto& siblings = owner_->components_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    owner_->ComponentRemoved(this);
  }
}

bool TComponent::SetProperty(const std::wstring& name, const TPropValue& value) {
  static const TPropertyRow<TComponent> kProperties[] = {
      {L"Name", [](TComponent& c, const TPropValue& v) { c.name_ = v.AsString(); }},
  };
  return SetPropertyFrom(kProperties, *this, name, value);
}

bool TComponent::SetEvent(const std::wstring&, TNotifyEvent) { return false; }

TApplicationHost*& ApplicationHost() {
  static TApplicationHost* host = nullptr;
  return host;
}

void FireEvent(const TNotifyEvent& handler, TObject* sender) {
  if (!handler) return;
  try {
    handler(sender);
  } catch (const std::exception& error) {
    ReportException(error);
  }
}

}  // namespace vcl
