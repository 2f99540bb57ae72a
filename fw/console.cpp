#include "fw/console.h"

#include <shellapi.h>

#include "fw/fw.h"

namespace fw {

namespace {

// Calls write(data, count, &written) until all of data is written; false when a
// call fails or writes nothing.
template <class T, class Write>
bool WriteInChunks(const T* data, size_t size, Write write) {
  while (size > 0) {
    const DWORD chunk = size > 0x4000 ? 0x4000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!write(data, chunk, &written) || written == 0 || written > chunk) return false;
    data += written;
    size -= written;
  }
  return true;
}

bool WriteConsoleAll(HANDLE console, const std::wstring& text) {
  return WriteInChunks(text.data(), text.size(), [console](const wchar_t* p, DWORD n, DWORD* written) {
    return WriteConsoleW(console, p, n, written, nullptr) != FALSE;
  });
}

std::string ToUtf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &bytes[0], n, nullptr, nullptr);
  return bytes;
}

// Standard output as the program was started: a console it already has, or a
// redirection to a file or a pipe. Null otherwise: a GUI program started from a
// command prompt has no handle, or one of a console it is not attached to; a
// character device such as NUL cannot be told apart from that and counts as none.
HANDLE StandardOut() {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return nullptr;
  DWORD mode = 0;
  if (GetConsoleMode(out, &mode)) return out;
  const DWORD type = GetFileType(out);
  return (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE) ? out : nullptr;
}

TextOutlet WriteToStandardOut(HANDLE out, const std::wstring& text) {
  DWORD mode = 0;
  if (GetConsoleMode(out, &mode)) return WriteConsoleAll(out, text) ? TextOutlet::kConsole : TextOutlet::kNone;
  const std::string bytes = ToUtf8(text);
  const bool written = WriteInChunks(bytes.data(), bytes.size(), [out](const char* p, DWORD n, DWORD* count) {
    return WriteFile(out, p, n, count, nullptr) != FALSE;
  });
  return written ? TextOutlet::kStandardOut : TextOutlet::kNone;
}

// The console of the command prompt the program was started from: Windows gives
// a GUI program none, so it attaches to its parent's for the write. The prompt
// does not wait for a GUI program and has already written its next prompt, so
// the text then starts on a line of its own. Wine hands the parent's console
// down to a GUI program too; attaching then fails as for any process that
// already has one, and the text goes to that console.
TextOutlet WriteToConsole(const std::wstring& text) {
  const bool attached = AttachConsole(ATTACH_PARENT_PROCESS) != FALSE;
  if (!attached && GetLastError() != ERROR_ACCESS_DENIED) return TextOutlet::kNone;
  bool written = false;
  {
    const HANDLE opened = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    ScopedHandle console(opened == INVALID_HANDLE_VALUE ? nullptr : opened);
    if (console) written = WriteConsoleAll(console.get(), attached ? L"\r\n" + text : text);
  }
  if (attached) FreeConsole();
  return written ? TextOutlet::kConsole : TextOutlet::kNone;
}

// Whether anything follows the program's name on the command line, whose end is found
// as CommandLineToArgvW finds it: the closing quote of a quoted name, else white space.
// Without arguments the shell's library need not be loaded at start.
bool HasArguments(const wchar_t* line) {
  if (line == nullptr) return false;
  if (*line == L'"') {
    for (++line; *line != L'\0' && *line != L'"'; ++line) {
    }
    if (*line == L'"') ++line;
  } else {
    while (*line != L'\0' && *line != L' ' && *line != L'\t') ++line;
  }
  for (; *line != L'\0'; ++line)
    if (*line != L' ' && *line != L'\t') return true;
  return false;
}

}  // namespace

std::vector<std::wstring> ProgramArguments() {
  std::vector<std::wstring> args;
  if (!HasArguments(GetCommandLineW())) return args;
  int count = 0;
  ScopedLocal argv(CommandLineToArgvW(GetCommandLineW(), &count));
  if (!argv) return args;
  wchar_t** list = static_cast<wchar_t**>(argv.get());
  for (int i = 1; i < count; ++i) args.emplace_back(list[i] ? list[i] : L"");
  return args;
}

TextOutlet ShowText(const std::wstring& text, const wchar_t* caption, UINT boxIcon, bool boxAllowed) {
  // A redirection the caller made is where the text goes, even when writing
  // there fails: a script reading a pipe never wants a box that waits for a click.
  if (const HANDLE out = StandardOut()) return WriteToStandardOut(out, text);
  const TextOutlet outlet = WriteToConsole(text);
  if (outlet != TextOutlet::kNone) return outlet;
  if (!boxAllowed) return TextOutlet::kNone;
  MessageBoxW(nullptr, text.c_str(), caption, MB_OK | boxIcon);
  return TextOutlet::kMessageBox;
}

}  // namespace fw
