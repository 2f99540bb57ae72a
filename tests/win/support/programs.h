// Running the project's programs from a Windows-side test, as a user or a deployment
// tool would start them.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>

// A host path as the prefix's programs see it, through the Z: drive.
inline std::string HostPath(const char* unixPath) {
  std::string path = std::string("Z:") + (unixPath ? unixPath : "");
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// The installer under test.
inline std::string SetupExe() { return HostPath(std::getenv("SETUP_EXE")); }

constexpr DWORD kProgramTimeoutMs = 120000;

// A started program, ended at the latest when this goes; its exit code once it ends
// (-1 when it could not start or did not end in time). With output, its standard
// output and error go to that file.
class Program {
 public:
  Program(const std::string& exe, const std::wstring& args, const std::string& output = "",
          bool inheritHandles = false) {
    std::wstring line = L"\"" + std::wstring(exe.begin(), exe.end()) + L"\" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    HANDLE out = INVALID_HANDLE_VALUE;
    if (!output.empty()) {
      SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
      out = CreateFileA(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
      si.dwFlags = STARTF_USESTDHANDLES;
      si.hStdOutput = out;
      si.hStdError = out;
    }
    started_ = CreateProcessW(nullptr, &line[0], nullptr, nullptr, inheritHandles || !output.empty(), 0, nullptr,
                              nullptr, &si, &pi_) != 0;
    startError_ = started_ ? 0 : GetLastError();
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  }
  ~Program() {
    if (!started_) return;
    if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi_.hProcess, 99);
    CloseHandle(pi_.hThread);
    CloseHandle(pi_.hProcess);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool Started() const { return started_; }
  DWORD StartError() const { return startError_; }
  const PROCESS_INFORMATION& Info() const { return pi_; }
  int Wait(DWORD timeoutMs = kProgramTimeoutMs) {
    if (!started_ || WaitForSingleObject(pi_.hProcess, timeoutMs) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(pi_.hProcess, &code);
    return static_cast<int>(code);
  }

 private:
  PROCESS_INFORMATION pi_{};
  bool started_ = false;
  DWORD startError_ = 0;
};

inline int RunToEnd(const std::string& exe, const std::wstring& args, const std::string& output = "") {
  return Program(exe, args, output).Wait();
}
