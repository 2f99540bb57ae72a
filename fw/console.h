// The command line and text output of a GUI program: its arguments, and a text
// such as a usage that goes to the console or the standard output it was started
// with, or into a message box when it has neither.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace fw {

// The arguments after the program name, split as CommandLineToArgvW splits them.
std::vector<std::wstring> ProgramArguments();

enum class TextOutlet {
  kConsole,     // the program's console, or its parent's, which it attached to for the write
  kStandardOut, // standard output redirected to a file or a pipe
  kMessageBox,
  kNone,        // nowhere to write and no box allowed, or every write failed
};

// Writes text (lines ended by "\r\n") to standard output when that is a console,
// a file or a pipe (as UTF-8), or else to the console of the process that started
// the program. Otherwise, when boxAllowed, shows it in a message box with this caption
// and boxIcon (MB_ICONINFORMATION, MB_ICONERROR) and returns once it is closed.
TextOutlet ShowText(const std::wstring& text, const wchar_t* caption, UINT boxIcon = MB_ICONINFORMATION,
                    bool boxAllowed = true);

}  // namespace fw
