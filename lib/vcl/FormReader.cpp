/*
 * Parses the form text by recursive descent in a single pass, creating components and setting
 * their properties as it goes, with no syntax tree in between. Read drives it: the header, the
 * nested bodies, field binding, then the Loaded calls. The parsing methods share one cursor, pos_
 * and line_, and fill the name maps that later checks and messages use. ReadFormResource converts
 * a UTF-8 resource to wide text and hands it to the same path.
 */
#include "lib/vcl/FormReader.h"

#include <windows.h>

#include <cwctype>
#include <map>
#include <vector>

#include "lib/rtl/SysUtils.h"
#include "lib/vcl/ComponentRegistry.h"
#include "lib/vcl/Handles.h"

namespace vcl {

namespace {

const wchar_t kObjectWord[] = L"object";
const wchar_t kEndWord[] = L"end";

void ReleasePages(void* pages) { VirtualFree(pages, 0, MEM_RELEASE); }
using UniquePages = UniqueHandle<void*, ReleasePages>;

// Serves one reading, as pos_, line_ and the maps are not reset. It keeps only a view of the text,
// so the caller's buffer must outlive it.
class Reader {
 public:
  Reader(TForm& form, std::wstring_view text) : form_(form), text_(text) {}

  void Read() {
    SkipSpace();
    std::wstring name, className;
    ReadHeader(name, className);
    form_.SetName(name);
    form_.SetWindowClassName(className);
    // Recording the form's own name makes a child of the same name fail as a duplicate, and lets
    // Apply name the form's class in its messages.
    classNames_[name] = className;
    form_.BeginLoading();
    ReadBody(&form_, &form_);
    SkipSpace();
    if (pos_ < text_.size()) Fail(L"text after the final 'end'");
    // Fields are bound before the Loaded calls, so code run from those can use them. In created_ a
    // container stands ahead of its contents; the form comes last.
    BindFields();
    for (TComponent* c : created_) c->Loaded();
    form_.Loaded();
  }

 private:
  // Reports whatever line_ holds, so a caller that means an earlier line sets line_ first.
  [[noreturn]] void Fail(const std::wstring& what) const {
    throw EFormError(L"Form description, line " + rtl::IntToStr(line_) +
                     L": " + what);
  }

  void SkipSpace() {
    while (pos_ < text_.size()) {
      wchar_t c = text_[pos_];
      if (c == L'\n') {
        // Line breaks are counted only here; the other scanning loops stop at one or fail on it,
        // which keeps line_ right.
        ++line_;
        ++pos_;
      } else if (c == L' ' || c == L'\t' || c == L'\r' || c == 0xFEFF) {
        ++pos_;
      } else if (c == L'/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == L'/') {
        while (pos_ < text_.size() && text_[pos_] != L'\n') ++pos_;
      } else {
        break;
      }
    }
  }

  static bool IdentStart(wchar_t c) { return std::iswalpha(c) || c == L'_'; }
  // The dot makes a dotted name such as Font.Style one identifier, handed whole to SetProperty.
  static bool IdentChar(wchar_t c) { return std::iswalnum(c) || c == L'_' || c == L'.'; }

  std::wstring ReadIdent() {
    SkipSpace();
    if (pos_ >= text_.size() || !IdentStart(text_[pos_])) Fail(L"a name is expected");
    size_t start = pos_;
    while (pos_ < text_.size() && IdentChar(text_[pos_])) ++pos_;
    return std::wstring(text_.substr(start, pos_ - start));
  }

  void Expect(wchar_t c) {
    SkipSpace();
    if (pos_ >= text_.size() || text_[pos_] != c) Fail(std::wstring(L"'") + c + L"' is expected");
    ++pos_;
  }

  // Moves past `word` when it comes next as a whole word.
  bool TakeWord(const wchar_t* word) {
    SkipSpace();
    size_t n = wcslen(word);
    if (text_.compare(pos_, n, word) != 0) return false;
    // Rejects a longer name that merely begins with the word, such as 'endColor' for 'end'.
    if (pos_ + n < text_.size() && IdentChar(text_[pos_ + n])) return false;
    pos_ += n;
    return true;
  }

  bool PeekWord(const wchar_t* word) {
    SkipSpace();
    // Taken after SkipSpace, so going back does not pass and count the same line breaks twice.
    size_t saved = pos_;
    bool found = TakeWord(word);
    pos_ = saved;
    return found;
  }

  void ReadHeader(std::wstring& name, std::wstring& className) {
    if (!TakeWord(kObjectWord)) Fail(L"'object' is expected");
    name = ReadIdent();
    Expect(L':');
    className = ReadIdent();
  }

  TPropValue ReadValue() {
    SkipSpace();
    if (pos_ >= text_.size()) Fail(L"a value is expected");
    wchar_t c = text_[pos_];
    TPropValue v;
    if (c == L'-' || std::iswdigit(c)) {
      size_t start = pos_++;
      while (pos_ < text_.size() && std::iswdigit(text_[pos_])) ++pos_;
      std::wstring digits(text_.substr(start, pos_ - start));
      if (digits == L"-") Fail(L"a number is expected");
      v.kind = TPropValue::Kind::Integer;
      v.integer = std::stoll(digits);
      return v;
    }
    if (c == L'\'' || c == L'#') {
      v.kind = TPropValue::Kind::String;
      v.text = ReadString();
      return v;
    }
    if (c == L'[') {
      ++pos_;
      v.kind = TPropValue::Kind::Set;
      SkipSpace();
      // The empty set is a case of its own because the loop below requires a name after '[' and
      // after a comma.
      if (pos_ < text_.size() && text_[pos_] == L']') {
        ++pos_;
        return v;
      }
      for (;;) {
        v.items.push_back(ReadIdent());
        SkipSpace();
        if (pos_ < text_.size() && text_[pos_] == L',') {
          ++pos_;
          continue;
        }
        Expect(L']');
        return v;
      }
    }
    if (c == L'{') {
      ++pos_;
      v.kind = TPropValue::Kind::Binary;
      std::wstring hex;
      for (;;) {
        // Digits may be spaced or spread over lines, since pairing comes later: {0A F F} collects
        // 0AFF and gives the bytes 10 and 255.
        SkipSpace();
        if (pos_ >= text_.size()) Fail(L"'}' is expected");
        wchar_t h = text_[pos_++];
        if (h == L'}') break;
        if (!std::iswxdigit(h)) Fail(L"a hexadecimal digit is expected");
        hex.push_back(h);
      }
      if (hex.size() % 2) Fail(L"an odd number of hexadecimal digits");
      for (size_t i = 0; i < hex.size(); i += 2) {
        v.bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
      }
      return v;
    }
    if (IdentStart(c)) {
      v.kind = TPropValue::Kind::Ident;
      v.text = ReadIdent();
      return v;
    }
    Fail(L"a value is expected");
  }

  std::wstring ReadString() {
    std::wstring out;
    for (;;) {
      SkipSpace();
      if (pos_ < text_.size() && text_[pos_] == L'\'') {
        ++pos_;
        for (;;) {
          if (pos_ >= text_.size() || text_[pos_] == L'\n') Fail(L"unterminated text");
          wchar_t ch = text_[pos_++];
          if (ch == L'\'') {
            // A doubled quote stands for one quote and the piece goes on: 'it''s' yields it's. A
            // quote followed by anything else closes the piece.
            if (pos_ < text_.size() && text_[pos_] == L'\'') {
              out.push_back(L'\'');
              ++pos_;
              continue;
            }
            break;
          }
          out.push_back(ch);
        }
      } else if (pos_ < text_.size() && text_[pos_] == L'#') {
        ++pos_;
        size_t start = pos_;
        while (pos_ < text_.size() && std::iswdigit(text_[pos_])) ++pos_;
        if (start == pos_) Fail(L"a character code is expected after '#'");
        long code = std::stol(std::wstring(text_.substr(start, pos_ - start)));
        // A code is one UTF-16 unit, so a character above 0xFFFF takes two codes, a surrogate
        // pair.
        if (code < 0 || code > 0xFFFF) Fail(L"character code out of range");
        out.push_back(static_cast<wchar_t>(code));
      } else {
        break;
      }
      // Pieces may follow directly ('a'#13'b') or joined with '+'.
      SkipSpace();
      if (pos_ < text_.size() && text_[pos_] == L'+') ++pos_;
      SkipSpace();
      if (pos_ >= text_.size() || (text_[pos_] != L'\'' && text_[pos_] != L'#')) break;
    }
    return out;
  }

  void ReadBody(TComponent* component, TControl* container) {
    for (;;) {
      SkipSpace();
      if (pos_ >= text_.size()) Fail(L"'end' is expected");
      if (TakeWord(kEndWord)) return;
      if (PeekWord(kObjectWord)) {
        ReadChild(container);
        continue;
      }
      std::wstring prop = ReadIdent();
      int propLine = line_;
      Expect(L'=');
      TPropValue value = ReadValue();
      Apply(component, prop, value, propLine);
    }
  }

  void Apply(TComponent* component, const std::wstring& prop, const TPropValue& value, int propLine) {
    int saved = line_;
    line_ = propLine;
    try {
      // An event needs both an On name and an identifier as value; On followed by nothing, or a
      // number or text as value, goes to SetProperty instead.
      if (prop.size() > 2 && prop.compare(0, 2, L"On") == 0 && value.kind == TPropValue::Kind::Ident) {
        TNotifyEvent handler = form_.FindMethod(value.text);
        if (!handler) Fail(L"unknown handler " + value.text);
        if (!component->SetEvent(prop, handler)) {
          Fail(L"unknown event " + prop + L" of " + component->Name());
        }
      } else if (!component->SetProperty(prop, value)) {
        Fail(L"unknown property " + prop + L" of " + component->Name() + L" (" +
             classNames_[component->Name()] + L")");
      }
    } catch (const EFormError&) {
      // EFormError derives from rtl::Exception, so without this clause the next one would wrap a
      // message that already names its line.
      throw;
    } catch (const rtl::Exception& e) {
      Fail(L"bad value of " + prop + L": " + e.Message());
    }
    line_ = saved;
  }

  void ReadChild(TControl* container) {
    int headerLine = line_;
    std::wstring name, className;
    ReadHeader(name, className);
    const ComponentFactory* factory = FindComponentClass(className);
    if (!factory) {
      line_ = headerLine;
      Fail(L"unknown component class " + className);
    }
    if (classNames_.count(name)) Fail(L"a second component named " + name);
    lines_[name] = headerLine;
    TComponent* component = (*factory)(&form_);
    // The name and class are recorded before ReadBody, because Apply puts both in its messages.
    component->SetName(name);
    component->BeginLoading();
    classNames_[name] = className;
    created_.push_back(component);
    auto* control = dynamic_cast<TControl*>(component);
    if (control) control->SetParent(container);
    // A component that is not a control passes on the container it was given, so controls nested
    // in it attach to the nearest enclosing control.
    ReadBody(component, control ? control : container);
  }

  void BindFields() {
    std::map<std::wstring, TComponent*> byName;
    for (TComponent* c : created_) byName[c->Name()] = c;
    std::map<int, std::wstring> byId;
    // The check runs one way: a field without a component is an error, while a component without a
    // field is accepted and gets no control ID here.
    for (const TForm::Field& field : form_.PublishedFields()) {
      const std::wstring name = field.Name();
      line_ = 1;  // the form's own object
      // A control ID is a positive 16-bit number (WM_COMMAND carries it so), one per field.
      if (field.Id() < 1 || field.Id() > 0xFFFF) {
        Fail(L"the field " + name + L" has the ID " + rtl::IntToStr(field.Id()) +
             L", not one of 1 to 65535");
      }
      // When the ID is taken, emplace keeps the first entry and returns it, so the message can
      // name both fields.
      auto [taken, fresh] = byId.emplace(field.Id(), name);
      if (!fresh) {
        Fail(L"the fields " + taken->second + L" and " + name + L" have the same ID " +
             rtl::IntToStr(field.Id()));
      }
      auto it = byName.find(name);
      if (it == byName.end()) Fail(L"no component for the field " + name);
      if (!field.Bind(it->second)) {
        line_ = lines_[name];
        Fail(L"the field " + name + L" cannot hold a " + classNames_[name]);
      }
      if (auto* control = dynamic_cast<TControl*>(it->second)) control->SetControlId(field.Id());
    }
  }

  TForm& form_;
  std::wstring_view text_;
  size_t pos_ = 0;
  int line_ = 1;
  std::map<std::wstring, std::wstring> classNames_;
  std::map<std::wstring, int> lines_;
  std::vector<TComponent*> created_;
};

}  // namespace

void ReadForm(TForm& form, std::wstring_view description) { Reader(form, description).Read(); }

void ReadFormResource(TForm& form, const wchar_t* resourceName) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC res = FindResourceW(module, resourceName, RT_RCDATA);
  HGLOBAL data = res ? LoadResource(module, res) : nullptr;
  const void* bytes = data ? LockResource(data) : nullptr;
  if (!bytes) throw EFormError(std::wstring(L"Form description ") + resourceName + L" is missing");
  const int size = static_cast<int>(SizeofResource(module, res));
  const char* utf8 = static_cast<const char*>(bytes);
  // This call only measures; with the flag it returns 0 for malformed bytes, so the second call
  // can do without it. As the size is explicit, length includes no terminator.
  const int length =
      size ? MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, size, nullptr, 0) : 0;
  if (size && length <= 0) throw EFormError(L"Form description: not valid UTF-8");
  // The text is needed only while it is read: pages of its own, given back to the system
  // afterwards, where heap pages would stay with the process for as long as it runs.
  UniquePages text(length ? VirtualAlloc(nullptr, static_cast<SIZE_T>(length) * sizeof(wchar_t),
                                         MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE)
                          : nullptr);
  if (length && !text) rtl::RaiseLastOSError(L"no memory to read the form description");
  auto* wide = static_cast<wchar_t*>(text.get());
  if (length) MultiByteToWideChar(CP_UTF8, 0, utf8, size, wide, length);
  // An empty resource arrives here as a null pointer with length 0, a valid empty view, and Read
  // then fails because 'object' is expected. The pages are released when text goes out of scope,
  // also when ReadForm throws.
  ReadForm(form, std::wstring_view(wide, static_cast<size_t>(length)));
}

}  // namespace vcl
