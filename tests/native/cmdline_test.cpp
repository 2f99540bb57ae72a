// ParseCmdLine: a table of command lines against a small switch table.
#include "fw/cmdline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum { kQuiet = 10, kModel = 20, kPort = 30, kHelp = 40 };

const fw::SwitchRule kTable[] = {
    {kQuiet, false, {L"S", L"quiet"}},
    {kModel, true, {L"model"}},
    {kPort, true, {L"port"}},
    {kHelp, false, {L"?", L"h", L"help"}},
};

std::wstring SwitchName(int id) {
  switch (id) {
    case kQuiet: return L"quiet";
    case kModel: return L"model";
    case kPort: return L"port";
    case kHelp: return L"help";
  }
  return L"id" + std::to_wstring(id);
}

std::wstring ErrorName(fw::CmdLineError e) {
  switch (e) {
    case fw::CmdLineError::kNone: return L"none";
    case fw::CmdLineError::kNoPrefix: return L"no-prefix";
    case fw::CmdLineError::kUnknownSwitch: return L"unknown";
    case fw::CmdLineError::kMissingValue: return L"missing";
    case fw::CmdLineError::kUnexpectedValue: return L"unexpected";
    case fw::CmdLineError::kRepeatedValue: return L"repeated";
  }
  return L"?";
}

// "quiet model=X1" for a good line, "!unknown [/x]" for a bad one.
std::wstring Render(const fw::CmdLine& line) {
  if (!line.ok) return L"!" + ErrorName(line.error) + L" [" + line.argument + L"]";
  std::wstring text;
  for (const fw::ParsedSwitch& s : line.switches) {
    if (!text.empty()) text += L' ';
    text += SwitchName(s.id);
    if (!s.value.empty()) text += L"=" + s.value;
  }
  if (line.error != fw::CmdLineError::kNone || !line.argument.empty()) text += L" (error set on success)";
  return text;
}

std::wstring Joined(const std::vector<std::wstring>& args) {
  std::wstring text;
  for (const std::wstring& a : args) text += L"[" + a + L"]";
  return text;
}

TEST(CmdLine, Table) {
  struct Case {
    std::vector<std::wstring> args;
    std::wstring expected;
  } const cases[] = {
      {{}, L""},
      // Every name, both prefixes, any letter case.
      {{L"/S"}, L"quiet"},
      {{L"-s"}, L"quiet"},
      {{L"/quiet"}, L"quiet"},
      {{L"-QuIeT"}, L"quiet"},
      {{L"/?"}, L"help"},
      {{L"-?"}, L"help"},
      {{L"/h"}, L"help"},
      {{L"-H"}, L"help"},
      {{L"/HELP"}, L"help"},
      {{L"-help"}, L"help"},
      // Values after either separator keep their letter case.
      {{L"/model=LP-58 Pro"}, L"model=LP-58 Pro"},
      {{L"-MODEL:lp-58 pro"}, L"model=lp-58 pro"},
      {{L"/Port=usb001"}, L"port=usb001"},
      {{L"-port:USB001"}, L"port=USB001"},
      // The first separator ends the name; later ones belong to the value.
      {{L"/port=LPT1:"}, L"port=LPT1:"},
      {{L"/port:COM1:"}, L"port=COM1:"},
      {{L"/port:a=b"}, L"port=a=b"},
      {{L"/port=a:b=c"}, L"port=a:b=c"},
      {{L"/port=="}, L"port=="},
      {{L"/port::"}, L"port=:"},
      {{L"/model=\u00dcml\u00e4ut"}, L"model=\u00dcml\u00e4ut"},
      {{L"/model= "}, L"model= "},
      // Several switches, in the order given; a valueless switch twice is fine.
      {{L"/S", L"/model=A", L"-port:B", L"/?"}, L"quiet model=A port=B help"},
      {{L"/port=B", L"/S", L"/model=A"}, L"port=B quiet model=A"},
      {{L"/S", L"/quiet", L"-s"}, L"quiet"},
      {{L"/h", L"/?", L"/help", L"/S"}, L"help quiet"},
      // A bare word or an empty argument.
      {{L"S"}, L"!no-prefix [S]"},
      {{L"model=A"}, L"!no-prefix [model=A]"},
      {{L""}, L"!no-prefix []"},
      {{L" /S"}, L"!no-prefix [ /S]"},
      {{L"\\S"}, L"!no-prefix [\\S]"},
      {{L"/S", L"setup.log"}, L"!no-prefix [setup.log]"},
      // Unknown names, including near misses and an empty name.
      {{L"/x"}, L"!unknown [/x]"},
      {{L"/"}, L"!unknown [/]"},
      {{L"-"}, L"!unknown [-]"},
      {{L"/=A"}, L"!unknown [/=A]"},
      {{L"/:"}, L"!unknown [/:]"},
      {{L"//S"}, L"!unknown [//S]"},
      {{L"--help"}, L"!unknown [--help]"},
      {{L"/S "}, L"!unknown [/S ]"},
      {{L"/mode=A"}, L"!unknown [/mode=A]"},
      {{L"/models=A"}, L"!unknown [/models=A]"},
      {{L"/quiet2"}, L"!unknown [/quiet2]"},
      {{L"/qu\u0131et"}, L"!unknown [/qu\u0131et]"},
      // A valued switch without a value, or with an empty one.
      {{L"/model"}, L"!missing [/model]"},
      {{L"/model="}, L"!missing [/model=]"},
      {{L"-PORT:"}, L"!missing [-PORT:]"},
      {{L"/model", L"A"}, L"!missing [/model]"},
      // A value on a switch that takes none, empty or not.
      {{L"/S=1"}, L"!unexpected [/S=1]"},
      {{L"/quiet:"}, L"!unexpected [/quiet:]"},
      {{L"/?=yes"}, L"!unexpected [/?=yes]"},
      {{L"-help:"}, L"!unexpected [-help:]"},
      // A valued switch twice, even with the same value.
      {{L"/model=A", L"/model=B"}, L"!repeated [/model=B]"},
      {{L"/model=A", L"-MODEL:A"}, L"!repeated [-MODEL:A]"},
      {{L"/port=USB001", L"/S", L"/port=USB002"}, L"!repeated [/port=USB002]"},
      // The first bad argument is the one reported.
      {{L"/x", L"/model"}, L"!unknown [/x]"},
      {{L"/model=A", L"bare", L"/y"}, L"!no-prefix [bare]"},
      {{L"/S", L"/port", L"/port=A", L"/port=B"}, L"!missing [/port]"},
  };
  for (const Case& c : cases) {
    const fw::CmdLine line = fw::ParseCmdLine(c.args, kTable);
    EXPECT_EQ(c.expected, Render(line)) << "arguments: " << testing::PrintToString(Joined(c.args));
  }
}

TEST(CmdLine, HasAndValue) {
  const fw::CmdLine line = fw::ParseCmdLine({L"-quiet", L"/PORT:Lpt1:"}, kTable);
  ASSERT_TRUE(line.ok);
  EXPECT_TRUE(line.Has(kQuiet));
  EXPECT_TRUE(line.Has(kPort));
  EXPECT_FALSE(line.Has(kModel));
  EXPECT_FALSE(line.Has(kHelp));
  EXPECT_EQ(L"Lpt1:", line.Value(kPort));
  EXPECT_EQ(L"", line.Value(kModel));
  EXPECT_EQ(L"", line.Value(kQuiet));

  // A failed parse hands back no switches, so a caller cannot act on half a line.
  const fw::CmdLine bad = fw::ParseCmdLine({L"/S", L"/model=A", L"/nope"}, kTable);
  EXPECT_FALSE(bad.ok);
  EXPECT_FALSE(bad.Has(kQuiet));
  EXPECT_FALSE(bad.Has(kModel));
}

TEST(CmdLine, EmptyTableKnowsNothing) {
  const fw::SwitchRule* none = nullptr;
  EXPECT_EQ(L"", Render(fw::ParseCmdLine({}, none, 0)));
  EXPECT_EQ(L"!unknown [/S]", Render(fw::ParseCmdLine({L"/S"}, none, 0)));
}

TEST(CmdLine, EveryErrorHasAText) {
  for (fw::CmdLineError e : {fw::CmdLineError::kNoPrefix, fw::CmdLineError::kUnknownSwitch,
                             fw::CmdLineError::kMissingValue, fw::CmdLineError::kUnexpectedValue,
                             fw::CmdLineError::kRepeatedValue}) {
    SCOPED_TRACE(testing::PrintToString(ErrorName(e)));
    const std::wstring text = fw::CmdLineErrorText(e);
    EXPECT_FALSE(text.empty());
    EXPECT_NE(std::wstring(fw::CmdLineErrorText(fw::CmdLineError::kNone)), text);
  }
}

}  // namespace
