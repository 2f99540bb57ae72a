// Command-line switches: "/name" or "-name", a value after "=" or ":".
// Portable (no windows.h): the Windows side hands in the arguments after the
// program name, split by CommandLineToArgvW.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace fw {

constexpr size_t kMaxSwitchNames = 4;

// One row of a program's switch table. Names are written without the prefix
// and matched without letter case (ASCII letters); unused names stay null.
struct SwitchRule {
  int id;
  bool takesValue;
  const wchar_t* names[kMaxSwitchNames];
};

enum class CmdLineError {
  kNone,
  kNoPrefix,         // the argument does not start with "/" or "-"
  kUnknownSwitch,    // no row of the table has this name
  kMissingValue,     // a valued switch without a value, or with an empty one
  kUnexpectedValue,  // "=" or ":" after a switch that takes no value
  kRepeatedValue,    // a valued switch given twice: which value is meant is unclear
};

struct ParsedSwitch {
  int id;
  std::wstring value;  // as given, letter case kept; empty for a valueless switch
};

struct CmdLine {
  bool ok = true;
  CmdLineError error = CmdLineError::kNone;
  std::wstring argument;  // the offending argument as given, for the log
  std::vector<ParsedSwitch> switches;  // in the order given; a valueless switch once

  bool Has(int id) const;
  // The value of a valued switch; empty when it was not given.
  std::wstring Value(int id) const;
};

// Parses args against the table; stops at the first bad argument.
CmdLine ParseCmdLine(const std::vector<std::wstring>& args, const SwitchRule* table, size_t count);

template <size_t N>
CmdLine ParseCmdLine(const std::vector<std::wstring>& args, const SwitchRule (&table)[N]) {
  return ParseCmdLine(args, table, N);
}

// A short English description of an error, for messages and the log.
const wchar_t* CmdLineErrorText(CmdLineError error);

}  // namespace fw
