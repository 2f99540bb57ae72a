// The installer's command line: switches, exit codes and the usage text.
// Portable: parsing only; what a run does with the options is up to the caller.
#pragma once

#include <string>
#include <vector>

// The exit codes of a quiet run and of a bad command line; /? ends with kExitInstalled.
constexpr int kExitInstalled = 0;
constexpr int kExitInstallFailed = 1;
constexpr int kExitBadCommandLine = 2;
constexpr int kExitNoPrinter = 3;         // no supported printer connected and no /model
constexpr int kExitUnknownModel = 4;      // /model names no row of the model table
constexpr int kExitBadPort = 5;           // /port does not exist, or a quiet run would have to ask for one
constexpr int kExitSeveralPrinters = 6;   // several supported printers connected and no /model

struct SetupOptions {
  bool quiet = false;  // /S, /quiet: no window at all; also set on a bad line that has it
  bool help = false;   // /?, /h, /help
  std::wstring model;  // /model=NAME, letter case as given
  std::wstring port;   // /port=NAME, letter case as given
  bool ok = true;      // false: a bad command line, error says why
  std::wstring error;  // the reason and the argument in quotes, for the log
};

// args are the arguments after the program name.
SetupOptions ParseSetupOptions(const std::vector<std::wstring>& args);

// Whether the run shows the usage and ends instead of installing: /? on an
// otherwise valid command line, or a bad command line.
bool ShowsUsage(const SetupOptions& options);
// The exit code of a run that shows the usage.
int UsageExitCode(const SetupOptions& options);

// English, lines ended by "\r\n"; names every switch and exit code.
const wchar_t* UsageText();
// What a run that shows the usage shows: for a bad command line the error
// first, then the usage text.
std::wstring UsageMessage(const SetupOptions& options);
