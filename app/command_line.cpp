/*
 * Turns the arguments after the program name into SetupOptions by matching them against one switch
 * table, and gives the usage text and exit code for runs that only show the usage.
 * ParseSetupOptions comes first; ShowsUsage, UsageExitCode and UsageMessage read nothing but its
 * result.
 */
#include "app/command_line.h"

#include "fw/cmdline.h"

namespace {

enum SwitchId { kQuiet, kModel, kPort, kHelp };

// The flag is true just for the two switches that take =NAME in the usage text.
const fw::SwitchRule kSwitches[] = {
    {kQuiet, false, {L"S", L"quiet"}},
    {kModel, true, {L"model"}},
    {kPort, true, {L"port"}},
    {kHelp, false, {L"?", L"h", L"help"}},
};

const wchar_t kUsage[] =
    L"Usage: LabelPrinterSetup [/S] [/model=NAME] [/port=NAME] [/?]\r\n"
    L"\r\n"
    L"  /S, /quiet     install without any window and end with an exit code\r\n"
    L"  /model=NAME    install this model of the model table, also ahead of a printer\r\n"
    L"                 that is not plugged in yet (then with /port); the wizard\r\n"
    L"                 preselects it\r\n"
    L"  /port=NAME     use this existing spooler port, for example USB001\r\n"
    L"  /?, /h, /help  show this text\r\n"
    L"\r\n"
    L"A switch may start with / or -, letter case does not matter, and a value\r\n"
    L"follows = or :.\r\n"
    L"\r\n"
    L"Exit codes:\r\n"
    L"  0  installed\r\n"
    L"  1  the installation failed\r\n"
    L"  2  bad command line\r\n"
    L"  3  no supported printer connected and no /model\r\n"
    L"  4  /model is not in the model table\r\n"
    L"  5  /port does not exist, or a quiet run would have to ask for a port\r\n"
    L"  6  several supported printers connected and no /model\r\n";

}  // namespace

SetupOptions ParseSetupOptions(const std::vector<std::wstring>& args) {
  SetupOptions options;
  const fw::CmdLine line = fw::ParseCmdLine(args, kSwitches);
  if (!line.ok) {
    options.ok = false;
    // The library's reason, then the offending argument in quotes, for example: "/bogus".
    options.error = std::wstring(fw::CmdLineErrorText(line.error)) + L": \"" + line.argument + L"\"";
    // A run meant to be quiet stays without a window even when its line is bad.
    for (const std::wstring& arg : args) {
      // Each argument is parsed on its own, so that one bad argument cannot hide a good one: in
      // "/S /bogus" the whole line fails, but "/S" alone still has kQuiet.
      if (fw::ParseCmdLine({arg}, kSwitches).Has(kQuiet)) options.quiet = true;
    }
    return options;
  }
  options.quiet = line.Has(kQuiet);
  options.help = line.Has(kHelp);
  options.model = line.Value(kModel);
  options.port = line.Value(kPort);
  // The wizard takes /model only: its port comes from the printer or the port dialog.
  if (!options.quiet && !options.port.empty()) {
    options.ok = false;
    options.help = false;
    options.error = L"/port goes with /S";
  }
  return options;
}

bool ShowsUsage(const SetupOptions& options) { return !options.ok || options.help; }

int UsageExitCode(const SetupOptions& options) { return options.ok ? kExitInstalled : kExitBadCommandLine; }

const wchar_t* UsageText() { return kUsage; }

std::wstring UsageMessage(const SetupOptions& options) {
  // Help on a valid line shows the bare text; a bad line puts its error and a blank line first.
  if (options.ok) return kUsage;
  return options.error + L"\r\n\r\n" + kUsage;
}
