// Reads the program's controls as a screen reader does, from another process: each
// control's object through AccessibleObjectFromWindow (OBJID_CLIENT), and the events the
// program raises through an out-of-context WinEvent hook.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <oleacc.h>

#include <string>
#include <vector>

// COM for the calling thread while it lives (a single-threaded apartment, as a screen
// reader's thread is).
class ComApartment {
 public:
  ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComApartment() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  HRESULT result_;
};

// The VARIANT that names a child of an object to IAccessible (0: the object itself).
VARIANT ChildId(long id);

// What one element (the control, child 0, or a child) says of itself.
struct AccessibleItem {
  long role = 0;
  std::wstring name;
  std::wstring value;
  std::wstring defaultAction;
  long state = 0;
  RECT location{};  // screen coordinates
  HRESULT result = S_OK;  // the first failure among the calls above
};

class AccessibleReader {
 public:
  // The object of a window's client area; Status() says whether there is one.
  explicit AccessibleReader(HWND hwnd);
  ~AccessibleReader();
  AccessibleReader(const AccessibleReader&) = delete;
  AccessibleReader& operator=(const AccessibleReader&) = delete;

  HRESULT Status() const { return status_; }
  IAccessible* Object() const { return object_; }
  long ChildCount() const;  // -1 on failure
  AccessibleItem Item(long child) const;
  HRESULT DoDefaultAction(long child) const;
  HRESULT Select(long flags, long child) const;
  // The child at a point of the screen: 0 for the control itself, -1 for nothing there.
  long HitTest(POINT screen) const;
  // The child reached from `from` (0: the control itself); 0 for none, -1 on failure.
  long Navigate(long direction, long from) const;
  // The selected child: 0 for none, -1 on failure.
  long Selection() const;

 private:
  IAccessible* object_ = nullptr;
  HRESULT status_ = E_FAIL;
};

// Records the events one process raises (WINEVENT_OUTOFCONTEXT with a process filter),
// delivered to this thread while it pumps its messages. One recorder at a time.
class WinEventRecorder {
 public:
  struct Event {
    DWORD event;
    HWND hwnd;
    LONG objectId;
    LONG child;
  };
  WinEventRecorder(DWORD processId, DWORD minEvent, DWORD maxEvent);
  ~WinEventRecorder();
  WinEventRecorder(const WinEventRecorder&) = delete;
  WinEventRecorder& operator=(const WinEventRecorder&) = delete;

  bool Hooked() const { return hook_ != nullptr; }
  // Pumps this thread's messages for `ms`, then hands over what came for the client area
  // of `hwnd` since the last call, in order (the rest is dropped).
  std::vector<Event> Take(HWND hwnd, DWORD ms);

 private:
  static void CALLBACK Callback(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG objectId, LONG child,
                                DWORD, DWORD);
  HWINEVENTHOOK hook_ = nullptr;
  std::vector<Event> events_;
};
