#include "uninstaller/options.h"

#include <cwchar>

#include "fw/cmdline.h"

namespace {

enum SwitchId { kQuiet, kHelp, kOriginal, kFolder };

// The finishing copy's switches are long and marked internal so that nobody takes
// them for something to type; they are only accepted together and on their own.
constexpr wchar_t kOriginalSwitch[] = L"internal-finish-after-process";
constexpr wchar_t kFolderSwitch[] = L"internal-finish-folder";

const fw::SwitchRule kSwitches[] = {
    {kQuiet, false, {L"S", L"quiet"}},
    {kHelp, false, {L"?", L"h", L"help"}},
    {kOriginal, true, {kOriginalSwitch}},
    {kFolder, true, {kFolderSwitch}},
};

const wchar_t kUsage[] =
    L"Usage: Uninstaller [/S] [/?]\r\n"
    L"\r\n"
    L"Removes the printer driver that the installer put in this folder: its print\r\n"
    L"queues, the driver, its files, its registry entries, the Start-menu folder and\r\n"
    L"the installation folder. The USB port and other printers stay.\r\n"
    L"\r\n"
    L"  /S, /quiet     remove without asking and without any window\r\n"
    L"  /?, /h, /help  show this text\r\n"
    L"\r\n"
    L"A switch may start with / or -, and letter case does not matter.\r\n"
    L"\r\n"
    L"Exit codes:\r\n"
    L"  0  removed, or nothing was left to remove\r\n"
    L"  1  some step failed (the install log says which)\r\n"
    L"  2  bad command line\r\n"
    L"  3  the question was answered No; nothing removed\r\n";

UninstallOptions Bad(const std::wstring& error) {
  UninstallOptions options;
  options.ok = false;
  options.error = error;
  return options;
}

// A handle value in decimal digits only.
bool ParseHandle(const std::wstring& text, unsigned long long& value) {
  if (text.empty() || text.size() > 20) return false;
  value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
    const unsigned long long digit = static_cast<unsigned long long>(c - L'0');
    if (value > (~0ull - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return value != 0;
}

}  // namespace

UninstallOptions ParseUninstallOptions(const std::vector<std::wstring>& args) {
  const fw::CmdLine line = fw::ParseCmdLine(args, kSwitches);
  if (!line.ok) {
    UninstallOptions options = Bad(std::wstring(fw::CmdLineErrorText(line.error)) + L": \"" + line.argument + L"\"");
    // A run meant to be quiet stays without a window even when its line is bad.
    for (const std::wstring& arg : args)
      if (fw::ParseCmdLine({arg}, kSwitches).Has(kQuiet)) options.quiet = true;
    return options;
  }
  const bool original = line.Has(kOriginal), folder = line.Has(kFolder);
  if (original || folder) {
    // Only the ending uninstaller starts the finishing copy, always with both and nothing else.
    if (!original || !folder || line.switches.size() != 2)
      return Bad(L"internal switches of the uninstaller's own copy");
    UninstallOptions options;
    options.finishing = true;
    options.quiet = true;
    options.folder = line.Value(kFolder);
    if (!ParseHandle(line.Value(kOriginal), options.originalProcess))
      return Bad(L"internal switches of the uninstaller's own copy");
    return options;
  }
  UninstallOptions options;
  options.quiet = line.Has(kQuiet);
  options.help = line.Has(kHelp);
  return options;
}

std::wstring FinishingArguments(unsigned long long originalProcess, const std::wstring& folder) {
  // The folder is quoted: it has spaces. It never ends in a backslash, which would
  // escape the closing quote.
  return L"/" + std::wstring(kOriginalSwitch) + L"=" + std::to_wstring(originalProcess) + L" \"/" + kFolderSwitch +
         L"=" + folder + L"\"";
}

const wchar_t* UninstallUsageText() { return kUsage; }

std::wstring UninstallUsageMessage(const UninstallOptions& options) {
  if (options.ok) return kUsage;
  return options.error + L"\r\n\r\n" + kUsage;
}
