/*
 * Removes what the installer left for one printer model. It deletes the local queues that use
 * "<model> Driver", then that driver in the x64 and x86 environments, then model-named files in
 * the driver directories, then the model's registry keys and its Start-menu shortcuts and folders,
 * and finally the contents of the installation folder. PlacesOfThisRun gathers the canonical
 * machine paths once, and ReadUninstallRecord takes the model from Uninstall.ini, or from the
 * folder's name when the key confirms it. RemoveInstallation runs the steps in that order. Each
 * step logs and counts into one RemovalResult and carries on past failures, and every path
 * comparison goes through CanonicalPath.
 */
#include "uninstaller/removal.h"

#include <shlobj.h>
#include <winspool.h>

#include <cstdio>

#include "fw/fw.h"
#include "install/install_log.h"
#include "install/staging.h"
#include "install/uninstall.h"
#include "ui/catalogue.h"
#include "payload/safe_names.h"

namespace {

constexpr wchar_t kSettingsFile[] = L"Uninstall.ini";
// Every Start-menu name is built in modes 0, 1 and 2, so a folder or shortcut made in any of them
// is recognized.
constexpr int kLanguageModes = 3;
// EmptyFolder is called at depths 0 to 8 and enters no subfolder below that; a deeper folder that
// is not empty is then kept by RemoveFolderLogged.
constexpr int kMaxFolderDepth = 8;
// A queue deleted a moment ago may still hold its driver.
constexpr int kDriverAttempts = 3;
// Up to three attempts, with the pause only before a retry that follows an in-use error, so at
// most 1 s of waiting per environment.
constexpr DWORD kDriverRetryMs = 500;
// A folder held open by another program for a moment: up to 2 s.
constexpr int kFolderAttempts = 20;
constexpr DWORD kFolderRetryMs = 100;

// Both environments are searched whatever the bitness of this process.
const wchar_t* const kEnvironments[] = {L"Windows x64", L"Windows NT x86"};

std::string Ansi(const std::wstring& text) { return fw::ToAnsi(text.c_str()); }

// One log line and one count per outcome; the counts later decide the exit code.
void LogRemoved(RemovalResult& result, const char* format, const std::wstring& what) {
  WriteInstallLog(format, Ansi(what).c_str());
  ++result.removed;
}

void LogFailed(RemovalResult& result, const char* format, DWORD error) {
  WriteInstallLog(format, static_cast<int>(error));
  ++result.failed;
}

std::wstring DriverNameOf(const wchar_t* model) { return std::wstring(model) + L" Driver"; }

// Ordinal, case-ignoring and independent of the user's locale; -1 means null-terminated.
bool SameText(const wchar_t* a, const wchar_t* b) { return CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL; }

// The model as a name the installer could have used: one safe path component that
// fits its 256-byte buffers in the ANSI code page, the same when converted back.
bool IsUsableModel(const wchar_t* model) {
  const std::string ansi = Ansi(model);
  // The round trip refuses a model with characters the ANSI code page cannot hold, because the
  // converted text then differs from the original.
  return ansi.size() < 256 && IsSafePathComponent(ansi.c_str()) && fw::ToWide(ansi.c_str()) == model;
}

bool IsPlainFolder(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  // A junction or symbolic link is not taken as a plain folder, so nothing reached through it is
  // treated as the installer's folder.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) && !(a & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring ShellFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  // On failure the place stays empty, and SamePath never matches an empty path.
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return std::wstring();
  return CanonicalPath(path);
}

// A REG_SZ value of the key into a buffer of MAX_PATH characters; empty when missing or too long.
void ReadKeyText(HKEY key, const wchar_t* name, wchar_t (&text)[MAX_PATH]) {
  // The size is in bytes, as RegGetValueW expects; a value too long for the buffer fails and
  // leaves the text empty.
  DWORD size = sizeof(text);
  if (RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS) text[0] = L'\0';
}

// Reads the model's key into the record; false when there is none.
bool ReadModelKey(const wchar_t* model, UninstallRecord& record) {
  HKEY opened = nullptr;
  const std::wstring subkey = std::wstring(L"SOFTWARE\\") + model;
  // KEY_WOW64_64KEY reads the 64-bit view even from a 32-bit process.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &opened) != ERROR_SUCCESS)
    return false;
  const fw::ScopedKey key(opened);
  wchar_t printerName[MAX_PATH];
  ReadKeyText(opened, L"PrinterName", printerName);
  // A key that names another printer is not this installation's record.
  if (printerName[0] != L'\0' && !SameText(printerName, model)) return false;
  ReadKeyText(opened, L"Program Directory", record.szProgramDirectory);
  ReadKeyText(opened, L"StartMenuDir", record.szStartMenuDir);
  ReadKeyText(opened, L"Uninstaller", record.szShortcut);
  return true;
}

// The local queues at level 2; empty when the spooler cannot list them.
std::vector<BYTE> LocalQueues(DWORD& count) {
  DWORD needed = 0;
  count = 0;
  // The first call only learns the needed size.
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  // needed == 0 means there are no queues. If a queue is added between the two calls, the second
  // call fails and the list is treated as empty; count is zeroed so that callers loop zero times.
  if (needed == 0 || !EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count)) {
    count = 0;
    buffer.clear();
  }
  return buffer;
}

bool DriverRegistered(const wchar_t* environment, const std::wstring& driver) {
  DWORD needed = 0, count = 0;
  std::wstring env = environment;
  // The API takes a non-const string, so a writable copy is passed.
  EnumPrinterDriversW(nullptr, &env[0], 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  if (needed == 0 || !EnumPrinterDriversW(nullptr, &env[0], 1, buffer.data(), needed, &needed, &count)) return false;
  const auto* info = reinterpret_cast<const DRIVER_INFO_1W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i)
    if (info[i].pName && SameText(info[i].pName, driver.c_str())) return true;
  return false;
}

std::wstring DriverDirectory(const wchar_t* environment) {
  wchar_t dir[MAX_PATH] = {};
  DWORD needed = 0;
  std::wstring env = environment;
  if (!GetPrinterDriverDirectoryW(nullptr, &env[0], 1, reinterpret_cast<BYTE*>(dir), sizeof(dir), &needed))
    return std::wstring();
  return CanonicalPath(dir);
}

void DeleteFileLogged(const std::wstring& path, RemovalResult& result) {
  // A missing file counts as neither removed nor failed.
  if (!Exists(path)) return;
  if (DeleteFileW(path.c_str())) {
    LogRemoved(result, "**** Delete File=%s\r\n", path);
  } else {
    WriteInstallLog("**** Keep File=%s\r\n", Ansi(path).c_str());
    LogFailed(result, "DeleteFile = %d\r\n", GetLastError());
  }
}

// Removes an emptied folder. One that still holds something is kept: what failed in it
// was counted already, and what else is in it is not the installer's. The shell may
// still be looking at a Start-menu folder whose shortcut was just deleted.
void RemoveFolderLogged(const std::wstring& folder, RemovalResult& result) {
  const DWORD error = fw::RetryWhileHeld([&] { return RemoveDirectoryW(folder.c_str()) != FALSE; },
                                         kFolderAttempts, kFolderRetryMs);
  if (error == ERROR_SUCCESS) {
    LogRemoved(result, "**** Remove Folder=%s\r\n", folder);
    return;
  }
  WriteInstallLog("**** Keep Folder=%s\r\n", Ansi(folder).c_str());
  // A folder that is not empty is kept without counting a failure.
  if (error != ERROR_DIR_NOT_EMPTY) LogFailed(result, "RemoveDirectory = %d\r\n", error);
}

// Files and subfolders of dir, except keep; a linked folder is removed as a link.
void EmptyFolder(const std::wstring& dir, const std::wstring& keep, int depth, RemovalResult& result) {
  WIN32_FIND_DATAW entry;
  const fw::ScopedFind listing(FindFirstFileW((dir + L"\\*").c_str(), &entry));
  // A missing or unreadable folder is left as it is.
  if (!listing) return;
  do {
    const std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring path = dir + L"\\" + name;
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      // The keep file, the running program in this file's use, stays in the folder because it
      // cannot be deleted while it runs.
      if (!SamePath(path, keep)) {
        // Read-only files of the package are ours as well.
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileLogged(path, result);
      }
      continue;
    }
    // A linked folder is not entered, so the contents of its target stay untouched;
    // RemoveFolderLogged then removes only the link itself.
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && depth < kMaxFolderDepth)
      EmptyFolder(path, keep, depth + 1, result);
    RemoveFolderLogged(path, result);
  } while (FindNextFileW(listing.get(), &entry));
}

}  // namespace

std::wstring CanonicalPath(const std::wstring& path) {
  // Only "X:\..." paths: no relative, device or network paths.
  if (path.size() < 3 || path[1] != L':' || path[2] != L'\\') return std::wstring();
  wchar_t full[MAX_PATH];
  DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
  // A result of MAX_PATH or more is the size needed, meaning the path was too long.
  if (n == 0 || n >= MAX_PATH) return std::wstring();
  wchar_t longName[MAX_PATH];
  n = GetLongPathNameW(full, longName, MAX_PATH);
  // GetLongPathNameW fails for a path that does not exist, so the full path is kept and such paths
  // still compare.
  std::wstring canonical = (n > 0 && n < MAX_PATH) ? longName : full;
  while (canonical.size() > 3 && canonical.back() == L'\\') canonical.pop_back();
  return canonical;
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
  const std::wstring ca = CanonicalPath(a), cb = CanonicalPath(b);
  // Two paths that cannot be made canonical never count as the same, even when both are empty.
  return !ca.empty() && SameText(ca.c_str(), cb.c_str());
}

std::wstring ParentFolder(const std::wstring& path) {
  const size_t slash = path.find_last_of(L'\\');
  // "C:\A\B" gives "C:\A", but "C:\A" gives "C:", which CanonicalPath rejects.
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring LastComponent(const std::wstring& path) {
  const size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

RemovalPlaces PlacesOfThisRun(HMODULE textModule) {
  RemovalPlaces places;
  wchar_t exe[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  // A truncated path leaves ownExe and ownFolder empty, and ReadUninstallRecord then reports
  // nothing to remove.
  if (n > 0 && n < MAX_PATH) places.ownExe = CanonicalPath(exe);
  places.ownFolder = ParentFolder(places.ownExe);
  places.programFiles = ShellFolder(CSIDL_PROGRAM_FILES);
  for (int csidl : {CSIDL_STARTMENU, CSIDL_COMMON_STARTMENU}) {
    const std::wstring menu = ShellFolder(csidl);
    if (!menu.empty()) places.startMenus.push_back(menu);
  }
  places.textModule = textModule;
  return places;
}

bool ReadUninstallRecord(const RemovalPlaces& places, UninstallRecord& record) {
  // Starts from all-empty texts and false flags.
  record = UninstallRecord{};
  if (places.ownFolder.empty()) return false;
  const std::wstring settings = places.ownFolder + L"\\" + kSettingsFile;
  // Read into room for more than a name can have, so that a longer one is refused
  // rather than cut into some other name.
  wchar_t model[kInstallTextSize * 2] = {};
  if (Exists(settings))
    GetPrivateProfileStringW(L"Print Settings", L"PrinterName", L"", model, kInstallTextSize * 2, settings.c_str());
  // With the doubled buffer, a name of kInstallTextSize characters or more arrives intact and is
  // refused here instead of being cut short.
  if (model[0] != L'\0' && (wcslen(model) >= kInstallTextSize || !IsUsableModel(model))) {
    WriteInstallLog("**** Unusable PrinterName=%s\r\n", Ansi(model).c_str());
    model[0] = L'\0';
  }
  record.bIniFound = model[0] != L'\0';
  if (!record.bIniFound) {
    // Without the file, the folder is named after the model; its key must confirm it.
    const std::wstring folderName = LastComponent(places.ownFolder);
    if (folderName.size() >= kInstallTextSize || !IsUsableModel(folderName.c_str())) return false;
    // copy writes no terminator, so the next line adds it.
    folderName.copy(model, folderName.size());
    model[folderName.size()] = L'\0';
  }
  // The key's texts are read even when the file named the model.
  record.bKeyFound = ReadModelKey(model, record);
  // Without the file, the model is only trusted when its key exists and names no other printer.
  if (!record.bIniFound && !record.bKeyFound) return false;
  // The name is shorter than kInstallTextSize and the record was zeroed, so the whole name is
  // copied and terminated.
  wcsncpy(record.szModelName, model, kInstallTextSize - 1);
  return true;
}

void DeleteModelQueues(const wchar_t* model, RemovalResult& result) {
  const std::wstring driver = DriverNameOf(model);
  DWORD count = 0;
  const std::vector<BYTE> buffer = LocalQueues(count);
  const auto* queues = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    const PRINTER_INFO_2W& queue = queues[i];
    if (queue.pPrinterName == nullptr || queue.pDriverName == nullptr) continue;
    // Queues are chosen by their driver alone, whatever the queue is called.
    if (!SameText(queue.pDriverName, driver.c_str())) continue;
    // A writable copy of the name, because OpenPrinterW takes a non-const string.
    std::wstring name = queue.pPrinterName;
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(&name[0], &printer, &access)) {
      LogFailed(result, "OpenPrinter = %d\r\n", GetLastError());
      continue;
    }
    const BOOL deleted = DeletePrinter(printer);
    // The error is read before ClosePrinter can overwrite it.
    const DWORD error = GetLastError();
    ClosePrinter(printer);
    if (deleted) {
      LogRemoved(result, "**** Delete Printer=%s\r\n", name);
    } else {
      WriteInstallLog("**** Keep Printer=%s\r\n", Ansi(name).c_str());
      LogFailed(result, "DeletePrinter = %d\r\n", error);
    }
  }
}

void DeleteModelDriver(const wchar_t* model, RemovalResult& result) {
  std::wstring driver = DriverNameOf(model);
  for (const wchar_t* environment : kEnvironments) {
    // An environment without the driver is skipped without counting.
    if (!DriverRegistered(environment, driver)) continue;
    std::wstring env = environment;
    DWORD flags = DPD_DELETE_UNUSED_FILES;
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < kDriverAttempts; ++attempt) {
      if (attempt > 0 && error == ERROR_PRINTER_DRIVER_IN_USE) Sleep(kDriverRetryMs);
      error = DeletePrinterDriverExW(nullptr, &env[0], &driver[0], flags, 0) ? ERROR_SUCCESS : GetLastError();
      // A spooler that cannot delete files with the driver (Wine's) still removes the
      // driver itself; its model-named files go in the next step.
      if (error == ERROR_INVALID_PARAMETER && flags != 0) {
        flags = 0;
        continue;
      }
      // Any other error, or success, is final.
      if (error != ERROR_PRINTER_DRIVER_IN_USE) break;
    }
    if (error == ERROR_SUCCESS) {
      LogRemoved(result, "**** Delete Driver=%s\r\n", env);
    } else {
      WriteInstallLog("**** Keep Driver=%s\r\n", Ansi(env).c_str());
      LogFailed(result, "DeletePrinterDriverEx = %d\r\n", error);
    }
  }
}

void DeleteModelFiles(const wchar_t* model, RemovalResult& result) {
  const std::wstring driver = DriverNameOf(model);
  for (const wchar_t* environment : kEnvironments) {
    const std::wstring dir = DriverDirectory(environment);
    if (dir.empty()) continue;
    // The spooler's own copies serve a driver that is still registered.
    const bool driverGone = !DriverRegistered(environment, driver);
    for (const std::wstring& file : ModelDriverFiles(model)) {
      DeleteFileLogged(dir + L"\\" + file, result);
      // The version-3 copies are touched only once the driver is gone.
      if (driverGone) DeleteFileLogged(dir + L"\\3\\" + file, result);
    }
  }
}

void DeleteModelKeys(const wchar_t* model, RemovalResult& result) {
  const std::wstring keys[] = {std::wstring(L"SOFTWARE\\") + model, InstalledAppKey(model)};
  for (const std::wstring& key : keys) {
    // A key that is already missing is not logged.
    const LONG status = RegDeleteKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), KEY_WOW64_64KEY, 0);
    if (status == ERROR_SUCCESS) {
      LogRemoved(result, "**** Delete Key=%s\r\n", key);
    } else if (status != ERROR_FILE_NOT_FOUND) {
      WriteInstallLog("**** Keep Key=%s\r\n", Ansi(key).c_str());
      LogFailed(result, "RegDeleteKeyEx = %d\r\n", static_cast<DWORD>(status));
    }
  }
}

bool IsStartMenuFolder(const std::wstring& folder, const wchar_t* model, const RemovalPlaces& places) {
  // The path is made canonical first so that ".." and short names cannot change which folder is
  // compared.
  const std::wstring canonical = CanonicalPath(folder);
  if (canonical.empty()) return false;
  bool inStartMenu = false;
  for (const std::wstring& menu : places.startMenus)
    if (SamePath(ParentFolder(canonical), menu)) inStartMenu = true;
  if (!inStartMenu) return false;
  for (int mode = 0; mode < kLanguageModes; ++mode) {
    const std::wstring name = StartMenuFolderName(mode, places.textModule, model);
    if (SameText(LastComponent(canonical).c_str(), name.c_str())) return true;
  }
  return false;
}

bool IsUninstallShortcut(const std::wstring& shortcut, const wchar_t* model, const RemovalPlaces& places) {
  // The shortcut's folder must qualify first; then its full path must equal a name built for one
  // of the modes.
  const std::wstring folder = ParentFolder(CanonicalPath(shortcut));
  if (!IsStartMenuFolder(folder, model, places)) return false;
  for (int mode = 0; mode < kLanguageModes; ++mode)
    if (SamePath(shortcut, UninstallShortcutPath(mode, places.textModule, folder.c_str()))) return true;
  return false;
}

void DeleteStartMenuEntries(const UninstallRecord& record, const RemovalPlaces& places, RemovalResult& result) {
  const wchar_t* model = record.szModelName;
  // Where the installer would have made the folder, in every language mode, and where
  // the key says it made it when that is one of those places.
  std::vector<std::wstring> folders;
  // Two Start menus and three modes give up to six candidates, plus the key's folder.
  for (const std::wstring& menu : places.startMenus)
    for (int mode = 0; mode < kLanguageModes; ++mode)
      folders.push_back(menu + StartMenuFolderSuffix(mode, places.textModule, model));
  // A key folder that is not a recognized Start-menu folder is only logged, never used.
  if (record.szStartMenuDir[0] != L'\0') {
    if (IsStartMenuFolder(record.szStartMenuDir, model, places))
      folders.push_back(CanonicalPath(record.szStartMenuDir));
    else
      WriteInstallLog("**** Not A Start Menu Folder=%s\r\n", Ansi(record.szStartMenuDir).c_str());
  }
  // The key's shortcut is one of the names below when the installer wrote it.
  if (record.szShortcut[0] != L'\0' && !IsUninstallShortcut(record.szShortcut, model, places))
    WriteInstallLog("**** Not An Uninstall Shortcut=%s\r\n", Ansi(record.szShortcut).c_str());
  // The key's folder may equal a built one, and two modes may give the same name, so each folder
  // is handled once.
  std::vector<std::wstring> done;
  for (const std::wstring& folder : folders) {
    if (!IsPlainFolder(folder)) continue;
    bool seen = false;
    for (const std::wstring& d : done) seen = seen || SamePath(d, folder);
    if (seen) continue;
    done.push_back(folder);
    for (int mode = 0; mode < kLanguageModes; ++mode)
      DeleteFileLogged(UninstallShortcutPath(mode, places.textModule, folder.c_str()), result);
    // The folder stays when something else is still in it.
    RemoveFolderLogged(folder, result);
  }
}

bool IsInstallationFolder(const wchar_t* model, const RemovalPlaces& places) {
  const std::wstring& folder = places.ownFolder;
  if (folder.empty() || places.programFiles.empty() || !IsPlainFolder(folder)) return false;
  if (!SameText(LastComponent(folder).c_str(), model)) return false;
  // For "C:\Program Files\X\M" with model M, the grandparent "C:\Program Files" must be Program
  // Files.
  return SamePath(ParentFolder(ParentFolder(folder)), places.programFiles);
}

void EmptyInstallationFolder(const RemovalPlaces& places, RemovalResult& result) {
  EmptyFolder(places.ownFolder, places.ownExe, 0, result);
}

RemovalResult RemoveInstallation(const UninstallRecord& record, const RemovalPlaces& places) {
  RemovalResult result;
  const wchar_t* model = record.szModelName;
  // Queues go first, so the driver is no longer held by them when it is deleted.
  DeleteModelQueues(model, result);
  DeleteModelDriver(model, result);
  DeleteModelFiles(model, result);
  DeleteModelKeys(model, result);
  DeleteStartMenuEntries(record, places, result);
  // This is decided from places alone, so the key deleted above does not matter here.
  result.installationFolder = IsInstallationFolder(model, places);
  if (result.installationFolder) {
    // A different program directory named by the key is only logged, never removed.
    if (record.szProgramDirectory[0] != L'\0' && !SamePath(record.szProgramDirectory, places.ownFolder))
      WriteInstallLog("**** Other Program Directory Left=%s\r\n", Ansi(record.szProgramDirectory).c_str());
    EmptyInstallationFolder(places, result);
  } else {
    WriteInstallLog("**** Not An Installation Folder=%s\r\n", Ansi(places.ownFolder).c_str());
  }
  return result;
}
