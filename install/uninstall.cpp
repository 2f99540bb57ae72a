/*
 * Records what an uninstallation needs and removes the unpacked files it does not.
 * RegisterUninstall writes the model's settings key and Uninstall.ini and drops a pending RunOnce
 * value. RegisterInstalledApp writes the installed-apps entry, whose size estimate comes from
 * FolderBytes and FileBytes. CreateShortcut builds a shell link inside a scoped COM apartment.
 * CleanInstallDirectory and the size estimate use the same kKeptFiles list, so the recorded size
 * matches what the clean-up leaves behind.
 */
#include "install/uninstall.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <winspool.h>

#include "fw/fw.h"
#include "install/install_log.h"
#include "install/staging.h"
#include "ui/catalogue.h"
#include "version.h"

namespace {

constexpr char kRunOnceKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr char kRunOnceValue[] = "QuenbyUninstaller";

// The uninstaller and its companions stay for the uninstallation.
constexpr const char* kKeptFiles[] = {"Uninstaller.exe", "Uninstall.ini", "OrlaPrinterService.exe",
                                      "Uninstall.txt"};

// The match ignores case, so "uninstaller.EXE" counts as kept.
bool IsKept(const char* name) {
  for (const char* kept : kKeptFiles)
    if (_stricmp(name, kept) == 0) return true;
  return false;
}

// The byte count includes the terminating NUL: "abc" writes 4 bytes. A failed write is ignored.
void SetText(HKEY key, const char* name, const char* text) {
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                 static_cast<DWORD>(std::strlen(text) + 1));
}

constexpr wchar_t kInstalledAppsKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// The entry is named in English whatever the language mode; its DisplayName is not.
constexpr wchar_t kInstalledAppSuffix[] = L" Printer Driver";
// Depth limit for FolderBytes; the top folder is depth 0, so folders nested up to 8 levels below
// it are counted.
constexpr int kMaxFolderDepth = 8;

void SetWideText(HKEY key, const wchar_t* name, const std::wstring& text) {
  // Wide text takes (size+1)*2 bytes, so L"1.0" writes 8 bytes, NUL included.
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void SetDword(HKEY key, const wchar_t* name, DWORD value) {
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

// The bytes of the files in dir and below; a linked folder is not followed. At the top
// level only the files the clean-up keeps count when keptOnly.
ULONGLONG FolderBytes(const std::wstring& dir, int depth, bool keptOnly) {
  ULONGLONG bytes = 0;
  WIN32_FIND_DATAW entry;
  // ScopedFind closes the search handle. A missing or unreadable folder counts 0 bytes.
  const fw::ScopedFind listing(FindFirstFileW((dir + L"\\*").c_str(), &entry));
  if (!listing) return 0;
  do {
    const std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      // keptOnly applies only at the top. The recursion passes false, so every file in a subfolder
      // counts.
      if (!keptOnly || IsKept(fw::ToAnsi(name.c_str()).c_str()))
        bytes += (static_cast<ULONGLONG>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
    } else if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && depth < kMaxFolderDepth) {
      // Reparse points are skipped, so a link pointing elsewhere is neither counted nor looped
      // through.
      bytes += FolderBytes(dir + L"\\" + name, depth + 1, false);
    }
  } while (FindNextFileW(listing.get(), &entry));
  return bytes;
}

ULONGLONG FileBytes(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  // A missing file counts 0, so an environment without the model's files adds nothing.
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// What the installation leaves on disk once the clean-up has run: the installation
// directory's kept files and subfolders, and the model's files in the driver
// directories of both environments and their version-3 folders. In KB, rounded up.
DWORD EstimatedSizeKb(const std::wstring& installDir, const std::wstring& model) {
  ULONGLONG bytes = FolderBytes(installDir, 0, true);
  // Both environments are counted whichever one was installed. An environment whose directory
  // cannot be obtained is skipped.
  for (const char* environment : {kDriverEnvironmentX64, kDriverEnvironmentX86}) {
    char directory[256] = {};
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryA(nullptr, const_cast<char*>(environment), 1, reinterpret_cast<BYTE*>(directory),
                                    sizeof(directory), &needed))
      continue;
    const std::wstring dir = fw::ToWide(directory);
    for (const std::wstring& file : ModelDriverFiles(model.c_str()))
      bytes += FileBytes(dir + L"\\" + file) + FileBytes(dir + L"\\3\\" + file);
  }
  // Rounds up: 1025 bytes give 2 KB and 0 bytes give 0. Values beyond a DWORD are clamped to its
  // maximum.
  const ULONGLONG kb = (bytes + 1023) / 1024;
  return kb > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(kb);
}

// Balances a successful CoInitialize on this thread.
struct ComApartment {
  // The result is kept so that the destructor calls CoUninitialize only when this call succeeded.
  HRESULT hr = CoInitialize(nullptr);
  ~ComApartment() {
    if (SUCCEEDED(hr)) CoUninitialize();
  }
};

}  // namespace

void CreateShortcut(const wchar_t* linkPath, const wchar_t* targetPath) {
  // S_FALSE (already initialised here) works as well and is balanced the same way.
  const ComApartment com;
  // When COM cannot be initialised, no shortcut is made and nothing is reported.
  if (FAILED(com.hr)) return;

  fw::ComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              link.put_void())))
    return;
  fw::ComPtr<IPersistFile> file;
  if (FAILED(link->QueryInterface(IID_IPersistFile, file.put_void()))) return;

  // The working directory is the target's folder: "C:\X\Uninstaller.exe" gives "C:\X", and a
  // target without a backslash gets an empty one.
  const std::wstring target = targetPath;
  const size_t slash = target.rfind(L'\\');
  const std::wstring workingDir = slash == std::wstring::npos ? std::wstring() : target.substr(0, slash);
  link->SetPath(target.c_str());
  link->SetWorkingDirectory(workingDir.c_str());
  // The results of SetPath, SetWorkingDirectory and Save are not checked, so a failure leaves no
  // link and no report.
  file->Save(linkPath, TRUE);
}

void RegisterUninstall(const InstallRequest& request, const wchar_t* startMenuDir, const wchar_t* shortcutPath) {
  char subkey[512];
  // %.255s caps the model name: 9 characters of "SOFTWARE\" plus 255 fit the 512-byte buffer.
  std::snprintf(subkey, sizeof(subkey), "SOFTWARE\\%.255s", request.szModelName);
  HKEY opened = nullptr;
  // KEY_WOW64_64KEY places the key in the 64-bit registry view even from a 32-bit build, as
  // RegisterInstalledApp also does.
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &opened, nullptr) != ERROR_SUCCESS)
    return;
  {
    // The key is closed at the end of this block, before the settings file and RunOnce are
    // touched.
    const fw::ScopedKey key(opened);
    char startMenu[256], uninstaller[256];
    fw::WideToAnsiBuffer(startMenu, sizeof(startMenu), startMenuDir);
    fw::WideToAnsiBuffer(uninstaller, sizeof(uninstaller), shortcutPath);
    SetText(opened, "Program Directory", request.szInstallDir);
    // Every mode other than 2 is recorded as "Chinese".
    SetText(opened, "Language", request.nLanguageMode == 2 ? "English" : "Chinese");
    SetText(opened, "PrinterName", request.szModelName);
    SetText(opened, "StartMenuDir", startMenu);
    SetText(opened, "Uninstaller", uninstaller);
    SetText(opened, "PrinterDriver", request.Names.DriverName);
    SetText(opened, "MonitorName", request.Names.MonitorName);
    SetText(opened, "PortName", request.Names.PortName);
  }

  char settings[512];
  // The installation directory is capped at 255 characters so the file name still fits.
  std::snprintf(settings, sizeof(settings), "%.255s\\Uninstall.ini", request.szInstallDir);
  WritePrivateProfileStringA("Print Settings", "PrinterName", request.szModelName, settings);

  HKEY runOnce = nullptr;
  // Removes any pending RunOnce entry of this name. If the key or the value is missing, nothing
  // changes.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunOnceKey, 0, KEY_READ | KEY_WRITE, &runOnce) == ERROR_SUCCESS) {
    const fw::ScopedKey key(runOnce);
    RegDeleteValueA(runOnce, kRunOnceValue);
  }
}

void CleanInstallDirectory(const char* installDir) {
  // Closed before an installation directory was chosen: nothing of ours is there.
  if (installDir == nullptr || installDir[0] == '\0') return;

  char pattern[512];
  // With "*.*" every entry is listed; only the top level is visited.
  std::snprintf(pattern, sizeof(pattern), "%.255s\\*.*", installDir);
  WIN32_FIND_DATAA entry;
  const fw::ScopedFind listing(FindFirstFileA(pattern, &entry));
  if (!listing) return;
  do {
    // Subfolders and their contents stay untouched.
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;  // also "." and ".."
    if (IsKept(entry.cFileName)) continue;
    char path[512];
    std::snprintf(path, sizeof(path), "%.255s\\%s", installDir, entry.cFileName);
    // A failed deletion, such as a file in use, is ignored and the loop goes on.
    DeleteFileA(path);
  } while (FindNextFileA(listing.get(), &entry));
}

std::wstring InstalledAppKey(const wchar_t* modelName) {
  // For model "X1" this yields "...\Uninstall\X1 Printer Driver".
  return std::wstring(kInstalledAppsKey) + modelName + kInstalledAppSuffix;
}

std::vector<std::wstring> ModelDriverFiles(const wchar_t* modelName) {
  const std::wstring model = modelName;
  // Same order and names as the StagedDriver fields: UI, Drv, GPC.
  return {model + L"UI.dll", model + L"Drv.dll", model + L"GPC.pcd"};
}

void RegisterInstalledApp(const InstallRequest& request) {
  const std::wstring model = fw::ToWide(request.szModelName);
  const std::wstring installDir = fw::ToWide(request.szInstallDir);
  HKEY opened = nullptr;
  const LONG status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, InstalledAppKey(model.c_str()).c_str(), 0, nullptr,
                                      REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &opened,
                                      nullptr);
  if (status != ERROR_SUCCESS) {
    // The log records the registry status code; no value is written.
    WriteInstallLog("RegCreateKeyEx Uninstall = %d\r\n", static_cast<int>(status));
    return;
  }
  const fw::ScopedKey key(opened);
  // The Start-menu folder's name, without the separator that joins it to the Start menu.
  const std::wstring displayName =
      StartMenuFolderName(request.nLanguageMode, request.hLangDll, model.c_str());
  const std::wstring uninstaller = installDir + L"\\Uninstaller.exe";
  SetWideText(opened, L"DisplayName", displayName);
  // The path is quoted so that a folder containing spaces still runs. The quiet form adds /S.
  SetWideText(opened, L"UninstallString", L"\"" + uninstaller + L"\"");
  SetWideText(opened, L"QuietUninstallString", L"\"" + uninstaller + L"\" /S");
  SetWideText(opened, L"DisplayIcon", uninstaller);
  SetWideText(opened, L"InstallLocation", installDir);
  SetWideText(opened, L"DisplayVersion", SETUP_VERSION_WIDE);
  // The estimate counts only the kept files of the installation directory, so it holds whether or
  // not the clean-up has run yet.
  SetDword(opened, L"EstimatedSize", EstimatedSizeKb(installDir, model));
  // Both flags are set to 1, so Windows offers neither modify nor repair for the entry.
  SetDword(opened, L"NoModify", 1);
  SetDword(opened, L"NoRepair", 1);
}
