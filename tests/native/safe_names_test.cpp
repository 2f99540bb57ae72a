// Which texts may become one part of a path.
#include <gtest/gtest.h>

#include <string>

#include "payload/safe_names.h"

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
    EXPECT_EQ(c.safe, IsSafePathComponent(c.text.c_str())) << "\"" << c.text << "\"";
  }
  EXPECT_FALSE(IsSafePathComponent(nullptr));
}
