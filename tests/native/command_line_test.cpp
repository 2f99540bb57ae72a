// The installer's switches, the usage decision and the usage text.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds the trace label for a row: each argument goes in brackets, so an empty argument shows as
// "[]" and two arguments never run together. PrintToString then turns the wide text into a narrow
// string that SCOPED_TRACE accepts.
std::string Joined(const std::vector<std::wstring>& args) {
  std::wstring text;
  for (const std::wstring& a : args) text += L"[" + a + L"]";
  return testing::PrintToString(text);
}

// The rows set out the parser's rules. Both / and - start a switch, and switch names ignore case.
// A value follows = or : and keeps its case. /S and /quiet may repeat, but /model and /port may
// not, and /port needs /S. On a bad line, quiet is still reported and model is cleared, while a
// lone /port without /S still reports its value.
TEST(SetupOptions, Table) {
  struct Case {
    std::vector<std::wstring> args;
    // ok must agree with an empty error text, as the loop checks.
    bool ok, quiet, help;
    std::wstring model, port;
    int usageExit;  // -1: no usage, the run goes on
  } const cases[] = {
      {{}, true, false, false, L"", L"", -1},
      {{L"/S"}, true, true, false, L"", L"", -1},
      {{L"-s"}, true, true, false, L"", L"", -1},
      {{L"/QUIET"}, true, true, false, L"", L"", -1},
      {{L"-quiet", L"/S"}, true, true, false, L"", L"", -1},
      {{L"/model=LP-58"}, true, false, false, L"LP-58", L"", -1},
      {{L"-Model:lp-58"}, true, false, false, L"lp-58", L"", -1},
      {{L"/S", L"/port=USB001"}, true, true, false, L"", L"USB001", -1},
      {{L"/port=LPT1:", L"/S"}, true, true, false, L"", L"LPT1:", -1},
      {{L"-PORT:COM1:", L"-quiet"}, true, true, false, L"", L"COM1:", -1},
      // The wizard takes /model only.
      {{L"/port=USB001"}, false, false, false, L"", L"USB001", kExitBadCommandLine},
      {{L"/port=USB001", L"/?"}, false, false, false, L"", L"USB001", kExitBadCommandLine},
      {{L"/S", L"/model=X1", L"/port=usb002"}, true, true, false, L"X1", L"usb002", -1},
      // Help wins over the other switches of a valid line.
      {{L"/?"}, true, false, true, L"", L"", kExitInstalled},
      {{L"-h"}, true, false, true, L"", L"", kExitInstalled},
      {{L"/Help"}, true, false, true, L"", L"", kExitInstalled},
      {{L"/S", L"/model=X1", L"/?"}, true, true, true, L"X1", L"", kExitInstalled},
      // A bad line is exit code 2 with the usage, help or not.
      {{L"/?", L"/bogus"}, false, false, false, L"", L"", kExitBadCommandLine},
      {{L"/help", L"/model"}, false, false, false, L"", L"", kExitBadCommandLine},
      // A bad line keeps /S, so that it shows no box either.
      {{L"/S", L"extra"}, false, true, false, L"", L"", kExitBadCommandLine},
      {{L"/bogus", L"-QUIET"}, false, true, false, L"", L"", kExitBadCommandLine},
      {{L"/model=A", L"/model=B", L"/s"}, false, true, false, L"", L"", kExitBadCommandLine},
      {{L"/S=1"}, false, false, false, L"", L"", kExitBadCommandLine},
      {{L""}, false, false, false, L"", L"", kExitBadCommandLine},
      {{L"/model="}, false, false, false, L"", L"", kExitBadCommandLine},
      {{L"/port"}, false, false, false, L"", L"", kExitBadCommandLine},
      {{L"/quiet:"}, false, false, false, L"", L"", kExitBadCommandLine},
      {{L"/model=A", L"/model=B"}, false, false, false, L"", L"", kExitBadCommandLine},
      {{L"/port=USB001", L"-port:USB001"}, false, false, false, L"", L"", kExitBadCommandLine},
      {{L"/silent"}, false, false, false, L"", L"", kExitBadCommandLine},
      {{L"/model", L"X1"}, false, false, false, L"", L"", kExitBadCommandLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    const SetupOptions o = ParseSetupOptions(c.args);
    EXPECT_EQ(c.ok, o.ok);
    EXPECT_EQ(c.quiet, o.quiet);
    EXPECT_EQ(c.help, o.help);
    EXPECT_EQ(c.model, o.model);
    EXPECT_EQ(c.port, o.port);
    // A valid line carries no error text and every invalid row carries some, so error emptiness
    // and ok must agree.
    EXPECT_EQ(c.ok, o.error.empty()) << testing::PrintToString(o.error);
    // Usage shows for help on a valid line and for every invalid line, help or not; rows with -1
    // expect no usage at all.
    EXPECT_EQ(c.usageExit >= 0, ShowsUsage(o));
    // The exit code is only asked for when usage shows: kExitInstalled for help on a valid line,
    // kExitBadCommandLine for any bad line.
    if (c.usageExit >= 0) EXPECT_EQ(c.usageExit, UsageExitCode(o));
  }
}

// The error quotes the faulting argument exactly as typed, and for a duplicate it quotes the later
// one, as "/PORT=B" shows.
TEST(SetupOptions, ErrorNamesTheArgumentAndLeadsTheUsage) {
  struct Case {
    std::vector<std::wstring> args;
    std::wstring error;
  } const cases[] = {
      {{L"/S", L"/bogus=1"}, L"unknown switch: \"/bogus=1\""},
      {{L"setup"}, L"not a switch (a switch starts with / or -): \"setup\""},
      {{L""}, L"not a switch (a switch starts with / or -): \"\""},
      {{L"/model:"}, L"missing value: \"/model:\""},
      {{L"-S:1"}, L"this switch takes no value: \"-S:1\""},
      {{L"/port=A", L"/PORT=B"}, L"given more than once: \"/PORT=B\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    const SetupOptions o = ParseSetupOptions(c.args);
    EXPECT_EQ(c.error, o.error);
    // The message shown is the error, one blank line (two CR LF pairs), then the usage text.
    EXPECT_EQ(c.error + L"\r\n\r\n" + UsageText(), UsageMessage(o));
  }
  // With help and no error, the message is the usage text alone, with no blank lines in front.
  EXPECT_EQ(std::wstring(UsageText()), UsageMessage(ParseSetupOptions({L"/?"})));
}

TEST(SetupOptions, UsageNamesEverySwitchAndExitCode) {
  const std::wstring usage = UsageText();
  // The spellings are searched literally, so the usage must list /quiet and /help in lower case,
  // and /h as well as /?.
  for (const wchar_t* name : {L"/S", L"/quiet", L"/model=NAME", L"/port=NAME", L"/?", L"/h", L"/help"}) {
    EXPECT_NE(std::wstring::npos, usage.find(name)) << testing::PrintToString(std::wstring(name));
  }
  for (int code : {kExitInstalled, kExitInstallFailed, kExitBadCommandLine, kExitNoPrinter, kExitUnknownModel,
                   kExitBadPort, kExitSeveralPrinters}) {
    // Each code must start its own line after two blanks and be followed by two blanks. For a code
    // of 2 the search text is "\r\n  2  ", so no code may sit on the usage's first line.
    EXPECT_NE(std::wstring::npos, usage.find(L"\r\n  " + std::to_wstring(code) + L"  ")) << code;
  }
  // Every line ends with "\r\n" and fits an 80-column console.
  size_t start = 0;
  // Walks the text one CR LF-ended line at a time; start lands exactly on size() only if the last
  // line ends with CR LF.
  while (start < usage.size()) {
    const size_t end = usage.find(L"\r\n", start);
    // ASSERT ends the test here, since without a further line end the loop could not advance.
    ASSERT_NE(std::wstring::npos, end) << "the last line has no line end";
    const std::wstring line = usage.substr(start, end - start);
    // Catches a lone CR or LF inside a line, which would split it on screen without being counted
    // by the length check.
    EXPECT_EQ(std::wstring::npos, line.find_first_of(L"\r\n")) << testing::PrintToString(line);
    // The limit is strictly less than 80, so each line holds at most 79 characters.
    EXPECT_LT(line.size(), 80u) << testing::PrintToString(line);
    // Skips the two characters of CR LF.
    start = end + 2;
  }
}

}  // namespace
