#include "uninstaller/self_removal.h"

#include <sddl.h>

#include <cwchar>

#include "fw/fw.h"
#include "install/install_log.h"
#include "uninstaller/options.h"

namespace {

constexpr wchar_t kCopyFolderPrefix[] = L"\\LabelPrinterUninstall-";
constexpr int kFolderAttempts = 16;
// Full control for the system and administrators only, passed on to the copy.
constexpr wchar_t kAdminsOnly[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
constexpr DWORD kOriginalWaitMs = 5 * 60 * 1000;
// Windows may hold an ended program's file a moment longer.
constexpr int kDeleteAttempts = 50;
constexpr DWORD kDeleteRetryMs = 100;

std::string Ansi(const std::wstring& text) { return fw::ToAnsi(text.c_str()); }

std::wstring RunningProgram() {
  wchar_t exe[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  return (n > 0 && n < MAX_PATH) ? CanonicalPath(exe) : std::wstring();
}

// At the next start of Windows, the file first, then its emptied folder.
void RemoveAtNextStart(const std::wstring& file, const std::wstring& folder) {
  if (!MoveFileExW(file.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
    WriteInstallLog("MoveFileEx = %d\r\n", static_cast<int>(GetLastError()));
  if (!MoveFileExW(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
    WriteInstallLog("MoveFileEx = %d\r\n", static_cast<int>(GetLastError()));
}

// A folder this process made itself, so nobody else can have put anything in it.
std::wstring MakeCopyFolder() {
  const std::wstring base = SystemTempFolder();
  if (base.empty()) return std::wstring();
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kAdminsOnly, SDDL_REVISION_1, &descriptor, nullptr))
    return std::wstring();
  const fw::ScopedLocal owned(descriptor);
  SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, FALSE};
  for (int attempt = 0; attempt < kFolderAttempts; ++attempt) {
    wchar_t name[64];
    std::swprintf(name, 64, L"%lx-%lx", GetCurrentProcessId(), GetTickCount() + static_cast<DWORD>(attempt));
    const std::wstring folder = base + kCopyFolderPrefix + name;
    if (CreateDirectoryW(folder.c_str(), &attributes)) return folder;
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  WriteInstallLog("CreateDirectory = %d\r\n", static_cast<int>(GetLastError()));
  return std::wstring();
}

bool StartCopy(const std::wstring& copyFolder, const RemovalPlaces& places) {
  const std::wstring copy = copyFolder + L"\\" + LastComponent(places.ownExe);
  if (!CopyFileW(places.ownExe.c_str(), copy.c_str(), TRUE)) {
    WriteInstallLog("CopyFile = %d\r\n", static_cast<int>(GetLastError()));
    return false;
  }
  HANDLE self = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self,
                       SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, TRUE, 0)) {
    WriteInstallLog("DuplicateHandle = %d\r\n", static_cast<int>(GetLastError()));
    return false;
  }
  const fw::ScopedHandle inherited(self);
  std::wstring line = L"\"" + copy + L"\" " +
                      FinishingArguments(reinterpret_cast<ULONG_PTR>(self), places.ownFolder);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  // Started in its own folder, so that it holds no other folder open.
  if (!CreateProcessW(copy.c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr, copyFolder.c_str(), &startup,
                      &process)) {
    WriteInstallLog("CreateProcess = %d\r\n", static_cast<int>(GetLastError()));
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  WriteInstallLog("**** Finish Removal From=%s\r\n", Ansi(copy).c_str());
  return true;
}

}  // namespace

std::wstring SystemTempFolder() {
  wchar_t windows[MAX_PATH] = {};
  const UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::wstring();
  return CanonicalPath(std::wstring(windows) + L"\\Temp");
}

bool StartFinishingCopy(const RemovalPlaces& places) {
  const std::wstring copyFolder = MakeCopyFolder();
  if (!copyFolder.empty()) {
    if (StartCopy(copyFolder, places)) return true;
    DeleteFileW((copyFolder + L"\\" + LastComponent(places.ownExe)).c_str());
    RemoveDirectoryW(copyFolder.c_str());
  }
  RemoveAtNextStart(places.ownExe, places.ownFolder);
  return false;
}

int FinishRemoval(HANDLE original, const std::wstring& folder) {
  const std::wstring self = RunningProgram();
  const std::wstring ownFolder = ParentFolder(self);
  const std::wstring target = CanonicalPath(folder);
  // Only the copy the ending uninstaller made, for a process and a folder of its own.
  if (self.empty() || !SamePath(ParentFolder(ownFolder), SystemTempFolder()) || target.empty() ||
      SamePath(target, ownFolder) || GetProcessId(original) == 0)
    return kExitUninstallBadLine;

  WriteInstallLog("**** Finish Removal=%s\r\n", Ansi(target).c_str());
  // Scheduled first, so that the copy goes at the next start whatever happens to this run.
  RemoveAtNextStart(self, ownFolder);
  const DWORD waited = WaitForSingleObject(original, kOriginalWaitMs);
  CloseHandle(original);
  if (waited != WAIT_OBJECT_0) {
    WriteInstallLog("WaitForSingleObject = %d\r\n", static_cast<int>(waited));
    return kExitRemovalFailed;
  }

  int code = kExitRemoved;
  const std::wstring program = target + L"\\" + LastComponent(self);
  const DWORD error =
      fw::RetryWhileHeld([&] { return DeleteFileW(program.c_str()) != FALSE; }, kDeleteAttempts, kDeleteRetryMs);
  if (error == ERROR_SUCCESS) {
    WriteInstallLog("**** Delete File=%s\r\n", Ansi(program).c_str());
  } else if (error != ERROR_FILE_NOT_FOUND) {
    WriteInstallLog("DeleteFile = %d\r\n", static_cast<int>(error));
    code = kExitRemovalFailed;
  }
  // Not recursive: a new installation that began meanwhile keeps what it has.
  if (RemoveDirectoryW(target.c_str())) {
    WriteInstallLog("**** Remove Folder=%s\r\n", Ansi(target).c_str());
  } else {
    WriteInstallLog("**** Keep Folder=%s\r\n", Ansi(target).c_str());
  }
  return code;
}
