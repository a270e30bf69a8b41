// The application object: title, the hidden window that carries the taskbar button and
// owns the main form and the message boxes, the main form (created here from its
// description), the message loop, the terminate request, minimise/restore, and the
// default error box. It is the top of this library: it knows the forms and the reader,
// and the pieces below reach it only as TApplicationHost.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "lib/vcl/Classes.h"
#include "lib/vcl/Forms.h"
#include "lib/vcl/Handles.h"
#include "lib/vcl/WindowClass.h"

namespace vcl {

class TApplication : public TApplicationHost, public BaseWindow<TApplication> {
 public:
  TApplication();
  ~TApplication() override;

  // One copy of the program per user session. Claims kSessionClaim in the session's own
  // namespace (Local\) for the process's life. Where a running copy holds
  // it already, asks that copy's application window (of this class and title) to come
  // forward, handing it the foreground, and returns true: this start then ends, with no
  // window of its own. False for the first copy, and where the other cannot be reached
  // (hung, or a window of another program with that class and title, which does not
  // give the answer): then this one starts as usual. Called before Initialize.
  bool HandedOverToRunningCopy(const wchar_t* title);
  // The name HandedOverToRunningCopy claims, and the message the running copy is asked
  // with (wParam 0: whether it is one; 1: to come forward) and its answer to both.
  static constexpr wchar_t kSessionClaim[] = L"Local\\Tishannik.OneCopy";
  static UINT BringForwardMessage();
  static constexpr LRESULT kBroughtForward = 0x54697368;

  // Creates the application window (titled with Title, carrying the taskbar button).
  void Initialize();
  const std::wstring& Title() const { return title_; }
  void SetTitle(const std::wstring& title);
  HWND Handle() const override { return hwnd_.get(); }

  // Creates a form of class T owned by the application, reads its description
  // (resource `resourceName`, type RCDATA) with every component, field and event, runs
  // its OnCreate, then makes its window and controls. The first form created becomes the
  // main form. Raises EFormError for a description that cannot be read.
  template <typename T>
  T* CreateForm(const wchar_t* resourceName) {
    T* form = Create<T>(this);
    LoadForm(*form, resourceName);
    return form;
  }
  TForm* MainForm() const { return mainForm_; }
  HWND MainWindow() const override { return mainForm_ ? mainForm_->Handle() : nullptr; }

  // Shows the main form (or starts minimised when the process was started with a
  // minimised show command) and runs the message loop until Terminate.
  void Run();
  // Handles the messages waiting now, then returns (tests).
  void ProcessMessages();
  // Posts the quit message and returns at once; Terminated() is true from then on.
  void Terminate() override;
  // Destroys the forms and their components (end of the program).
  void DestroyComponents();
  bool Terminated() const { return terminated_; }
  // Tests run several forms in one process.
  void ResetTerminated() { terminated_ = false; }

  // Minimising the main form minimises the application: its windows hide with the
  // taskbar button iconic; the listeners (the tray icon) are told afterwards.
  void Minimize() override;
  // Undoes Minimize: the taskbar button shows again, the windows take their places,
  // the focus returns to the control that had it.
  void Restore() override;
  // As Restore, but nothing is activated and the focus stays where it is: for a window
  // that must be seen over a program the user is busy in.
  void RestoreInactive() override;
  bool IsMinimized() const override { return minimized_; }
  void BringToFront() override;
  void AddShowStateListener(std::function<void()> listener) override;
  // What another start asks for: the main form back from the tray or the taskbar, or
  // from behind other windows, shown in front; then the listeners are told.
  void BringForward();

  // A box owned by the application window. The stay-on-top form would cover it, so
  // while it is open the form is disabled and loses its topmost place.
  int MessageBoxOwned(const std::wstring& text, const std::wstring& caption, UINT style);

  // The default error handler: the message with ErrorBoxText's full stop rule, in a
  // box captioned with the title, error icon, OK, owned by the application window.
  void ShowException(const std::exception& error);

 protected:
  void ComponentRemoved(TComponent* component) override;

 private:
  friend class BaseWindow<TApplication>;
  void LoadForm(TForm& form, const wchar_t* resourceName);
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);

  std::wstring title_;
  TForm* mainForm_ = nullptr;
  bool terminated_ = false;
  bool minimized_ = false;
  HWND focusBeforeMinimize_ = nullptr;
  std::vector<std::function<void()>> showStateListeners_;
  UniqueKernelHandle sessionClaim_;
};

// The one application object of the program.
TApplication* Application();

}  // namespace vcl
