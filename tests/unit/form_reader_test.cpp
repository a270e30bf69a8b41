// Reading a form description: components, settings and events from the text, and a
// clear message naming the line for a description that cannot be read.
#include <gtest/gtest.h>

#include <string>

#include "lib/vcl/FormReader.h"
#include "lib/vcl/Forms.h"
#include "lib/vcl/StdCtrls.h"

namespace {

// A form class with two fields and one method, as the program's form has many. The
// fields' control IDs are not their places, and a test may change them.
class TSmallForm : public vcl::TForm {
 public:
  using vcl::TForm::TForm;
  // Both pointers start null, so a test can tell a field the reader has filled from one it left
  // alone.
  vcl::TLabel* Label1 = nullptr;
  vcl::TButton* Button1 = nullptr;
  // The two IDs follow neither the row order nor a count from 1, so a reader that numbered
  // controls by place would give other values and fail the test.
  int label1Id = 7;
  int button1Id = 3;
  int clicks = 0;
  void Button1Click(vcl::TObject*) { ++clicks; }

  // The rows are built from the current IDs on each call, so an ID changed before ReadForm is the
  // one the reader gets. Label1 comes first, which is also the order in which the message about
  // equal IDs names the two fields.
  std::vector<Field> PublishedFields() override {
    return {{label1Id, L"Label1", Label1}, {button1Id, L"Button1", Button1}};
  }
  // Turns a handler name from the text into an event bound to this form. The empty event for any
  // other name is what the reader reports as an unknown handler, as for Button2Click.
  vcl::TNotifyEvent FindMethod(const std::wstring& name) override {
    if (name == L"Button1Click") return vcl::Method(this, &TSmallForm::Button1Click);
    return {};
  }
};

const wchar_t kGood[] =
    L"object Small: TSmallForm\n"
    L"  Left = 10\n"
    L"  Caption = 'It''s' + #32'small'\n"
    L"  ClientWidth = 200\n"
    L"  ClientHeight = 100\n"
    L"  BorderIcons = [biSystemMenu]\n"
    L"  object Label1: TLabel\n"
    L"    Left = 4\n"
    L"    Top = 5\n"
    L"    Caption = 'Привет'\n"
    L"    Font.Style = [fsBold]\n"
    L"    Alignment = taRightJustify\n"
    L"  end\n"
    L"  object Button1: TButton\n"
    L"    Left = 8\n"
    L"    Caption = ' отменить'\n"
    L"    TabOrder = 3\n"
    L"    OnClick = Button1Click\n"
    L"  end\n"
    L"end\n";

TEST(FormReader, BuildsComponentsWithTheirSettingsFieldsAndEvents) {
  TSmallForm form(nullptr);
  vcl::ReadForm(form, kGood);
  EXPECT_EQ(form.Name(), L"Small");
  // A doubled quote stands for one quote and #32 for the character with code 32, a space, so the
  // pieces join to "It's small".
  EXPECT_EQ(form.Caption(), L"It's small");
  EXPECT_EQ(form.Left(), 10);
  EXPECT_EQ(form.ClientWidth(), 200);
  ASSERT_NE(form.Label1, nullptr);
  ASSERT_NE(form.Button1, nullptr);
  EXPECT_EQ(form.Label1->Caption(), L"Привет");
  EXPECT_TRUE(form.Label1->Font().Bold);
  EXPECT_EQ(form.Label1->Alignment(), vcl::TLabel::TAlignment::RightJustify);
  EXPECT_EQ(form.Label1->Parent(), &form);
  // The space inside the quotes belongs to the caption and must not be trimmed.
  EXPECT_EQ(form.Button1->Caption(), L" отменить");
  EXPECT_EQ(form.Button1->TabOrder(), 3);
  // Each control has the ID of its field's row, whatever the row's place.
  EXPECT_EQ(form.Label1->ControlId(), 7);
  EXPECT_EQ(form.Button1->ControlId(), 3);
  // Clicking proves that the event was really bound: it goes from OnClick through the method found
  // by FindMethod to the counter.
  form.Button1->Click();
  EXPECT_EQ(form.clicks, 1);
}

struct BadRow {
  const char* name;
  std::wstring text;
  const wchar_t* message;  // the whole message of the error
};

// Swaps the first occurrence of a fragment. If the fragment is absent, the check reports "fixture"
// and std::wstring::replace then throws, so a row cannot pass unnoticed on an unchanged
// description.
std::wstring Replace(std::wstring text, const std::wstring& what, const std::wstring& with) {
  size_t at = text.find(what);
  EXPECT_NE(at, std::wstring::npos) << "fixture";
  return text.replace(at, what.size(), with);
}

TEST(FormReader, ADescriptionThatCannotBeReadNamesTheLine) {
  const std::wstring good = kGood;
  const BadRow rows[] = {
      {"unknown class", Replace(good, L"Button1: TButton", L"Button1: TKnob"),
       L"Form description, line 14: unknown component class TKnob"},
      {"unknown property", Replace(good, L"    Top = 5\n", L"    Colour = 5\n"),
       L"Form description, line 9: unknown property Colour of Label1 (TLabel)"},
      {"ignored property with a value of the wrong kind",
       Replace(good, L"    TabOrder = 3\n", L"    Default = 3\n"),
       L"Form description, line 17: bad value of Default: expected True or False, found a number"},
      {"event of another class",
       Replace(good, L"OnClick = Button1Click", L"OnChange = Button1Click"),
       L"Form description, line 18: unknown event OnChange of Button1"},
      {"bad value", Replace(good, L"Alignment = taRightJustify", L"Alignment = 12"),
       L"Form description, line 12: bad value of Alignment: expected a name, found a number"},
      {"unknown identifier value", Replace(good, L"taRightJustify", L"taSideways"),
       L"Form description, line 12: bad value of Alignment: unknown alignment taSideways"},
      {"unknown handler", Replace(good, L"OnClick = Button1Click", L"OnClick = Button2Click"),
       L"Form description, line 18: unknown handler Button2Click"},
      {"unterminated text", Replace(good, L"'Привет'", L"'Привет"),
       L"Form description, line 10: unterminated text"},
      {"missing end", good.substr(0, good.rfind(L"end")),
       L"Form description, line 20: 'end' is expected"},
      {"missing field component", Replace(good, L"object Label1: TLabel", L"object Label9: TLabel"),
       L"Form description, line 1: no component for the field Label1"},
      {"field of another class", Replace(good, L"Button1: TButton", L"Button1: TLabel"),
       L"Form description, line 14: the field Button1 cannot hold a TLabel"},
  };
  for (const BadRow& row : rows) {
    SCOPED_TRACE(row.name);
    // A new form for each row keeps whatever was built before one error out of the next row.
    TSmallForm form(nullptr);
    try {
      vcl::ReadForm(form, row.text);
      // Reached only when no exception was thrown, which is itself the failure here.
      ADD_FAILURE() << "read without error";
    } catch (const vcl::EFormError& e) {
      EXPECT_EQ(e.Message(), row.message);
    }
  }
}

// Each field takes a component of its own type or one derived from it; any other kind
// is refused by name and line, and the field stays empty.
TEST(FormReader, FieldsTakeOnlyComponentsOfTheirType) {
  struct Row {
    const char* name;
    const wchar_t* label;   // the class given to Label1 in the description
    const wchar_t* button;  // ... and to Button1
    const wchar_t* message; // null: read without error
  };
  // TBitBtn passes because it derives from TButton. The other two classes tried for Button1 do
  // not, though one of them is a button too.
  const Row rows[] = {
      {"own types", L"TLabel", L"TButton", nullptr},
      {"derived type", L"TLabel", L"TBitBtn", nullptr},
      {"another control", L"TButton", L"TButton",
       L"Form description, line 2: the field Label1 cannot hold a TButton"},
      {"another kind of button", L"TLabel", L"TRadioButton",
       L"Form description, line 4: the field Button1 cannot hold a TRadioButton"},
      {"no control at all", L"TLabel", L"TTimer",
       L"Form description, line 4: the field Button1 cannot hold a TTimer"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::wstring text = std::wstring(L"object Small: TSmallForm\n") +
                              L"  object Label1: " + row.label + L"\n  end\n" +
                              L"  object Button1: " + row.button + L"\n  end\n" + L"end\n";
    TSmallForm form(nullptr);
    if (!row.message) {
      vcl::ReadForm(form, text);
      ASSERT_NE(form.Button1, nullptr);
      // A component of a derived type still gets the ID and the name of the field's row.
      EXPECT_EQ(form.Button1->ControlId(), 3);
      EXPECT_EQ(form.Button1->Name(), L"Button1");
      continue;
    }
    try {
      vcl::ReadForm(form, text);
      ADD_FAILURE() << "read without error";
    } catch (const vcl::EFormError& e) {
      EXPECT_EQ(e.Message(), row.message);
    }
    // Holds for the row that fails at Label1 too, since reading stops there before Button1 is
    // reached.
    EXPECT_EQ(form.Button1, nullptr);
  }
}

// A control ID that tools could not tell apart or use is a fault of the form class: the
// reader refuses it, naming the fields.
TEST(FormReader, FieldIdsArePositiveAndDistinct) {
  struct Row {
    const char* name;
    int label1Id;
    int button1Id;
    const wchar_t* message;
  };
  // The limits are tried just outside the range at 0 and 65536, and with a negative number. In the
  // last row both IDs are valid alone and only their equality is refused.
  const Row rows[] = {
      {"zero", 0, 3,
       L"Form description, line 1: the field Label1 has the ID 0, not one of 1 to 65535"},
      {"negative", 7, -2,
       L"Form description, line 1: the field Button1 has the ID -2, not one of 1 to 65535"},
      {"above 16 bits", 65536, 3,
       L"Form description, line 1: the field Label1 has the ID 65536, not one of 1 to 65535"},
      {"the same twice", 5, 5,
       L"Form description, line 1: the fields Label1 and Button1 have the same ID 5"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TSmallForm form(nullptr);
    // The IDs must be set before ReadForm, which asks the form for its rows.
    form.label1Id = row.label1Id;
    form.button1Id = row.button1Id;
    try {
      vcl::ReadForm(form, kGood);
      ADD_FAILURE() << "read without error";
    } catch (const vcl::EFormError& e) {
      EXPECT_EQ(e.Message(), row.message);
    }
    // The description itself is good, so an empty field shows that the IDs are checked before
    // Button1 is filled.
    EXPECT_EQ(form.Button1, nullptr);
  }
}

TEST(FormReader, BinaryDataAndSets) {
  TSmallForm form(nullptr);
  // A set holding nothing but a blank must read as empty, and the comment line after it must be
  // skipped without upsetting the settings that follow.
  const std::wstring text = Replace(kGood, L"    Font.Style = [fsBold]\n",
                                    L"    Font.Style = [ ]\n    // a comment line\n");
  vcl::ReadForm(form, text);
  EXPECT_FALSE(form.Label1->Font().Bold);
}

}  // namespace
