// The application object: title, icon, the hidden window that carries the taskbar
// button and owns the main form and the message boxes, the message loop, the
// terminate request, minimise/restore, and the default error box.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "lib/vcl/Classes.h"
#include "lib/vcl/Handles.h"

namespace vcl {

class TForm;

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  // Creates the application window (titled with Title, carrying the taskbar button).
  void Initialize();
  const std::wstring& Title() const { return title_; }
  void SetTitle(const std::wstring& title);
  void SetIcon(HICON icon);  // not owned
  HWND Handle() const { return hwnd_.get(); }

  // The first form created becomes the main form.
  TForm* MainForm() const { return mainForm_; }
  void SetMainForm(TForm* form);

  // Shows the main form (or starts minimised when the process was started with a
  // minimised show command) and runs the message loop until Terminate.
  void Run();
  // Handles the messages waiting now, then returns (tests).
  void ProcessMessages();
  // Posts the quit message and returns at once; Terminated() is true from then on.
  void Terminate();
  // Destroys the forms and their components (end of the program).
  void DestroyComponents();
  bool Terminated() const { return terminated_; }
  // Tests run several forms in one process.
  void ResetTerminated() { terminated_ = false; }

  // Minimising the main form minimises the application: its windows hide with the
  // taskbar button iconic; the listeners (the tray icon) are told afterwards.
  void Minimize();
  // Undoes Minimize: the taskbar button shows again, the windows take their places,
  // the focus returns to the control that had it.
  void Restore();
  bool IsMinimized() const { return minimized_; }
  void BringToFront();
  void AddMinimizeListener(std::function<void()> listener);
  void AddRestoreListener(std::function<void()> listener);

  // A box owned by the application window. The stay-on-top form would cover it, so
  // while it is open the form is disabled and loses its topmost place.
  int MessageBoxOwned(const std::wstring& text, const std::wstring& caption, UINT style);

  // The default error handler: the message with ErrorBoxText's full stop rule, in a
  // box captioned with the title, error icon, OK, owned by the application window.
  void ShowException(const std::exception& error);

 private:
  static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);

  UniqueWindow hwnd_;
  std::wstring title_;
  TForm* mainForm_ = nullptr;
  bool terminated_ = false;
  bool minimized_ = false;
  HWND focusBeforeMinimize_ = nullptr;
  std::vector<std::function<void()>> minimizeListeners_;
  std::vector<std::function<void()>> restoreListeners_;
};

// The one application object of the program.
TApplication* Application();

}  // namespace vcl
