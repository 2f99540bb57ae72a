#include "install/uninstall.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "fw/fw.h"

namespace {

constexpr char kRunOnceKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr char kRunOnceValue[] = "QuenbyUninstaller";

// The uninstaller and its companions stay for the uninstallation.
constexpr const char* kKeptFiles[] = {"Uninstaller.exe", "Uninstall.ini", "OrlaPrinterService.exe",
                                      "Uninstall.txt"};

bool IsKept(const char* name) {
  for (const char* kept : kKeptFiles)
    if (_stricmp(name, kept) == 0) return true;
  return false;
}

void SetText(HKEY key, const char* name, const char* text) {
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                 static_cast<DWORD>(std::strlen(text) + 1));
}

// Balances a successful CoInitialize on this thread.
struct ComApartment {
  HRESULT hr = CoInitialize(nullptr);
  ~ComApartment() {
    if (SUCCEEDED(hr)) CoUninitialize();
  }
};

}  // namespace

void CreateShortcut(const wchar_t* linkPath, const wchar_t* targetPath) {
  // S_FALSE (already initialised here) works as well and is balanced the same way.
  const ComApartment com;
  if (FAILED(com.hr)) return;

  fw::ComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              link.put_void())))
    return;
  fw::ComPtr<IPersistFile> file;
  if (FAILED(link->QueryInterface(IID_IPersistFile, file.put_void()))) return;

  const std::wstring target = targetPath;
  const size_t slash = target.rfind(L'\\');
  const std::wstring workingDir = slash == std::wstring::npos ? std::wstring() : target.substr(0, slash);
  link->SetPath(target.c_str());
  link->SetWorkingDirectory(workingDir.c_str());
  file->Save(linkPath, TRUE);
}

void RegisterUninstall(const InstallRequest& request, const wchar_t* startMenuDir, const wchar_t* shortcutPath) {
  char subkey[512];
  std::snprintf(subkey, sizeof(subkey), "SOFTWARE\\%.255s", request.szModelName);
  HKEY opened = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &opened, nullptr) != ERROR_SUCCESS)
    return;
  {
    const fw::ScopedKey key(opened);
    char startMenu[256], uninstaller[256];
    fw::WideToAnsiBuffer(startMenu, sizeof(startMenu), startMenuDir);
    fw::WideToAnsiBuffer(uninstaller, sizeof(uninstaller), shortcutPath);
    SetText(opened, "Program Directory", request.szInstallDir);
    SetText(opened, "Language", request.nLanguageMode == 2 ? "English" : "Chinese");
    SetText(opened, "PrinterName", request.szModelName);
    SetText(opened, "StartMenuDir", startMenu);
    SetText(opened, "Uninstaller", uninstaller);
    SetText(opened, "PrinterDriver", request.Names.DriverName);
    SetText(opened, "MonitorName", request.Names.MonitorName);
    SetText(opened, "PortName", request.Names.PortName);
  }

  char settings[512];
  std::snprintf(settings, sizeof(settings), "%.255s\\Uninstall.ini", request.szInstallDir);
  WritePrivateProfileStringA("Print Settings", "PrinterName", request.szModelName, settings);

  HKEY runOnce = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunOnceKey, 0, KEY_READ | KEY_WRITE, &runOnce) == ERROR_SUCCESS) {
    const fw::ScopedKey key(runOnce);
    RegDeleteValueA(runOnce, kRunOnceValue);
  }
}

void CleanInstallDirectory(const char* installDir) {
  // Closed before an installation directory was chosen: nothing of ours is there.
  if (installDir == nullptr || installDir[0] == '\0') return;

  char pattern[512];
  std::snprintf(pattern, sizeof(pattern), "%.255s\\*.*", installDir);
  WIN32_FIND_DATAA entry;
  const fw::ScopedFind listing(FindFirstFileA(pattern, &entry));
  if (!listing) return;
  do {
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;  // also "." and ".."
    if (IsKept(entry.cFileName)) continue;
    char path[512];
    std::snprintf(path, sizeof(path), "%.255s\\%s", installDir, entry.cFileName);
    DeleteFileA(path);
  } while (FindNextFileA(listing.get(), &entry));
}
