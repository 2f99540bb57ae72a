// Which texts may become one part of a path.
#include <gtest/gtest.h>

#include <string>

#include "payload/safe_names.h"

// Device names are refused only as the whole name or before the first dot, so CONSOLE, COM10,
// COM0, LPT and x.nul pass while nul.txt and con.tar.gz fail. "NUL .txt" shows that blanks before
// the dot do not hide one. A leading blank is accepted, but a trailing blank or dot is not. Split
// literals such as "a\x1F" "b" end the hex escape, so b stays its own character.
TEST(SafeNames, PathComponentCases) {
  struct Case {
    std::string text;
    bool safe;
  } const cases[] = {
      {"TL420", true},
      {"Label Printer", true},
      {"MerrowPrinterDriver", true},
      {"CHITRAD.DLL", true},
      {" leading blank", true},
      {"a.b.c", true},
      {"\xB1\xEA\xC7\xA9", true},  // code page 936 text
      {"CONSOLE", true},           // starts like a device name
      {"COM10", true},
      {"COM0", true},
      {"LPT", true},
      {"NULL.txt", true},
      {"x.nul", true},
      {"", false},
      {"a\\b", false},
      {"a/b", false},
      {"C:", false},
      {"..", false},
      {"a..b", false},
      {"..\\..\\Windows\\System32", false},
      {".", false},
      {"name.", false},
      {"name ", false},
      {"name\n", false},
      {"\tname", false},
      {"a\x1F" "b", false},
      {"a\x7F" "b", false},
      {"a<b", false},
      {"a>b", false},
      {"a\"b", false},
      {"a|b", false},
      {"a?b", false},
      {"a*b", false},
      {"CON", false},
      {"prn", false},
      {"Aux", false},
      {"NUL", false},
      {"com1", false},
      {"COM9", false},
      {"LPT1", false},
      {"lpt9", false},
      {"nul.txt", false},
      {"NUL .txt", false},
      {"con.tar.gz", false},
      {"CONIN$", false},
      {"conout$", false},
  };
  for (const Case& c : cases) {
    // The text is quoted in the failure message so that blanks and control characters show.
    EXPECT_EQ(c.safe, IsSafePathComponent(c.text.c_str())) << "\"" << c.text << "\"";
  }
  // A null pointer gives false.
  EXPECT_FALSE(IsSafePathComponent(static_cast<const char*>(nullptr)));
}

// The same rules for UTF-16 texts (Start-menu names), which may hold any script.
TEST(SafeNames, WidePathComponentCases) {
  struct Case {
    std::wstring text;
    bool safe;
  } const cases[] = {
      {L"TL420 Printer Driver", true},
      {L"TL420 \u6253\u5370\u673a\u9a71\u52a8", true},
      {L"\uFF0E\uFF0E", true},  // full-width dots are not a parent folder
      {L"", false},
      {L"..\\..\\Windows", false},
      {L"a/b", false},
      {L"a\u0001b", false},
      {L"name.", false},
      {L"Con.lnk", false},
      {L"LPT3", false},
  };
  // PrintToString renders the wide text readably in failure messages.
  for (const Case& c : cases) {
    EXPECT_EQ(c.safe, IsSafePathComponent(c.text.c_str())) << testing::PrintToString(c.text);
  }
  // The wide overload has its own null check.
  EXPECT_FALSE(IsSafePathComponent(static_cast<const wchar_t*>(nullptr)));
}
