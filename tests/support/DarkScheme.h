// A dark high-contrast colour scheme, as Windows' High Contrast Black sets the system
// colours: white text on black faces and windows, black text on a cyan highlight, green
// grey text. The end-to-end check sets it with SetSysColors; the form tests give it to
// the colour seam.
#pragma once

#include <windows.h>

struct SchemeColour {
  int index;
  COLORREF colour;
};

inline constexpr SchemeColour kDarkScheme[] = {
    {COLOR_BTNFACE, RGB(0, 0, 0)},          {COLOR_BTNTEXT, RGB(255, 255, 255)},
    {COLOR_WINDOW, RGB(0, 0, 0)},           {COLOR_WINDOWTEXT, RGB(255, 255, 255)},
    {COLOR_HIGHLIGHT, RGB(26, 235, 255)},   {COLOR_HIGHLIGHTTEXT, RGB(0, 0, 0)},
    {COLOR_GRAYTEXT, RGB(63, 242, 63)},     {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)},
    {COLOR_BTNSHADOW, RGB(128, 128, 128)},  {COLOR_3DDKSHADOW, RGB(0, 0, 0)},
    {COLOR_3DLIGHT, RGB(192, 192, 192)},    {COLOR_WINDOWFRAME, RGB(255, 255, 255)},
    {COLOR_INFOBK, RGB(0, 0, 0)},           {COLOR_INFOTEXT, RGB(255, 255, 255)},
    {COLOR_MENU, RGB(0, 0, 0)},             {COLOR_MENUTEXT, RGB(255, 255, 255)},
    {COLOR_BACKGROUND, RGB(0, 0, 0)},       {COLOR_APPWORKSPACE, RGB(0, 0, 0)},
    {COLOR_ACTIVECAPTION, RGB(128, 0, 128)}, {COLOR_CAPTIONTEXT, RGB(255, 255, 255)},
    {COLOR_HOTLIGHT, RGB(255, 255, 0)},
};

// The scheme's colour of a system colour index; the system's for one it does not set.
inline COLORREF DarkSchemeColour(int index) {
  for (const SchemeColour& c : kDarkScheme) {
    if (c.index == index) return c.colour;
  }
  return GetSysColor(index);
}
