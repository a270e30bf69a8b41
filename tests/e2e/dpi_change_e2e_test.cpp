// The real program told that its window went over to another display density, read back
// from outside by control ID: every control at its design place and size scaled with the
// new density, the labels' text at the new size, the client area exact and the window at
// the suggested corner; and back at 96 DPI, everything where it began.
//
// Wine has one density for every monitor and never sends WM_DPICHANGED itself, so the
// test sends what Windows sends: WM_GETDPISCALEDSIZE, then WM_DPICHANGED with the new
// density in wParam and, in lParam, the address of the suggested window rectangle. Both
// pointers must be valid in the program, so the rectangle is written into memory
// reserved in the program's process, and the messages are sent, not posted. Wine's own
// drawing (the title bar, the frame) stays at its one density.
//
// TISH_HOLD_MS (pictures by hand): after each change the test waits this long, saying
// "at <dpi> DPI" first, so that a screenshot can be taken.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "tools/driver/ControlIds.h"
#include "tests/support/Geometry.h"
#include "tests/support/TestedProgram.h"

namespace {

constexpr UINT kGetDpiScaledSize = 0x02E4;  // WM_GETDPISCALEDSIZE, Windows 10 1703

// A few bytes in the program's process, written and read from here, freed at the end.
class RemoteBuffer {
 public:
  RemoteBuffer(HANDLE process, SIZE_T size)
      : process_(process),
        address_(VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {}
  ~RemoteBuffer() {
    if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
  }
  RemoteBuffer(const RemoteBuffer&) = delete;
  RemoteBuffer& operator=(const RemoteBuffer&) = delete;

  LPARAM Address() const { return reinterpret_cast<LPARAM>(address_); }
  template <typename T>
  bool Write(const T& value) {
    SIZE_T done = 0;
    return address_ && WriteProcessMemory(process_, address_, &value, sizeof(T), &done) &&
           done == sizeof(T);
  }
  template <typename T>
  bool Read(T& value) const {
    SIZE_T done = 0;
    return address_ && ReadProcessMemory(process_, address_, &value, sizeof(T), &done) &&
           done == sizeof(T);
  }

 private:
  HANDLE process_;
  void* address_;
};

// Controls that keep their design size (no labels: those follow their text), at 96 DPI.
struct Box {
  int id;
  int left, top, width, height;  // in the parent's client area
};
const Box kBoxes[] = {
    {ids::Calendar1, 24, 40, 320, 121},
    {ids::SpinButton1, 360, 40, 25, 121},
    {ids::SpinButton3, 72, 216, 25, 57},
    {ids::SpinButton2, 160, 216, 25, 57},
    {ids::GroupBox1, 208, 184, 169, 81},
    {ids::rb1, 16, 24, 113, 17},
    {ids::rb2, 16, 40, 121, 17},
    {ids::rb3, 16, 56, 113, 17},
    {ids::btn_doit, 200, 272, 185, 41},
};

// Labels of the set-up view: their design place and height at 96 DPI (Font.Height -21 and
// -48 Times New Roman); their width follows the text.
const Box kLabels[] = {
    {ids::lbl_selDate, 8, 8, 0, 23},
    {ids::lbl_selTime, 8, 184, 0, 23},
    {ids::lbl_hour, 24, 216, 0, 55},
    {ids::lbl_minut, 112, 216, 0, 55},
};

class DensityFromOutside : public testing::Test {
 protected:
  // What Windows sends when the window reaches a monitor of `dpi`: the size asked first,
  // then the change with the rectangle suggested at the window's top-left corner.
  void Change(int dpi) {
    HWND main = program_.MainWindow();
    RECT outer{};
    GetWindowRect(main, &outer);
    SIZE size{outer.right - outer.left, outer.bottom - outer.top};
    ASSERT_TRUE(buffer_.Write(size));
    DWORD_PTR answer = 0;
    ASSERT_NE(SendMessageTimeoutW(main, kGetDpiScaledSize, dpi, buffer_.Address(), SMTO_NORMAL,
                                  10000, &answer),
              0);
    EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE));
    ASSERT_TRUE(buffer_.Read(size));
    const RECT suggested{outer.left, outer.top, outer.left + size.cx, outer.top + size.cy};
    suggestedCorner_ = POINT{suggested.left, suggested.top};
    ASSERT_TRUE(buffer_.Write(suggested));
    ASSERT_NE(SendMessageTimeoutW(main, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), buffer_.Address(),
                                  SMTO_NORMAL, 10000, &answer),
              0);
    if (const char* hold = std::getenv("TISH_HOLD_MS")) {
      std::printf("at %d DPI\n", dpi);
      std::fflush(stdout);
      Sleep(static_cast<DWORD>(std::atoi(hold)));
    }
  }

  // Every control found by its ID where the density puts it.
  void ExpectLaidOutAt(int dpi) {
    HWND main = program_.MainWindow();
    RECT client{};
    GetClientRect(main, &client);
    EXPECT_EQ(client.right, At(403, dpi));
    EXPECT_EQ(client.bottom, At(325, dpi));
    for (const Box& b : kBoxes) {
      SCOPED_TRACE(ids::NameOf(b.id));
      HWND hwnd = program_.Control(b.id);
      ASSERT_NE(hwnd, nullptr);
      const RECT expected{At(b.left, dpi), At(b.top, dpi), At(b.left + b.width, dpi),
                          At(b.top + b.height, dpi)};
      const RECT r = InParent(hwnd);
      EXPECT_TRUE(EqualRect(&r, &expected)) << Text(r) << " expected " << Text(expected);
    }
    for (const Box& b : kLabels) {
      SCOPED_TRACE(ids::NameOf(b.id));
      const RECT r = InParent(program_.Control(b.id));
      EXPECT_EQ(r.left, At(b.left, dpi));
      EXPECT_EQ(r.top, At(b.top, dpi));
      // The text's height at the new font size: a font left at another density is off by
      // a quarter or more.
      EXPECT_NEAR(r.bottom - r.top, At(b.height, dpi), At(3, dpi));
    }
    // Where Windows suggested, even where the window then reaches past the work area.
    RECT outer{};
    GetWindowRect(main, &outer);
    if (suggestedCorner_) {
      EXPECT_EQ(outer.left, suggestedCorner_->x) << Text(outer);
      EXPECT_EQ(outer.top, suggestedCorner_->y) << Text(outer);
    }
  }

  std::map<int, RECT> AllRects() const {
    std::map<int, RECT> rects;
    for (int id = ids::lbl_selDate; id <= ids::Label1; ++id) {
      if (HWND hwnd = program_.Control(id)) rects[id] = InParent(hwnd);
    }
    return rects;
  }

  std::optional<POINT> suggestedCorner_;  // of the last change
  TestedProgram program_;
  RemoteBuffer buffer_{program_.Process(), sizeof(RECT)};
};

TEST_F(DensityFromOutside, TheFormIsLaidOutAgainAtEachDensityAndBackAsItWas) {
  HWND main = program_.MainWindow();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(ProgramDriver::WaitFor([&] { return IsWindowVisible(main) != FALSE; }, 10000));
  const std::map<int, RECT> start = AllRects();
  RECT startClient{};
  GetClientRect(main, &startClient);
  ExpectLaidOutAt(96);

  for (int dpi : {120, 144, 192, 96}) {
    SCOPED_TRACE(std::to_string(dpi) + " DPI");
    Change(dpi);
    ExpectLaidOutAt(dpi);
  }
  // Back at 96 DPI: every control where it was, the labels as wide as they were.
  const std::map<int, RECT> end = AllRects();
  ASSERT_EQ(end.size(), start.size());
  for (const auto& [id, rect] : start) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(EqualRect(&rect, &end.at(id))) << Text(end.at(id)) << " was " << Text(rect);
  }
  RECT client{};
  GetClientRect(main, &client);
  EXPECT_TRUE(EqualRect(&client, &startClient));
  // And it still works: the minute steps.
  EXPECT_TRUE(program_.Step(ids::SpinButton2, ids::lbl_minut, true));
}

}  // namespace
