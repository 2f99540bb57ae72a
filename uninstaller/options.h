// The uninstaller's command line: switches, exit codes and the usage text.
// Portable: parsing only.
#pragma once

#include <string>
#include <vector>

constexpr int kExitRemoved = 0;            // removed, or nothing was left to remove
constexpr int kExitRemovalFailed = 1;      // some step failed
constexpr int kExitUninstallBadLine = 2;   // bad command line
constexpr int kExitDeclined = 3;           // the user answered No; nothing removed

struct UninstallOptions {
  bool quiet = false;  // /S, /quiet: no window, no question; also set on a bad line that has it
  bool help = false;   // /?, /h, /help
  // The finishing run of the copy that removes the program's own file; never a user's.
  bool finishing = false;
  unsigned long long originalProcess = 0;  // inherited handle value of the ending uninstaller
  std::wstring folder;                     // its installation folder
  bool ok = true;
  std::wstring error;  // the reason and the argument in quotes
};

// args are the arguments after the program name.
UninstallOptions ParseUninstallOptions(const std::vector<std::wstring>& args);

// The internal arguments the finishing copy is started with.
std::wstring FinishingArguments(unsigned long long originalProcess, const std::wstring& folder);

// English, lines ended by "\r\n".
const wchar_t* UninstallUsageText();
// For a bad command line the error first, then the usage text.
std::wstring UninstallUsageMessage(const UninstallOptions& options);
