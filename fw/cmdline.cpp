/*
 * Parses arguments against a table of switch rules, matching names with ASCII-only case folding,
 * and collects the recognised switches in order. Parsing stops at the first bad argument and
 * returns only the error and that argument, with no switches.
 */
#include "fw/cmdline.h"

namespace fw {

namespace {

wchar_t FoldAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool SameName(const std::wstring& given, const wchar_t* name) {
  size_t i = 0;
  for (; i < given.size(); ++i) {
    // The name must match the candidate in full: "out" matches "OUT" but matches neither "outfile"
    // nor "ou".
    if (name[i] == L'\0' || FoldAscii(given[i]) != FoldAscii(name[i])) return false;
  }
  return name[i] == L'\0';
}

const SwitchRule* Find(const std::wstring& name, const SwitchRule* table, size_t count) {
  for (size_t row = 0; row < count; ++row) {
    for (const wchar_t* candidate : table[row].names) {
      // Null name slots are skipped, and the first row with a matching name wins.
      if (candidate != nullptr && SameName(name, candidate)) return &table[row];
    }
  }
  return nullptr;
}

CmdLine Fail(CmdLineError error, const std::wstring& argument) {
  CmdLine result;
  result.ok = false;
  result.error = error;
  result.argument = argument;
  return result;
}

}  // namespace

bool CmdLine::Has(int id) const {
  for (const ParsedSwitch& s : switches) {
    if (s.id == id) return true;
  }
  return false;
}

std::wstring CmdLine::Value(int id) const {
  for (const ParsedSwitch& s : switches) {
    if (s.id == id) return s.value;
  }
  // An absent switch and a flag both give an empty string, so use Has to tell them apart.
  return std::wstring();
}

CmdLine ParseCmdLine(const std::vector<std::wstring>& args, const SwitchRule* table, size_t count) {
  CmdLine result;
  for (const std::wstring& arg : args) {
    if (arg.empty() || (arg[0] != L'/' && arg[0] != L'-')) return Fail(CmdLineError::kNoPrefix, arg);
    // The first separator ends the name; the rest, separators included, is the value.
    const size_t separator = arg.find_first_of(L"=:", 1);
    const bool hasSeparator = separator != std::wstring::npos;
    // For "/out=x" the separator is at 4, so the name is substr(1, 3), which is "out"; for
    // "/out=a:b" the value is "a:b".
    const std::wstring name = arg.substr(1, hasSeparator ? separator - 1 : std::wstring::npos);
    const SwitchRule* rule = Find(name, table, count);
    if (rule == nullptr) return Fail(CmdLineError::kUnknownSwitch, arg);

    if (!rule->takesValue) {
      if (hasSeparator) return Fail(CmdLineError::kUnexpectedValue, arg);
      // A repeated flag is accepted and kept only once.
      if (!result.Has(rule->id)) result.switches.push_back({rule->id, std::wstring()});
      continue;
    }
    if (!hasSeparator || separator + 1 == arg.size()) return Fail(CmdLineError::kMissingValue, arg);
    // A valued switch given twice is an error rather than an override of the first value.
    if (result.Has(rule->id)) return Fail(CmdLineError::kRepeatedValue, arg);
    result.switches.push_back({rule->id, arg.substr(separator + 1)});
  }
  return result;
}

const wchar_t* CmdLineErrorText(CmdLineError error) {
  switch (error) {
    case CmdLineError::kNone: return L"no error";
    case CmdLineError::kNoPrefix: return L"not a switch (a switch starts with / or -)";
    case CmdLineError::kUnknownSwitch: return L"unknown switch";
    case CmdLineError::kMissingValue: return L"missing value";
    case CmdLineError::kUnexpectedValue: return L"this switch takes no value";
    case CmdLineError::kRepeatedValue: return L"given more than once";
  }
  // Reached only for values outside the enumerators listed above.
  return L"bad argument";
}

}  // namespace fw
