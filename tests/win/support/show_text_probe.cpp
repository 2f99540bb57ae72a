// A GUI program for the console test: shows its arguments, one "[argument]" a
// line, with fw::ShowText, and ends with 100 + the outlet it reached.
//   show_text_probe CAPTION [nobox] [more arguments]
#include <windows.h>

#include <string>
#include <vector>

#include "fw/console.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const std::vector<std::wstring> args = fw::ProgramArguments();
  std::wstring text;
  for (const std::wstring& a : args) text += L"[" + a + L"]\r\n";
  const wchar_t* caption = args.empty() ? L"show_text_probe" : args[0].c_str();
  const bool boxAllowed = !(args.size() > 1 && args[1] == L"nobox");
  return 100 + static_cast<int>(fw::ShowText(text, caption, MB_ICONINFORMATION, boxAllowed));
}
