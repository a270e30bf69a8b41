// Reads a form description (a readable text) and builds the form's components from it.
//
//   object Form1: TForm1
//     Left = 197
//     Caption = 'Тишанник'
//     Font.Style = [fsBold]
//     OnCreate = FormCreate
//     object GroupBox1: TGroupBox
//       object rb1: TRadioButton
//         Checked = True
//       end
//     end
//   end
//
// Values: integers, 'quoted text' ('' for a quote, #13 for a character code, pieces
// joined with +), identifiers, [sets], {hex bytes}. An event's value names a method of
// the form class.
//
// The component kinds come from the component registry. Each published field of the
// form class takes the component of its name, which must be of the field's type.
#pragma once

#include <string>
#include <string_view>

#include "lib/rtl/SysUtils.h"
#include "lib/vcl/Forms.h"

namespace vcl {

// A description that cannot be read; the message names the line.
class EFormError : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

// Builds the components of `form` from the description, binds its published fields and
// events, and calls Loaded on every component. Raises EFormError.
void ReadForm(TForm& form, std::wstring_view description);
// The same from a description kept as a resource of the program (RCDATA, UTF-8).
void ReadFormResource(TForm& form, const wchar_t* resourceName);

}  // namespace vcl
