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
#pragma once

#include <functional>
#include <string>

#include "lib/rtl/SysUtils.h"
#include "lib/vcl/Classes.h"

namespace vcl {

class TForm;

// A description that cannot be read; the message names the line.
class EFormError : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

using ComponentFactory = std::function<TComponent*(TComponent* owner)>;
// Component kinds the reader can create, by class name.
void RegisterComponentClass(const std::wstring& className, ComponentFactory factory);
void RegisterStandardComponentClasses();

// Builds the components of `form` from the description, binds its published fields and
// events, and calls Loaded on every component. Raises EFormError.
void ReadForm(TForm& form, const std::wstring& description);

std::wstring Utf8ToWide(const std::string& utf8);

}  // namespace vcl
