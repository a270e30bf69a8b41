// Control IDs of the main window: each control's number among the form's fields.
#pragma once

namespace ids {
enum : int {
  lbl_selDate = 1, Calendar1, SpinButton1, lbl_selTime, lbl_minut, lbl_hour, SpinButton3,
  SpinButton2, GroupBox1, rb1, rb2, rb3, btn_doit, lbl_dvtch, lbl_Date, tm_dvtch, lbl_ost1,
  tm_act, lbl_ost2, lbl_ostvr, lbl_osts, BitBtn_canc, Label2, Label1,
};
}  // namespace ids
