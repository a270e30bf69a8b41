// The month grid: one month of 7 columns by 7 rows, the weekday names on top and the
// days below, the 1st under its weekday. It has no navigation of its own: the program
// steps the month by writing Year, Month and Day. A screen reader reads it as a list of
// the shown month's days, the chosen one selected.
#pragma once

#include <array>
#include <string>

#include "lib/rtl/DateTime.h"
#include "lib/vcl/Accessible.h"
#include "lib/vcl/Controls.h"

namespace vcl {

class TCalendar : public TControl, private TAccessibleParts {
 public:
  static constexpr int kColumns = 7;
  static constexpr int kRows = 7;  // the weekday names, then up to six weeks

  // Starts on today's date (from the clock), without firing OnChange.
  explicit TCalendar(TComponent* owner);

  // Decoded from the current date at each read.
  int Year() const;
  int Month() const;
  int Day() const;
  // A value below 1 is ignored, and so are a month above 12 and a day beyond the shown
  // month; an unchanged value does nothing. Otherwise the date is encoded anew with
  // only this element replaced: a combination that is no date raises rtl::EConvertError
  // and keeps the date. On success the grid shows the new date and OnChange has fired
  // before the call returns.
  void SetYear(int value) { SetDateElement(TDateElement::Year, value); }
  void SetMonth(int value) { SetDateElement(TDateElement::Month, value); }
  void SetDay(int value) { SetDateElement(TDateElement::Day, value); }
  // The whole day shown selected.
  rtl::TDateTime CalendarDate() const { return date_; }

  // The weekday of the first column, Sunday = 0 ... Saturday = 6.
  int StartOfWeek() const { return startOfWeek_; }
  void SetStartOfWeek(int day);

  // Layout of the shown month. Columns 0-6; row 0 holds the weekday names, rows 1-6
  // the days. CellOfDay is false for a day outside the month; DayAtCell is 0 for the
  // weekday row, an empty cell or a cell outside the grid.
  bool CellOfDay(int day, int& column, int& row) const;
  int DayAtCell(int column, int row) const;
  // What the cell shows: a weekday name, a day number, or nothing. The weekday names are
  // the short ones of the regional settings, or their shortest ones where a short one is
  // wider than its column in the calendar's font.
  std::wstring CellText(int column, int row);
  // The cell's rectangle in the window's client area (device pixels).
  RECT CellRect(int column, int row) const;

  bool SetProperty(const std::wstring& name, const TPropValue& value) override;
  bool SetEvent(const std::wstring& name, TNotifyEvent handler) override;

  TNotifyEvent OnChange;

 protected:
  HWND CreateHandle(HWND parentWindow, const RECT& bounds) override;
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  enum class TDateElement { Year, Month, Day };
  void SetDateElement(TDateElement element, int value);
  // Grid index (row - 1) * 7 + column of the 1st of the shown month.
  int FirstDayIndex() const;
  void SelectCell(int column, int row);
  // What a click on the day's cell does: the day, then the focus.
  void ChooseDay(int day);
  bool ShortDayNamesFit();
  // Sunday first, the short ones or the shortest (see CellText).
  const std::array<std::wstring, 7>& DayNames();
  void MoveSelection(int columnStep, int rowStep);
  void UpdateAccessibleName();
  void Invalidate();
  void Draw(HDC dc);
  void DrawThemedBorder();

  // The screen reader's view: child n is day n of the shown month.
  int AccChildCount() const override;
  long AccRole(int child) const override;
  std::wstring AccName(int child) const override;
  std::wstring AccValue(int child) const override;
  long AccState(int child) const override;
  RECT AccRect(int child) const override;
  std::wstring AccDefaultAction(int child) const override;
  bool AccDoDefaultAction(int child) override;
  int AccNavigate(long direction, int from) const override;
  int AccChildAt(POINT client) const override;
  bool AccSelect(long flags, int child) override;
  int AccSelectedChild() const override { return Day(); }

  rtl::TDateTime date_ = 0;
  int startOfWeek_ = 0;
  // Last: it goes first, before anything it reads.
  TAccessibleServer accessible_{*this};
};

}  // namespace vcl
