// What a control we draw ourselves tells a screen reader: one IAccessible (MSAA) object
// per window, served for WM_GETOBJECT, over a small plain interface that the control
// implements from what it already knows. All the COM is here. The accessibility DLLs are
// loaded from the system folder the first time a client asks, so a start without a
// screen reader loads nothing more.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <oleacc.h>

#include <atomic>
#include <string>

#include "lib/vcl/Handles.h"

namespace vcl {

// The control as a screen reader sees it: itself (child 0) and its parts, children
// 1 ... AccChildCount(). Each method is asked only for a child in that range.
class TAccessibleParts {
 public:
  virtual int AccChildCount() const = 0;
  virtual long AccRole(int child) const = 0;  // ROLE_SYSTEM_*
  virtual std::wstring AccName(int child) const = 0;
  // Empty: the child has no value.
  virtual std::wstring AccValue(int /*child*/) const { return std::wstring(); }
  // STATE_SYSTEM_*; unavailable and invisible are added from the window.
  virtual long AccState(int child) const = 0;
  // In the window's client area, device pixels.
  virtual RECT AccRect(int child) const = 0;
  // Empty: the child has no default action.
  virtual std::wstring AccDefaultAction(int /*child*/) const { return std::wstring(); }
  // Does it; false when the child has none. Only asked while a click could reach the control.
  virtual bool AccDoDefaultAction(int /*child*/) { return false; }
  // The child reached from `from` (a child, not 0) in a NAVDIR_ direction; 0 for none.
  virtual int AccNavigate(long /*direction*/, int /*from*/) const { return 0; }
  // The child under a point of the client area; 0 for the control itself.
  virtual int AccChildAt(POINT client) const = 0;
  // SELFLAG_ flags for a child; false when the control does not select that way.
  virtual bool AccSelect(long /*flags*/, int /*child*/) { return false; }
  // The selected child, which has the focus while the window has it; 0 for none.
  virtual int AccSelectedChild() const { return 0; }

 protected:
  ~TAccessibleParts() = default;
};

class TAccessibleObject;

// Serves the object of one window. The object lives as long as a client holds it; the
// window's end (WM_DESTROY) or the server's disconnects it, and from then on every method
// answers CO_E_OBJNOTCONNECTED without touching the control.
class TAccessibleServer {
 public:
  explicit TAccessibleServer(TAccessibleParts& parts) : parts_(parts) {}
  ~TAccessibleServer() { Disconnect(); }
  TAccessibleServer(const TAccessibleServer&) = delete;
  TAccessibleServer& operator=(const TAccessibleServer&) = delete;

  // For the window procedure: answers WM_GETOBJECT for OBJID_CLIENT and disconnects at
  // WM_DESTROY. True when `result` is the answer; otherwise the message goes on.
  bool HandleMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
  void Disconnect();

 private:
  TAccessibleParts& parts_;
  TAccessibleObject* object_ = nullptr;  // one reference held while connected
};

// Tells listening clients that something of the window's object changed (EVENT_OBJECT_*);
// `child` 0 for the control itself.
void RaiseAccessibleEvent(HWND hwnd, DWORD event, int child = 0);

// Objects alive in this process, for leak checks in tests.
std::atomic<long>& LiveAccessibleObjects();

}  // namespace vcl
