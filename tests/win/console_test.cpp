// fw::ShowText in a GUI program (a probe, started as a child): standard output on
// a pipe or a file, the console of the process that started it, and a message box
// when it has neither. Also fw::ProgramArguments, through the probe's text.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "fw/console.h"
#include "fw/fw.h"
#include "support/wine_fixture.h"
#include "support/wizard_harness.h"

namespace {

constexpr DWORD kWaitMs = 20000;

std::wstring ProbePath() {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path = self;
  return path.substr(0, path.find_last_of(L"\\/") + 1) + L"show_text_probe.exe";
}

// The probe as a child process; a child still running at the end is ended.
class Probe {
 public:
  // args follow the program name on the command line as they are; out, when
  // given, is inherited as standard output, the other standard handles are null;
  // flags are CreateProcess's creation flags.
  bool Start(const std::wstring& args, HANDLE out = nullptr, DWORD flags = 0) {
    std::wstring line = L"\"" + ProbePath() + L"\" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = out;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, out != nullptr, flags, nullptr, nullptr, &si, &pi))
      return false;
    CloseHandle(pi.hThread);
    process_.reset(pi.hProcess);
    return true;
  }
  // The exit code, or STILL_ACTIVE when it did not end in time.
  DWORD Wait(DWORD timeoutMs = kWaitMs) {
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(process_.get(), timeoutMs) == WAIT_OBJECT_0) GetExitCodeProcess(process_.get(), &code);
    return code;
  }
  ~Probe() {
    if (process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_.get(), 1);
      WaitForSingleObject(process_.get(), kWaitMs);
    }
  }

 private:
  fw::ScopedHandle process_;
};

DWORD Expected(fw::TextOutlet outlet) { return 100 + static_cast<DWORD>(outlet); }

std::string Utf8(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string bytes(n > 0 ? static_cast<size_t>(n) : 1, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &bytes[0], n, nullptr, nullptr);
  bytes.resize(bytes.size() - 1);
  return bytes;
}

std::string ReadAvailable(HANDLE pipe) {
  std::string data;
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(pipe, buf, sizeof(buf), &got, nullptr) && got > 0) data.append(buf, got);
  return data;
}

// The console's rows down to the cursor, trailing blanks cut, each ended by "\r\n".
std::wstring ConsoleText() {
  const HANDLE opened = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  fw::ScopedHandle console(opened == INVALID_HANDLE_VALUE ? nullptr : opened);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!console || !GetConsoleScreenBufferInfo(console.get(), &info)) return L"(no console)";
  std::wstring text;
  std::vector<wchar_t> row(static_cast<size_t>(info.dwSize.X));
  for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
    DWORD got = 0;
    ReadConsoleOutputCharacterW(console.get(), row.data(), static_cast<DWORD>(row.size()), COORD{0, y}, &got);
    std::wstring line(row.data(), got);
    line.erase(line.find_last_not_of(L' ') + 1);
    text += line + L"\r\n";
  }
  return text;
}

// A command line after the program name, the caption (its first argument) and
// the text the probe shows for it.
struct ArgsCase {
  const wchar_t* commandLine;
  const wchar_t* caption;
  const wchar_t* text;
};
const ArgsCase kArgs[] = {
    {L"Probe /?", L"Probe", L"[Probe]\r\n[/?]\r\n"},
    {L"\"Probe caption\" /model=LP-58 -port:LPT1:", L"Probe caption",
     L"[Probe caption]\r\n[/model=LP-58]\r\n[-port:LPT1:]\r\n"},
    {L"Quoted \"/model=Label \\\"X\\\" 2\" \"\" \u00e9t\u00e9", L"Quoted",
     L"[Quoted]\r\n[/model=Label \"X\" 2]\r\n[]\r\n[\u00e9t\u00e9]\r\n"},
};

TEST(ShowText, StandardOutOnAPipeGetsUtf8) {
  for (const ArgsCase& c : kArgs) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.commandLine)));
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &sa, 1 << 16));
    fw::ScopedHandle reader(readEnd), writer(writeEnd);
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    Probe probe;
    ASSERT_TRUE(probe.Start(c.commandLine, writer.get()));
    writer.reset();
    EXPECT_EQ(Expected(fw::TextOutlet::kStandardOut), probe.Wait());
    EXPECT_EQ(Utf8(c.text), ReadAvailable(reader.get()));
  }
}

TEST(ShowText, StandardOutOnAFile) {
  const std::string dir = MakeScratchDir("showtext");
  const std::wstring path = fw::ToWide((dir + "out.txt").c_str());
  {
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    const HANDLE opened = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, opened);
    fw::ScopedHandle file(opened);
    Probe probe;
    ASSERT_TRUE(probe.Start(kArgs[1].commandLine, file.get()));
    EXPECT_EQ(Expected(fw::TextOutlet::kStandardOut), probe.Wait());
  }
  EXPECT_EQ(Utf8(kArgs[1].text), ReadWholeFile(dir + "out.txt"));
}

TEST(ShowText, ConsoleOfTheStartingProcess) {
  // Windows gives a GUI program no console (a detached start here), so it attaches
  // to its parent's; Wine hands the parent's console down.
  struct Case {
    const char* name;
    DWORD flags;
    const wchar_t* commandLine;
    const wchar_t* text;
  } const cases[] = {
      {"console handed down", 0, L"Inherited /h", L"[Inherited]\r\n[/h]\r\n"},
      {"attached to the parent's", DETACHED_PROCESS, L"Attached \u00e9t\u00e9 /help",
       L"[Attached]\r\n[\u00e9t\u00e9]\r\n[/help]\r\n"},
  };
  FreeConsole();
  ASSERT_TRUE(AllocConsole());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Probe probe;
    ASSERT_TRUE(probe.Start(c.commandLine, nullptr, c.flags));
    EXPECT_EQ(Expected(fw::TextOutlet::kConsole), probe.Wait());
    const std::wstring shown = ConsoleText();
    EXPECT_NE(std::wstring::npos, shown.find(c.text)) << testing::PrintToString(shown);
  }
  FreeConsole();
}

TEST(ShowText, WithoutConsoleOrRedirectionAMessageBox) {
  FreeConsole();
  for (const ArgsCase& c : kArgs) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.commandLine)));
    Probe probe;
    ASSERT_TRUE(probe.Start(c.commandLine));
    const HWND box = WaitForDialog(c.caption, kWaitMs);
    ASSERT_NE(nullptr, box);
    wchar_t text[1024] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 1024);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(std::wstring(c.text), text);
    EXPECT_EQ(Expected(fw::TextOutlet::kMessageBox), probe.Wait());
  }
}

TEST(ShowText, NoBoxWhenNotAllowed) {
  FreeConsole();
  Probe probe;
  ASSERT_TRUE(probe.Start(L"Silent nobox /S"));
  EXPECT_EQ(Expected(fw::TextOutlet::kNone), probe.Wait());
  EXPECT_EQ(nullptr, FindWindowW(L"#32770", L"Silent"));
}

}  // namespace
