#include "install/worker.h"

#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "install/form_file.h"
#include "install/install_log.h"
#include "install/registration.h"
#include "install/staging.h"
#include "install/uninstall.h"
#include "payload/safe_names.h"
#include "ui/catalogue.h"

namespace {

constexpr size_t kMaxInstallDirChars = 512;

// The current user's Start menu; empty when the shell cannot say where it is.
std::wstring StartMenuPath() {
  PIDLIST_ABSOLUTE list = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_STARTMENU, &list)) || !list) return std::wstring();
  wchar_t path[MAX_PATH] = {};  // the size the call assumes
  const BOOL found = SHGetPathFromIDListW(list, path);
  CoTaskMemFree(list);
  return found ? std::wstring(path) : std::wstring();
}

std::wstring UninstallerPath(const InstallRequest& request) {
  const std::string dir(request.szInstallDir, strnlen(request.szInstallDir, sizeof(request.szInstallDir)));
  std::wstring target = fw::ToWide(dir.c_str());
  if (target.size() > kMaxInstallDirChars) target.resize(kMaxInstallDirChars);
  return target + L"\\Uninstaller.exe";
}

}  // namespace

bool ChoosesX64Installation() {
  // A 64-bit build runs only on 64-bit Windows, where a 32-bit driver would not serve.
  if constexpr (sizeof(void*) == 8) return true;
  using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
  BOOL wow64 = FALSE;
  const auto isWow64 = reinterpret_cast<IsWow64ProcessFn>(
      GetProcAddress(GetModuleHandleW(L"kernel32"), "IsWow64Process"));
  if (isWow64) isWow64(GetCurrentProcess(), &wow64);
  return wow64 != FALSE;
}

bool InstallForX64(InstallRequest& request, InstallObserver& observer, char (&queueName)[256]) {
  StagedDriver staged{};
  if (!StageDriverFilesX64(request, staged)) return false;
  return RegisterDriverAndQueue(DriverArch::X64, request, staged, observer, queueName);
}

bool InstallForX86(InstallRequest& request, InstallObserver& observer, char (&queueName)[256]) {
  StagedDriver staged{};
  if (!StageDriverFilesX86(request, staged)) return false;
  return RegisterDriverAndQueue(DriverArch::X86, request, staged, observer, queueName);
}

bool RunInstallation(InstallRequest& request, InstallObserver& observer, int& result) {
  // The form file goes where the chosen driver's files go.
  const bool x64 = ChoosesX64Installation();
  char environment[32];
  fw::CopyText(environment, sizeof(environment), x64 ? kDriverEnvironmentX64 : kDriverEnvironmentX86);
  char driverDirectory[256] = {};
  DWORD needed = 0;
  if (!Spooler.pGetPrinterDriverDirectoryA(nullptr, environment, 1, reinterpret_cast<LPBYTE>(driverDirectory),
                                           sizeof(driverDirectory), &needed)) {
    result = kInstallFailed;
    observer.OnInstallResult(result);
    return false;
  }
  WriteFormFile(driverDirectory, request.szModelName, request.Model);
  std::snprintf(request.Names.DriverName, sizeof(request.Names.DriverName), "%s Driver", request.szModelName);

  char queueName[256] = {};
  const bool installed = x64 ? InstallForX64(request, observer, queueName)
                             : InstallForX86(request, observer, queueName);
  result = installed ? kInstallSucceeded : kInstallFailed;
  // Published first: the result page need not wait for the steps that follow.
  observer.OnInstallResult(result);
  if (installed) SetDefaultQueue(queueName);
  return true;
}

int InstallPrinter(InstallRequest& request, InstallObserver& observer) {
  if (request.pPackage) ExtractAllFiles(request);
  const std::wstring model = fw::ToWide(request.szModelName);

  int result = kInstallFailed;
  if (!RunInstallation(request, observer, result)) return result;

  // Without a Start menu there is no sensible place for the folder; the uninstall
  // information is still recorded, with empty folder and shortcut paths. The same when
  // the names are no plain folder and file names: in mode 1 they come from the
  // language module, which others could have made.
  const std::wstring startMenu = StartMenuPath();
  std::wstring folder, shortcut;
  const std::wstring folderName =
      StartMenuFolderName(request.nLanguageMode, request.hLangDll, model.c_str());
  const std::wstring shortcutName = UninstallShortcutName(request.nLanguageMode, request.hLangDll);
  const bool namesUsable = IsSafePathComponent(folderName.c_str()) && IsSafePathComponent(shortcutName.c_str());
  if (!namesUsable) WriteInstallLog("**** Start Menu Names Refused\r\n");
  if (!startMenu.empty() && namesUsable) {
    folder = startMenu + L"\\" + folderName;
    CreateDirectoryW(folder.c_str(), nullptr);
    shortcut = folder + L"\\" + shortcutName;
    CreateShortcut(shortcut.c_str(), UninstallerPath(request).c_str());
  }
  RegisterUninstall(request, folder.c_str(), shortcut.c_str());
  RegisterInstalledApp(request);
  return result;
}
