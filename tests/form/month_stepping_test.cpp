// The date label after the user changes the regional settings while the program runs:
// Windows announces the change to every top-level window, and the next write of
// lbl_Date uses the new date separator.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/support/FormFixture.h"

namespace {

std::wstring UserLocaleText(LCTYPE type) {
  wchar_t text[80] = {};
  GetLocaleInfoW(LOCALE_USER_DEFAULT, type, text, 80);
  return text;
}

// The user's date separator changed as in the Control Panel, and put back afterwards.
// Windows rewrites the short date format with it, so that is put back too.
class ScopedUserDateSeparator {
 public:
  explicit ScopedUserDateSeparator(const wchar_t* separator)
      : separator_(UserLocaleText(LOCALE_SDATE)), shortDate_(UserLocaleText(LOCALE_SSHORTDATE)) {
    ok_ = SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDATE, separator) != FALSE;
  }
  ~ScopedUserDateSeparator() {
    SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDATE, separator_.c_str());
    SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, shortDate_.c_str());
  }
  ScopedUserDateSeparator(const ScopedUserDateSeparator&) = delete;
  ScopedUserDateSeparator& operator=(const ScopedUserDateSeparator&) = delete;
  bool Ok() const { return ok_; }
  const std::wstring& Saved() const { return separator_; }

 private:
  std::wstring separator_;
  std::wstring shortDate_;
  bool ok_ = false;
};

// What Windows sends to every top-level window when the regional settings change.
void AnnounceSettingsChange() {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"),
                      SMTO_ABORTIFHUNG, 5000, &result);
}

TEST(DateLabel, TakesTheNewSeparatorAfterWindowsAnnouncesChangedSettings) {
  FormFixture f(2025, 6, 10, 12, 0);  // Russian settings: 10.06.2025
  ASSERT_EQ(f.form->lbl_Date->Caption(), L"10.06.2025");
  ASSERT_NE(UserLocaleText(LOCALE_SDATE), L"-") << "the change must be one";
  {
    ScopedUserDateSeparator dash(L"-");
    ASSERT_TRUE(dash.Ok());
    // Nothing is rewritten by the announcement itself; the next write uses the dash.
    AnnounceSettingsChange();
    f.Pump();
    EXPECT_EQ(f.form->lbl_Date->Caption(), L"10.06.2025");
    f.form->SpinButton1UpClick(nullptr);
    EXPECT_EQ(f.form->lbl_Date->Caption(), L"10-07-2025");
    // A day picked on the grid writes it the same way.
    f.form->Calendar1->SetDay(11);
    EXPECT_EQ(f.form->lbl_Date->Caption(), L"11-07-2025");
  }
  // Read again at the next announcement.
  AnnounceSettingsChange();
  f.Pump();
  const std::wstring separator = UserLocaleText(LOCALE_SDATE);
  ASSERT_EQ(separator.size(), 1u);
  f.form->SpinButton1DownClick(nullptr);
  EXPECT_EQ(f.form->lbl_Date->Caption(), L"11" + separator + L"06" + separator + L"2025");
  EXPECT_TRUE(f.boxes.empty());
}

}  // namespace
