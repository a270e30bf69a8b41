#include "lib/vcl/Accessible.h"

#include <deque>
#include <exception>
#include <new>
#include <type_traits>

#include "lib/vcl/SystemLibrary.h"
#include "lib/vcl/WindowClass.h"

namespace vcl {

namespace {

// The functions of the COM and accessibility DLLs, looked up on the first question of a
// client: importing them would load the DLLs at every start.
struct AccessibilityApi {
  decltype(&::LresultFromObject) lresultFromObject =
      SYSTEM_FUNCTION(L"oleacc.dll", LresultFromObject);
  decltype(&::AccessibleObjectFromWindow) accessibleObjectFromWindow =
      SYSTEM_FUNCTION(L"oleacc.dll", AccessibleObjectFromWindow);
  decltype(&::SysAllocStringLen) sysAllocStringLen =
      SYSTEM_FUNCTION(L"oleaut32.dll", SysAllocStringLen);
  decltype(&::CoInitializeEx) coInitializeEx = SYSTEM_FUNCTION(L"ole32.dll", CoInitializeEx);
  decltype(&::CoUninitialize) coUninitialize = SYSTEM_FUNCTION(L"ole32.dll", CoUninitialize);
};

const AccessibilityApi& Api() {
  static const AccessibilityApi api;
  return api;
}

// Calls from other processes must come in through this thread's message loop, one at a
// time, as everything else does: the thread is a single-threaded apartment. Entered for
// good the first time (the process ends with it); where COM is in already, the extra
// count is given back at once. False when the thread is in the multithreaded apartment:
// calls would then run on COM's own threads, beside the user interface, and nothing here
// is made for that.
bool EnterApartment() {
  const AccessibilityApi& api = Api();
  if (!api.coInitializeEx || !api.coUninitialize) return true;
  const HRESULT entered = api.coInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (entered == RPC_E_CHANGED_MODE) return false;
  if (entered == S_FALSE) api.coUninitialize();
  return true;
}

// Errors of a client's call, reported once the call has returned: the error box is modal,
// and the client (with it the user's speech) would wait until someone closed a box they
// may not hear. A message-only window of the thread that reports them takes them to its
// message loop.
class DeferredReports : public BaseWindow<DeferredReports> {
 public:
  void Add(std::exception_ptr error) {
    if (!hwnd_) {
      CreateBoundWindow(L"TishannikDeferredReports", 0, nullptr, 0, L"", 0, 0, 0, 0, 0,
                        HWND_MESSAGE, nullptr);
    }
    if (!hwnd_ || !::PostMessageW(hwnd_.get(), kReport, 0, 0)) {
      // No way to wait: reported now rather than lost.
      Report(error);
      return;
    }
    pending_.push_back(std::move(error));
  }

 private:
  friend class BaseWindow<DeferredReports>;
  static constexpr UINT kReport = WM_APP;

  static void Report(const std::exception_ptr& error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      ReportException(e);
    } catch (...) {
    }
  }

  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != kReport) return ::DefWindowProcW(hwnd_.get(), msg, wp, lp);
    // One message for each: taken out first, since the box runs a message loop that
    // brings the next.
    if (!pending_.empty()) {
      const std::exception_ptr error = pending_.front();
      pending_.pop_front();
      Report(error);
    }
    return 0;
  }

  std::deque<std::exception_ptr> pending_;
};

void ReportAfterTheCall(std::exception_ptr error) {
  static DeferredReports reports;
  reports.Add(std::move(error));
}

HRESULT ToBstr(const std::wstring& text, BSTR* out) {
  *out = nullptr;
  if (text.empty()) return S_FALSE;
  if (!Api().sysAllocStringLen) return E_OUTOFMEMORY;
  *out = Api().sysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

void SetEmpty(VARIANT* v) {
  v->vt = VT_EMPTY;
  v->lVal = 0;
}

void SetLong(VARIANT* v, long value) {
  v->vt = VT_I4;
  v->lVal = value;
}

// A child ID as a VARIANT: the control itself (CHILDID_SELF) or a child.
HRESULT SetChild(VARIANT* v, int child) {
  SetLong(v, child);
  return S_OK;
}

}  // namespace

std::atomic<long>& LiveAccessibleObjects() {
  static std::atomic<long> count{0};
  return count;
}

void RaiseAccessibleEvent(HWND hwnd, DWORD event, int child) {
  if (hwnd) ::NotifyWinEvent(event, hwnd, OBJID_CLIENT, child);
}

class TAccessibleObject final : public IAccessible {
 public:
  TAccessibleObject(HWND hwnd, TAccessibleParts& parts) : hwnd_(hwnd), parts_(&parts) {
    ++LiveAccessibleObjects();
  }
  TAccessibleObject(const TAccessibleObject&) = delete;
  TAccessibleObject& operator=(const TAccessibleObject&) = delete;

  // The control and its window are going: nothing of them is touched from now on.
  void Disconnect() {
    parts_ = nullptr;
    hwnd_ = nullptr;
  }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        IsEqualIID(iid, IID_IAccessible)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // IDispatch: clients of MSAA call the methods directly; no type information.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return Run(parent, [&] {
      *parent = nullptr;
      if (!Api().accessibleObjectFromWindow) return S_FALSE;
      // The window's own object (frame and client) is the parent of its client area.
      return Api().accessibleObjectFromWindow(hwnd_, static_cast<DWORD>(OBJID_WINDOW),
                                              IID_IDispatch, reinterpret_cast<void**>(parent));
    });
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    return Run(count, [&] {
      *count = parts_->AccChildCount();
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT id, IDispatch** child) override {
    return OnChild(child, id, [&](int) {
      // The parts are simple elements, not objects of their own.
      *child = nullptr;
      return S_FALSE;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT id, BSTR* name) override {
    return OnChild(name, id, [&](int c) { return ToBstr(parts_->AccName(c), name); });
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT id, BSTR* value) override {
    return OnChild(value, id, [&](int c) { return ToBstr(parts_->AccValue(c), value); });
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT id, BSTR* text) override {
    return OnChild(text, id, [&](int) { return ToBstr(std::wstring(), text); });
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT id, VARIANT* role) override {
    return OnChild(role, id, [&](int c) {
      SetLong(role, parts_->AccRole(c));
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT id, VARIANT* state) override {
    return OnChild(state, id, [&](int c) {
      long bits = parts_->AccState(c);
      if (!::IsWindowVisible(hwnd_)) bits |= STATE_SYSTEM_INVISIBLE;
      if (!::IsWindowEnabled(hwnd_)) bits |= STATE_SYSTEM_UNAVAILABLE;
      SetLong(state, bits);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT id, BSTR* help) override {
    return OnChild(help, id, [&](int) { return ToBstr(std::wstring(), help); });
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT id, long* topic) override {
    return OnChild(file, id, [&](int) {
      if (topic) *topic = 0;
      return ToBstr(std::wstring(), file);
    });
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT id, BSTR* keys) override {
    return OnChild(keys, id, [&](int) { return ToBstr(std::wstring(), keys); });
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    return Run(focus, [&] {
      if (::GetFocus() != hwnd_) {
        SetEmpty(focus);
        return S_FALSE;
      }
      return SetChild(focus, parts_->AccSelectedChild());
    });
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    return Run(selection, [&] {
      const int child = parts_->AccSelectedChild();
      if (child == 0) {
        SetEmpty(selection);
        return S_FALSE;
      }
      return SetChild(selection, child);
    });
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT id, BSTR* action) override {
    return OnChild(action, id, [&](int c) { return ToBstr(parts_->AccDefaultAction(c), action); });
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT id) override {
    return OnChild(&flags, id, [&](int c) {
      if (!Usable()) return E_ACCESSDENIED;
      return parts_->AccSelect(flags, c) ? S_OK : E_INVALIDARG;
    });
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT id) override {
    if (!left || !top || !width || !height) return Disconnected() ? CO_E_OBJNOTCONNECTED : E_POINTER;
    return OnChild(left, id, [&](int c) {
      RECT r = parts_->AccRect(c);
      ::MapWindowPoints(hwnd_, nullptr, reinterpret_cast<POINT*>(&r), 2);
      *left = r.left;
      *top = r.top;
      *width = r.right - r.left;
      *height = r.bottom - r.top;
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    return Run(end, [&] {
      SetEmpty(end);
      int from = 0;
      if (!ChildOf(start, from)) return E_INVALIDARG;
      const int count = parts_->AccChildCount();
      int to = 0;
      if (direction == NAVDIR_FIRSTCHILD || direction == NAVDIR_LASTCHILD) {
        if (from != CHILDID_SELF) return E_INVALIDARG;
        if (count > 0) to = direction == NAVDIR_FIRSTCHILD ? 1 : count;
      } else if (direction < NAVDIR_UP || direction > NAVDIR_PREVIOUS) {
        return E_INVALIDARG;
      } else if (from != CHILDID_SELF) {
        to = parts_->AccNavigate(direction, from);
        if (to < 0 || to > count) to = 0;
      }
      // The control's own siblings are the window object's to tell.
      if (to == 0) return S_FALSE;
      return SetChild(end, to);
    });
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* hit) override {
    return Run(hit, [&] {
      SetEmpty(hit);
      POINT p{x, y};
      ::ScreenToClient(hwnd_, &p);
      RECT client{};
      ::GetClientRect(hwnd_, &client);
      if (!::PtInRect(&client, p)) return S_FALSE;
      int child = parts_->AccChildAt(p);
      if (child < 0 || child > parts_->AccChildCount()) child = 0;
      return SetChild(hit, child);
    });
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT id) override {
    long unused = 0;
    return OnChild(&unused, id, [&](int c) {
      if (!Usable()) return E_ACCESSDENIED;
      return parts_->AccDoDefaultAction(c) ? S_OK : DISP_E_MEMBERNOTFOUND;
    });
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override {
    return Disconnected() ? CO_E_OBJNOTCONNECTED : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override {
    return Disconnected() ? CO_E_OBJNOTCONNECTED : E_NOTIMPL;
  }

 private:
  ~TAccessibleObject() { --LiveAccessibleObjects(); }

  bool Disconnected() const { return parts_ == nullptr || hwnd_ == nullptr; }
  // A click could reach the control now: shown, and neither it nor a window it sits in
  // disabled (a modal box disables the form and leaves its controls as they were).
  bool Usable() const {
    if (!::IsWindowVisible(hwnd_)) return false;
    for (HWND w = hwnd_; w && w != ::GetDesktopWindow(); w = ::GetAncestor(w, GA_PARENT)) {
      if (!::IsWindowEnabled(w)) return false;
    }
    return true;
  }

  bool ChildOf(const VARIANT& id, int& child) const {
    if (id.vt != VT_I4 || id.lVal < 0 || id.lVal > parts_->AccChildCount()) return false;
    child = static_cast<int>(id.lVal);
    return true;
  }

  // The body of a method, while connected, with its out pointer checked. No exception
  // leaves into the caller (COM has no way to carry it): it is reported as a failure.
  // The bodies are called through one guarded place, not each with a handler of its own.
  template <typename F>
  HRESULT Run(const void* out, F&& body) {
    using Body = std::remove_reference_t<F>;
    return Guard(out, [](void* b) { return (*static_cast<Body*>(b))(); }, &body);
  }
  template <typename F>
  HRESULT OnChild(const void* out, const VARIANT& id, F&& body) {
    return Run(out, [&] {
      int child = 0;
      if (!ChildOf(id, child)) return E_INVALIDARG;
      return body(child);
    });
  }
  HRESULT Guard(const void* out, HRESULT (*call)(void*), void* body) {
    if (Disconnected()) return CO_E_OBJNOTCONNECTED;
    if (!out) return E_POINTER;
    // A default action may end the control; this object stays until the call is done.
    AddRef();
    HRESULT result = E_FAIL;
    try {
      result = call(body);
    } catch (const std::bad_alloc&) {
      result = E_OUTOFMEMORY;
    } catch (const std::exception&) {
      ReportAfterTheCall(std::current_exception());
    } catch (...) {
    }
    Release();
    return result;
  }

  std::atomic<ULONG> refs_{1};
  HWND hwnd_;
  TAccessibleParts* parts_;
};

bool TAccessibleServer::HandleMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  if (msg == WM_DESTROY) {
    Disconnect();
    return false;
  }
  // On 64-bit Windows the object ID may come without its sign extended.
  if (msg != WM_GETOBJECT || static_cast<DWORD>(lp) != static_cast<DWORD>(OBJID_CLIENT)) {
    return false;
  }
  // Without an apartment of our own, or without the DLL: the window's generic object.
  if (!EnterApartment() || !Api().lresultFromObject) return false;
  if (!object_) object_ = new (std::nothrow) TAccessibleObject(hwnd, parts_);
  if (!object_) return false;
  result = Api().lresultFromObject(IID_IAccessible, wp, static_cast<IAccessible*>(object_));
  // A failure is a negative HRESULT; then the window's generic object is better than none.
  return result >= 0;
}

void TAccessibleServer::Disconnect() {
  if (!object_) return;
  object_->Disconnect();
  object_->Release();
  object_ = nullptr;
}

}  // namespace vcl
