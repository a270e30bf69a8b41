// Keyboard and mouse input as Windows delivers it, posted to a window's queue (of this
// process or of the program under test): the receiver's message loop handles it as it
// would a person's, in turn with what is queued already.
#pragma once

#include <windows.h>

// A key message's lParam: one stroke and the key's scan code; a key going up, or down
// again while held (the keyboard's repeat), was down before; going up, it is released.
inline LPARAM KeyData(UINT message, WPARAM vk, bool repeat = false) {
  const UINT scan = MapVirtualKeyW(static_cast<UINT>(vk), MAPVK_VK_TO_VSC);
  LPARAM lp = 1 | (scan << 16);
  if (message == WM_KEYUP) lp |= (1u << 30) | (1u << 31);
  if (repeat) lp |= 1u << 30;
  return lp;
}

// One WM_KEYDOWN or WM_KEYUP.
inline void PostKey(HWND target, UINT message, WPARAM vk, bool repeat = false) {
  PostMessageW(target, message, vk, KeyData(message, vk, repeat));
}

// A key pressed and let go.
inline void PostKeyStroke(HWND target, WPARAM vk) {
  PostKey(target, WM_KEYDOWN, vk);
  PostKey(target, WM_KEYUP, vk);
}

// The left mouse button pressed, and let go, at a point of the window's client area.
inline void PressMouse(HWND target, POINT p) {
  PostMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
}
inline void ReleaseMouse(HWND target, POINT p) {
  PostMessageW(target, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
}
