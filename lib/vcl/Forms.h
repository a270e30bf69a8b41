// The form: a top-level window holding the controls, created from its description.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "lib/vcl/Controls.h"

namespace vcl {

class TForm : public TControl {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  // Reads the description (resource `resourceName`, type RCDATA) and creates every
  // component with its settings, binding fields and events; then OnCreate runs.
  void CreateFromResource(const wchar_t* resourceName);
  void CreateFromText(const std::string& utf8Description);

  // Shows the window and gives the focus to ActiveControl.
  void Show();
  void RestoreTopmost();
  // Keyboard handling of the message loop: Esc, Enter, Tab and arrows.
  bool PreTranslateMessage(MSG& msg);

  TControl* ActiveControl() const { return activeControl_; }
  bool StayOnTop() const { return stayOnTop_; }
  int ClientWidth() const { return clientWidth_; }
  int ClientHeight() const { return clientHeight_; }

  bool SetProperty(const std::wstring& name, const TPropValue& value) override;
  bool SetEvent(const std::wstring& name, TNotifyEvent handler) override;

  TNotifyEvent OnCreate;

  // The window class is named after the form class of the description (TForm1), so
  // tools can find the window by class.
  void SetWindowClassName(const std::wstring& name) { windowClassName_ = name; }

  // The form class's published fields and methods, for the description reader.
  struct Field {
    const wchar_t* name;
    const wchar_t* className;
    TComponent** slot;
  };
  virtual std::vector<Field> PublishedFields() { return {}; }
  virtual TNotifyEvent FindMethod(const std::wstring& /*name*/) { return {}; }

 protected:
  HWND CreateHandle(HWND parentWindow, const RECT& bounds) override;
  void HandleCreated() override;
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  friend class TFormReader;
  void CreateChildWindows();
  void ApplyTabOrder(TControl* container);
  void AddHints();
  TControl* CancelControl() const;

  std::wstring windowClassName_ = L"TForm";
  int clientWidth_ = 0;
  int clientHeight_ = 0;
  bool stayOnTop_ = false;
  bool sizeable_ = true;
  bool minimizeBox_ = true;
  bool maximizeBox_ = true;
  std::wstring activeControlName_;
  TControl* activeControl_ = nullptr;
  HWND lastFocus_ = nullptr;
  UniqueWindow tooltip_;
  UniqueIcon icon_;
  UniqueBrush background_;
};

// Helper for a form class: a TNotifyEvent calling a member function.
template <typename F>
TNotifyEvent Method(F* form, void (F::*method)(TObject*)) {
  return [form, method](TObject* sender) { (form->*method)(sender); };
}

}  // namespace vcl
