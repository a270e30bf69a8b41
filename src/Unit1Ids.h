// The control IDs of TForm1's controls, written once: the form's field table gives each
// control its ID from here, and the tools that drive the program from another process
// find the controls by the same numbers. A number stays with its field for good.
#pragma once

#define TISH_CONTROL_IDS(X)                                                                  \
  X(lbl_selDate, 1) X(Calendar1, 2) X(SpinButton1, 3) X(lbl_selTime, 4) X(lbl_minut, 5)      \
  X(lbl_hour, 6) X(SpinButton3, 7) X(SpinButton2, 8) X(GroupBox1, 9) X(rb1, 10) X(rb2, 11)  \
  X(rb3, 12) X(btn_doit, 13) X(lbl_dvtch, 14) X(lbl_Date, 15) X(tm_dvtch, 16)              \
  X(lbl_ost1, 17) X(tm_act, 18) X(lbl_ost2, 19) X(lbl_ostvr, 20) X(lbl_osts, 21)           \
  X(BitBtn_canc, 22) X(Label2, 23) X(Label1, 24)
