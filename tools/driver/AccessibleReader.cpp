#include "tools/driver/AccessibleReader.h"

#include "tools/driver/ProgramDriver.h"

VARIANT ChildId(long id) {
  VARIANT v;
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

namespace {


// A text of the object as a string, the BSTR freed; the first failure kept in `result`.
template <typename Get>
std::wstring Text(Get get, HRESULT& result) {
  BSTR text = nullptr;
  const HRESULT hr = get(&text);
  // S_FALSE passes as success, so an element that has no such text gives an empty string and
  // leaves the result alone.
  if (FAILED(hr) && SUCCEEDED(result)) result = hr;
  std::wstring out = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
  SysFreeString(text);
  return out;
}

WinEventRecorder* g_recorder = nullptr;

}  // namespace

AccessibleReader::AccessibleReader(HWND hwnd) {
  status_ = AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                       reinterpret_cast<void**>(&object_));
  // A success code without an object is turned into a failure, so a successful Status() implies a
  // usable object_.
  if (SUCCEEDED(status_) && !object_) status_ = E_POINTER;
}

AccessibleReader::~AccessibleReader() {
  if (object_) object_->Release();
}

long AccessibleReader::ChildCount() const {
  long count = -1;
  if (!object_ || FAILED(object_->get_accChildCount(&count))) return -1;
  return count;
}

AccessibleItem AccessibleReader::Item(long child) const {
  AccessibleItem item;
  if (!object_) {
    item.result = status_;
    return item;
  }
  const VARIANT id = ChildId(child);
  // The calls below run even after one has failed; r keeps the earliest failure, and later fields
  // are still filled in where they can be.
  HRESULT& r = item.result;
  item.name = Text([&](BSTR* t) { return object_->get_accName(id, t); }, r);
  item.value = Text([&](BSTR* t) { return object_->get_accValue(id, t); }, r);
  item.defaultAction = Text([&](BSTR* t) { return object_->get_accDefaultAction(id, t); }, r);
  VARIANT v;
  VariantInit(&v);
  HRESULT hr = object_->get_accRole(id, &v);
  // A role may also come as a string; only a number is taken, and anything else leaves role at 0
  // and counts as a failure.
  if (SUCCEEDED(hr) && v.vt == VT_I4) item.role = v.lVal;
  else if (SUCCEEDED(r)) r = FAILED(hr) ? hr : E_UNEXPECTED;
  VariantClear(&v);
  hr = object_->get_accState(id, &v);
  if (SUCCEEDED(hr) && v.vt == VT_I4) item.state = v.lVal;
  else if (SUCCEEDED(r)) r = FAILED(hr) ? hr : E_UNEXPECTED;
  VariantClear(&v);
  long x = 0, y = 0, w = 0, h = 0;
  hr = object_->accLocation(&x, &y, &w, &h, id);
  if (SUCCEEDED(hr)) item.location = RECT{x, y, x + w, y + h};
  else if (SUCCEEDED(r)) r = hr;
  return item;
}

HRESULT AccessibleReader::DoDefaultAction(long child) const {
  return object_ ? object_->accDoDefaultAction(ChildId(child)) : status_;
}

HRESULT AccessibleReader::Select(long flags, long child) const {
  return object_ ? object_->accSelect(flags, ChildId(child)) : status_;
}

long AccessibleReader::HitTest(POINT screen) const {
  VARIANT v;
  VariantInit(&v);
  // S_FALSE, no element at the point, is a success code too, hence the comparison with S_OK
  // instead of FAILED.
  if (!object_ || object_->accHitTest(screen.x, screen.y, &v) != S_OK) return -1;
  const long child = v.vt == VT_I4 ? v.lVal : -1;
  VariantClear(&v);
  return child;
}

long AccessibleReader::Navigate(long direction, long from) const {
  VARIANT v;
  VariantInit(&v);
  if (!object_) return -1;
  const HRESULT hr = object_->accNavigate(direction, ChildId(from), &v);
  if (FAILED(hr)) return -1;
  const long child = hr == S_OK && v.vt == VT_I4 ? v.lVal : 0;
  VariantClear(&v);
  return child;
}

long AccessibleReader::Selection() const {
  VARIANT v;
  VariantInit(&v);
  if (!object_) return -1;
  const HRESULT hr = object_->get_accSelection(&v);
  if (FAILED(hr)) return -1;
  const long child = hr == S_OK && v.vt == VT_I4 ? v.lVal : v.vt == VT_EMPTY ? 0 : -1;
  VariantClear(&v);
  return child;
}

WinEventRecorder::WinEventRecorder(DWORD processId, DWORD minEvent, DWORD maxEvent) {
  // A second recorder made while one is hooked gets no hook: Hooked() is false and its Take
  // returns nothing.
  if (g_recorder) return;
  // A process filter alone: with WINEVENT_SKIPOWNPROCESS too, Wine delivers nothing.
  hook_ = SetWinEventHook(minEvent, maxEvent, nullptr, &WinEventRecorder::Callback, processId, 0,
                          WINEVENT_OUTOFCONTEXT);
  if (hook_) g_recorder = this;
}

WinEventRecorder::~WinEventRecorder() {
  // UnhookWinEvent has to run on the thread that set the hook, so a recorder must be destroyed
  // where it was made.
  if (hook_) UnhookWinEvent(hook_);
  if (g_recorder == this) g_recorder = nullptr;
}

void CALLBACK WinEventRecorder::Callback(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG objectId,
                                         LONG child, DWORD, DWORD) {
  // Only recorded: a COM call in here would let the next callback in.
  if (g_recorder) g_recorder->events_.push_back(Event{event, hwnd, objectId, child});
}

std::vector<WinEventRecorder::Event> WinEventRecorder::Take(HWND hwnd, DWORD ms) {
  PumpMessages(ms);
  std::vector<Event> taken;
  for (const Event& e : events_) {
    if (e.hwnd == hwnd && e.objectId == OBJID_CLIENT) taken.push_back(e);
  }
  events_.clear();
  return taken;
}
