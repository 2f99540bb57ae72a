#include "install/worker.h"

#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/wizard_dlg.h"
#include "install/form_file.h"
#include "install/registration.h"
#include "install/staging.h"
#include "install/uninstall.h"
#include "payload/installer_names.h"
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

std::wstring UninstallerPath(const CBrevikPrinterSetupDlg& wizard) {
  const std::string dir(wizard.m_szInstallDir, strnlen(wizard.m_szInstallDir, sizeof(wizard.m_szInstallDir)));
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

bool InstallForX64(CBrevikPrinterSetupDlg& wizard, char (&queueName)[256]) {
  StagedDriver staged{};
  if (!StageDriverFilesX64(wizard, staged)) return false;
  return RegisterDriverAndQueue(DriverArch::X64, staged, queueName);
}

bool InstallForX86(CBrevikPrinterSetupDlg& wizard, char (&queueName)[256]) {
  StagedDriver staged{};
  if (!StageDriverFilesX86(wizard, staged)) return false;
  return RegisterDriverAndQueue(DriverArch::X86, staged, queueName);
}

bool RunInstallation(CBrevikPrinterSetupDlg& wizard) {
  // The form file goes where the chosen driver's files go.
  const bool x64 = ChoosesX64Installation();
  char environment[32];
  fw::CopyText(environment, sizeof(environment), x64 ? kDriverEnvironmentX64 : kDriverEnvironmentX86);
  char driverDirectory[256] = {};
  DWORD needed = 0;
  if (!Spooler.pGetPrinterDriverDirectoryA(nullptr, environment, 1, reinterpret_cast<LPBYTE>(driverDirectory),
                                           sizeof(driverDirectory), &needed)) {
    wizard.m_nInstallResult.store(kInstallFailed);
    return false;
  }
  WriteFormFile(driverDirectory, SelectedModelName, SelectedModel());
  std::snprintf(InstallerNames.DriverName, sizeof(InstallerNames.DriverName), "%s Driver", SelectedModelName);

  char queueName[256] = {};
  const bool installed = x64 ? InstallForX64(wizard, queueName) : InstallForX86(wizard, queueName);
  if (!installed) {
    wizard.m_nInstallResult.store(kInstallFailed);
    return true;
  }
  // Published first: the result page need not wait for the steps that follow.
  wizard.m_nInstallResult.store(kInstallSucceeded);
  SetDefaultQueue(queueName);
  return true;
}

UINT InstallWorker(void* param) {
  CBrevikPrinterSetupDlg& wizard = *static_cast<CBrevikPrinterSetupDlg*>(param);
  if (wizard.m_pPackage) ExtractAllFiles(wizard);
  const std::wstring model = fw::ToWide(SelectedModelName);

  if (!RunInstallation(wizard)) return 0;

  // Without a Start menu there is no sensible place for the folder; the uninstall
  // information is still recorded, with empty folder and shortcut paths.
  const std::wstring startMenu = StartMenuPath();
  std::wstring folder, shortcut;
  if (!startMenu.empty()) {
    folder = startMenu + StartMenuFolderSuffix(wizard.m_nLanguageMode, wizard.m_hLangDll, model.c_str());
    CreateDirectoryW(folder.c_str(), nullptr);
    shortcut = UninstallShortcutPath(wizard.m_nLanguageMode, wizard.m_hLangDll, folder.c_str());
    CreateShortcut(shortcut.c_str(), UninstallerPath(wizard).c_str());
  }
  RegisterUninstall(wizard, folder.c_str(), shortcut.c_str());
  return 0;
}
