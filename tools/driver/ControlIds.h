// Control IDs of the main window, from the list the form's field table is made of.
#pragma once

#include "src/Unit1Ids.h"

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

// The field's name of an ID above, for messages; "?" for any other.
inline const wchar_t* NameOf(int id) {
  for (const NamedId& row : kAll) {
    if (row.id == id) return row.name;
  }
  return L"?";
}
}  // namespace ids
