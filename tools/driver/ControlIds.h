// Control IDs of the main window, as the form class's field table gives them; the layout
// test checks every row against the real form.
#pragma once

#define TISH_CONTROL_IDS(X)                                                                  \
  X(lbl_selDate, 1) X(Calendar1, 2) X(SpinButton1, 3) X(lbl_selTime, 4) X(lbl_minut, 5)      \
  X(lbl_hour, 6) X(SpinButton3, 7) X(SpinButton2, 8) X(GroupBox1, 9) X(rb1, 10) X(rb2, 11)  \
  X(rb3, 12) X(btn_doit, 13) X(lbl_dvtch, 14) X(lbl_Date, 15) X(tm_dvtch, 16)              \
  X(lbl_ost1, 17) X(tm_act, 18) X(lbl_ost2, 19) X(lbl_ostvr, 20) X(lbl_osts, 21)           \
  X(BitBtn_canc, 22) X(Label2, 23) X(Label1, 24)

namespace ids {
#define TISH_CONTROL_ID_ENUMERATOR(name, id) name = id,
enum : int { TISH_CONTROL_IDS(TISH_CONTROL_ID_ENUMERATOR) };
#undef TISH_CONTROL_ID_ENUMERATOR

// Every ID above with its field's name.
struct NamedId {
  const wchar_t* name;
  int id;
};
#define TISH_CONTROL_ID_ROW(name, id) {L"" #name, id},
inline constexpr NamedId kAll[] = {TISH_CONTROL_IDS(TISH_CONTROL_ID_ROW)};
#undef TISH_CONTROL_ID_ROW
}  // namespace ids
