// Components: ownership, names, properties from the form description, events, and the
// application as the components see it.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lib/vcl/WindowClass.h"

namespace vcl {

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

// A value of the form description: 12, -3, 'text', True, taRightJustify, [a, b], {0A1B...}.
struct TPropValue {
  enum class Kind { Integer, String, Ident, Set, Binary };
  Kind kind = Kind::Integer;
  long long integer = 0;
  std::wstring text;                // String and Ident
  std::vector<std::wstring> items;  // Set
  std::vector<unsigned char> bytes; // Binary

  // Each raises rtl::Exception "expected ..." when the value is of another kind.
  int AsInt() const;
  bool AsBool() const;  // the identifiers True / False
  const std::wstring& AsString() const;
  const std::wstring& AsIdent() const;
};

// One row of a component class's table of properties: a name the form description may
// use and what it does to a T. Each class's SetProperty looks in its own table and then
// asks its base class, so a name no class knows comes back false to the reader, which
// reports it.
template <typename T>
struct TPropertyRow {
  const wchar_t* name;
  void (*set)(T& component, const TPropValue& value);
};

// Setters of properties that the description may carry but that change nothing here;
// the value must still be of the property's kind.
template <typename T>
void IgnoreBool(T&, const TPropValue& value) { value.AsBool(); }
template <typename T>
void IgnoreInt(T&, const TPropValue& value) { value.AsInt(); }
template <typename T>
void IgnoreIdent(T&, const TPropValue& value) { value.AsIdent(); }

// One row of a component class's table of events: the description's name and the
// member that takes the handler.
template <typename T>
struct TEventRow {
  const wchar_t* name;
  TNotifyEvent T::*event;
};

// Runs the setter of `name` from `table`; false when the table has no such row.
template <typename T, std::size_t N>
bool SetPropertyFrom(const TPropertyRow<T> (&table)[N], T& component, const std::wstring& name,
                     const TPropValue& value) {
  for (const TPropertyRow<T>& row : table) {
    if (name == row.name) {
      row.set(component, value);
      return true;
    }
  }
  return false;
}

// Stores the handler in the member of `name` from `table`; false when it has no such row.
template <typename T, std::size_t N>
bool SetEventFrom(const TEventRow<T> (&table)[N], T& component, const std::wstring& name,
                  TNotifyEvent& handler) {
  for (const TEventRow<T>& row : table) {
    if (name == row.name) {
      component.*row.event = std::move(handler);
      return true;
    }
  }
  return false;
}

class TComponent : public TObject {
 public:
  // The owner (may be null) destroys this component with itself, newest first.
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const std::wstring& Name() const { return name_; }
  void SetName(const std::wstring& name) { name_ = name; }
  TComponent* Owner() const { return owner_; }
  const std::vector<TComponent*>& Components() const { return components_; }

  // One property of the form description. False: this kind has no such property.
  // A bad value raises rtl::Exception with the reason.
  virtual bool SetProperty(const std::wstring& name, const TPropValue& value);
  // One event binding (OnClick = btn_doitClick). False: this kind has no such event.
  virtual bool SetEvent(const std::wstring& name, TNotifyEvent handler);
  // Once, after the whole description has been read.
  virtual void Loaded() { loading_ = false; }
  bool Loading() const { return loading_; }
  void BeginLoading() { loading_ = true; }
  // The form it belongs to went over to another display density.
  virtual void DpiChanged() {}

 protected:
  // A component owned by this one is being destroyed (its own destructor has run).
  virtual void ComponentRemoved(TComponent* /*component*/) {}

 private:
  TComponent* owner_;
  std::wstring name_;
  std::vector<TComponent*> components_;  // owned
  bool loading_ = false;
};

// Creates a component owned by `owner`.
template <typename T, typename... Args>
T* Create(TComponent* owner, Args&&... args) {
  return new T(owner, std::forward<Args>(args)...);  // the owner deletes it
}

// Runs an event handler. An exception that leaves it ends that handler only: it is
// handed to ExceptionHandler (the application's error box), never into a window procedure.
void FireEvent(const TNotifyEvent& handler, TObject* sender);

// The application as the forms and components see it. The application object sits
// above them, derives from this and registers itself here for its lifetime, so that
// nothing below it needs to know it.
class TApplicationHost : public TComponent {
 public:
  using TComponent::TComponent;
  // The hidden window that carries the taskbar button and owns the forms.
  virtual HWND Handle() const = 0;
  // The main form's window, or null.
  virtual HWND MainWindow() const = 0;
  virtual bool IsMinimized() const = 0;
  virtual void Minimize() = 0;
  virtual void Restore() = 0;
  // Undoes Minimize without taking the activation or the keyboard focus from whoever
  // has them: the windows shown where they were, the main form in its topmost place.
  virtual void RestoreInactive() = 0;
  virtual void BringToFront() = 0;
  virtual void Terminate() = 0;
  // Told after each Minimize, and after the main form was brought forward from outside
  // (another start of the program), for as long as the application lives: IsMinimized
  // tells which.
  virtual void AddShowStateListener(std::function<void()> listener) = 0;
};

// The application in force, or null before it exists.
TApplicationHost*& ApplicationHost();

}  // namespace vcl
