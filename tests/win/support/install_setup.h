// Set-up for the installation tests, and checks that look at the spooler, the
// registry and the file system from outside the code under test.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <winspool.h>

#include <cstdlib>
#include <cwchar>
#include <cstring>
#include <string>
#include <map>
#include <vector>

#include "app/app.h"
#include "app/wizard_dlg.h"
#include "detect/usb_detect.h"
#include "fw/fw.h"
#include "install/install_log.h"
#include "install/install_request.h"
#include "payload/installer_names.h"
#include "payload/model_table.h"
#include "payload/package.h"
#include "support/wine_fixture.h"

// Stand-ins for the spooler seam: the refusals the spooler here never gives.
constexpr DWORD kRefusal = ERROR_ACCESS_DENIED;

// Always fails with kRefusal, whatever it is passed.
inline BOOL WINAPI RefuseDriver(LPWSTR, DWORD, LPBYTE) {
  SetLastError(kRefusal);
  return FALSE;
}

// Always fails, with kRefusal and a null handle.
inline HANDLE WINAPI RefuseQueue(LPWSTR, DWORD, LPBYTE) {
  SetLastError(kRefusal);
  return nullptr;
}

// Row 1 of the shipped model table.
inline PrinterModel Tl420Row() {
  // Fields not set below, such as PrintMode and Media, stay zero, and the queue checks then expect
  // them as DWORD 0.
  PrinterModel m{};
  std::strcpy(m.ModelName, "TL420");
  std::strcpy(m.CommandSet, "TSC");
  std::strcpy(m.GpdFile, "TSC.GPD");
  std::strcpy(m.VidPid, "vid_3a7c&pid_0420");
  m.Resolution = 203;
  std::strcpy(m.HardwareID, "TL420_USB_Printer");
  m.PageWidth = 1000;
  m.PageHeight = 1500;
  m.SpeedMin = 2;
  m.SpeedMax = 6;
  m.Speed = 4;
  return m;
}

// Makes model the one being installed, as the controller does before the worker starts.
inline void SelectModel(const PrinterModel& model, int index = 1) {
  // Sets the table row, the selected index and the selected name together, so all three globals
  // name the same model.
  ModelTable[index] = model;
  SelectedModelIndex = index;
  std::strcpy(SelectedModelName, model.ModelName);
}

inline void SetInstallerNames(const char* driver, const char* port) {
  // Zeroed first, so every name not set here is empty rather than left over from an earlier test.
  std::memset(&InstallerNames, 0, sizeof(InstallerNames));
  std::strcpy(InstallerNames.MonitorFilePrefix, "Label Printer");
  std::strcpy(InstallerNames.DriverName, driver);
  std::strcpy(InstallerNames.MonitorName, "Label USB Printer Monitor");
  std::strcpy(InstallerNames.PortName, port);
  std::strcpy(InstallerNames.ProgramFolder, "MerrowPrinterDriver");
  std::strcpy(InstallerNames.LanguageDll, "ENGLISH.DLL");
}

// A request for model as the controller would build it, with the current InstallerNames.
inline InstallRequest RequestFor(const PrinterModel& model, const std::string& installDir = "",
                                 const std::string& devicePath = "", int languageMode = 2) {
  // r.Names is a copy of InstallerNames taken at this call, so SetInstallerNames must run before
  // it.
  InstallRequest r{};
  fw::CopyText(r.szModelName, sizeof(r.szModelName), model.ModelName);
  r.Model = model;
  fw::CopyText(r.szDevicePath, sizeof(r.szDevicePath), devicePath.c_str());
  fw::CopyText(r.szInstallDir, sizeof(r.szInstallDir), installDir.c_str());
  r.nLanguageMode = languageMode;
  r.Names = InstallerNames;
  return r;
}

// Records what the installation reports; answers a port question with port (empty: no).
struct RecordingObserver : InstallObserver {
  std::vector<int> results;
  std::string port;
  int portQuestions = 0;
  // Each reported result is appended in order, so a test can check both the count and the
  // sequence.
  void OnInstallResult(int result) override { results.push_back(result); }
  // Counts every question. An empty port answers no; otherwise the port name is copied in and the
  // answer is yes.
  bool ChoosePort(char (&portName)[kInstallTextSize]) override {
    ++portQuestions;
    if (port.empty()) return false;
    fw::CopyText(portName, sizeof(portName), port.c_str());
    return true;
  }
};

inline std::wstring StartMenu() {
  wchar_t path[MAX_PATH] = {};
  // Empty when the shell cannot give the folder, since the buffer starts zeroed.
  SHGetFolderPathW(nullptr, CSIDL_STARTMENU, nullptr, 0, path);
  return path;
}

inline bool IsDirectory(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

inline std::string DefaultPrinter() {
  char name[256] = {};
  DWORD size = sizeof(name);
  // size carries the buffer's capacity into the call. An empty string means there is no default
  // printer or the call failed.
  return GetDefaultPrinterA(name, &size) ? name : "";
}

// Where an installation of model goes with the shipped configuration.
inline std::string InstallDirOf(const char* model) {
  char dir[256] = {};
  // %ProgramFiles% expanded, then the shipped program folder and the model name, so model "TL420"
  // ends the path in \TL420.
  ExpandEnvironmentStringsA((std::string("%ProgramFiles%\\MerrowPrinterDriver\\") + model).c_str(), dir,
                            sizeof(dir));
  return dir;
}

// The names of the files (not folders) in a folder.
inline std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA entry;
  // Directories, including "." and "..", are skipped. A missing folder gives an empty list, and
  // the order is whatever the find calls return.
  HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &entry);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(entry.cFileName);
  } while (FindNextFileA(h, &entry));
  FindClose(h);
  return names;
}

inline std::string DriverDirectory() {
  char dir[256] = {};
  DWORD needed = 0;
  // A null environment asks for the caller's own environment.
  GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(dir), sizeof(dir), &needed);
  return dir;
}

// Inflates the embedded package's entry into path; false when there is no such entry.
inline bool ExtractPackageEntry(const char* name, const std::string& path) {
  unsigned char* package = nullptr;
  int size = 0;
  LoadPackage(package, size);
  bool found = false;
  if (package) {
    // Only the first entry with that name counts, and only if it inflates fully; the package
    // buffer is freed either way.
    WalkPackage(package, static_cast<size_t>(size), [&](const PackageEntry& e) {
      if (!found && _stricmp(e.szName, name) == 0)
        found = InflateToFile(path.c_str(), e.pStream, e.nCompressedSize) == kInflateOk;
    });
  }
  std::free(package);
  return found;
}

// Points the install log at a fresh file of the scratch folder and answers its path.
inline std::string FreshInstallLog(const char* name) {
  const std::string path = MakeScratchDir("logs") + name;
  // Deleting first means the log holds only what this test writes.
  DeleteFileA(path.c_str());
  SetInstallLogPath(path.c_str());
  return path;
}

// The log's messages as the file holds them: each "\r\n" of a format becomes "\r\r\n".
inline std::string LogLine(const std::string& text) { return text + "\r\r\n"; }

// The lines of the install log, split after each message's "\r\r\n".
inline std::vector<std::string> LogLines(const std::string& path) {
  std::vector<std::string> lines;
  const std::string text = ReadWholeFile(path);
  size_t start = 0;
  // Splits at each "\r\r\n" and skips its 3 bytes. Text after the last terminator becomes a final
  // line, so "a\r\r\nb" gives "a" and "b", and an empty file gives no lines.
  for (size_t end; (end = text.find("\r\r\n", start)) != std::string::npos; start = end + 3)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

struct PrinterHandle {
  HANDLE h = nullptr;
  // Opens with no requested defaults. On failure h is left null, and the handle cannot be copied,
  // so it is closed exactly once.
  explicit PrinterHandle(const std::string& name) {
    std::wstring w(name.begin(), name.end());
    if (!OpenPrinterW(&w[0], &h, nullptr)) h = nullptr;
  }
  ~PrinterHandle() {
    if (h) ClosePrinter(h);
  }
  PrinterHandle(const PrinterHandle&) = delete;
  PrinterHandle& operator=(const PrinterHandle&) = delete;
};

// Level-2 information of a queue; empty when it cannot be read.
inline std::vector<BYTE> QueueInfo(const std::string& name) {
  PrinterHandle printer(name);
  std::vector<BYTE> buffer;
  if (!printer.h) return buffer;
  DWORD needed = 0;
  // The first call only learns the size; the buffer is cleared when that size is zero or the
  // second call fails.
  GetPrinterW(printer.h, 2, nullptr, 0, &needed);
  buffer.resize(needed);
  if (!needed || !GetPrinterW(printer.h, 2, buffer.data(), needed, &needed)) buffer.clear();
  return buffer;
}

inline std::vector<std::wstring> QueueNames() {
  std::vector<std::wstring> names;
  DWORD needed = 0, count = 0;
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &count);
  // The extra bytes keep the buffer non-empty when no queue exists and needed stays zero.
  std::vector<BYTE> buffer(needed + 4);
  if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), needed, &needed, &count)) return names;
  const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) names.push_back(info[i].pPrinterName);
  return names;
}

inline void DeleteQueue(const std::string& name) {
  std::wstring w(name.begin(), name.end());
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE h = nullptr;
  // Deleting needs full access; a queue that cannot be opened that way is skipped without an
  // error.
  if (!OpenPrinterW(&w[0], &h, &defaults)) return;
  DeletePrinter(h);
  ClosePrinter(h);
}

inline void DeleteAllQueues() {
  // Names are narrowed character by character, the reverse of WideOf.
  for (const std::wstring& name : QueueNames()) DeleteQueue(std::string(name.begin(), name.end()));
}

// The file name part of a path.
inline std::wstring BaseName(const wchar_t* path) {
  // A null path gives an empty name. Both slash kinds count as separators, so C:\x\y.dll gives
  // y.dll.
  std::wstring p = path ? path : L"";
  const size_t slash = p.find_last_of(L"\\/");
  return slash == std::wstring::npos ? p : p.substr(slash + 1);
}

// A driver registration as the spooler lists it, with the file names only.
struct RegisteredDriver {
  bool found = false;
  std::wstring driverFile, dataFile, configFile;
};

inline RegisteredDriver FindDriver(const wchar_t* environment, const std::wstring& name) {
  RegisteredDriver d;
  DWORD needed = 0, count = 0;
  std::wstring env = environment;
  EnumPrinterDriversW(nullptr, &env[0], 2, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed + 4);
  if (!EnumPrinterDriversW(nullptr, &env[0], 2, buffer.data(), needed, &needed, &count)) return d;
  const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
  // Every entry with the name is read, so if the spooler lists it more than once the last one is
  // kept.
  for (DWORD i = 0; i < count; ++i) {
    if (name != info[i].pName) continue;
    d.found = true;
    d.driverFile = BaseName(info[i].pDriverPath);
    d.dataFile = BaseName(info[i].pDataFile);
    d.configFile = BaseName(info[i].pConfigFile);
  }
  return d;
}

// A printer data value: its type and bytes, read with the wide or narrow call.
struct PrinterData {
  DWORD type = 0;
  std::string bytes;
  bool found = false;
};

inline PrinterData ReadPrinterData(const std::string& queue, const char* value, bool wide) {
  PrinterData d;
  PrinterHandle printer(queue);
  if (!printer.h) return d;
  BYTE buffer[1024] = {};
  DWORD needed = 0;
  DWORD rc;
  if (wide) {
    // wide selects GetPrinterDataW or GetPrinterDataA; for the wide call the value name is widened
    // character by character.
    std::wstring w(value, value + std::strlen(value));
    rc = GetPrinterDataW(printer.h, &w[0], &d.type, buffer, sizeof(buffer), &needed);
  } else {
    rc = GetPrinterDataA(printer.h, const_cast<LPSTR>(value), &d.type, buffer, sizeof(buffer), &needed);
  }
  if (rc != ERROR_SUCCESS) return d;
  d.found = true;
  // bytes keeps exactly the reported length, terminators and all, for comparison with Dword, AnsiZ
  // and WideZ.
  d.bytes.assign(reinterpret_cast<const char*>(buffer), needed);
  return d;
}

// Dword gives the value's 4 bytes in memory order. AnsiZ adds one zero byte, and WideZ keeps the
// wide terminator, so WideZ(L"ab") holds three wide characters' worth of bytes.
inline std::string Dword(DWORD v) { return std::string(reinterpret_cast<const char*>(&v), sizeof(v)); }
inline std::string AnsiZ(const std::string& s) { return s + '\0'; }
inline std::string WideZ(const std::wstring& s) {
  return std::string(reinterpret_cast<const char*>(s.c_str()), (s.size() + 1) * sizeof(wchar_t));
}

inline std::wstring WideOf(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// The queue as an installation of model leaves it: its record, default paper and printer data.
inline void ExpectInstalledQueue(const std::string& queue, const PrinterModel& model, const char* driver,
                                 const char* port, const std::string& devicePath) {
  // The share name equals the queue name, yet the shared attribute must be off. The devmode
  // carries a user paper size with the model's width and length and the form name Custom.
  SCOPED_TRACE("queue " + queue);
  const std::vector<BYTE> buffer = QueueInfo(queue);
  ASSERT_FALSE(buffer.empty());
  const auto& info = *reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  EXPECT_EQ(WideOf(queue), info.pPrinterName);
  EXPECT_EQ(WideOf(queue), info.pShareName);
  EXPECT_EQ(WideOf(port), info.pPortName);
  EXPECT_EQ(WideOf(driver), info.pDriverName);
  EXPECT_EQ(std::wstring(L"WinPrint"), info.pPrintProcessor);
  EXPECT_EQ(std::wstring(L"RAW"), info.pDatatype);
  EXPECT_TRUE(info.Attributes & PRINTER_ATTRIBUTE_DEFAULT) << info.Attributes;
  EXPECT_FALSE(info.Attributes & PRINTER_ATTRIBUTE_SHARED) << info.Attributes;

  ASSERT_NE(nullptr, info.pDevMode);
  EXPECT_TRUE(info.pDevMode->dmFields & DM_PAPERSIZE);
  EXPECT_EQ(DMPAPER_USER, info.pDevMode->dmPaperSize);
  EXPECT_EQ(model.PageWidth, info.pDevMode->dmPaperWidth);
  EXPECT_EQ(model.PageHeight, info.pDevMode->dmPaperLength);
  EXPECT_EQ(std::wstring(L"Custom"), info.pDevMode->dmFormName);

  wchar_t form[64];
  // The user form text is the width, the height and two zeros; for the TL420 row it is "1000 1500
  // 0 0".
  swprintf(form, 64, L"%d %d 0 0", model.PageWidth, model.PageHeight);
  // Only UserForm is read with the wide call and compared as a wide string. The other values are
  // narrow, with DWORDs compared as raw bytes and strings with one zero byte.
  struct Value {
    const char* name;
    bool wide;
    DWORD type;
    std::string bytes;
  } const values[] = {
      {"DevicePath", false, REG_SZ, AnsiZ(devicePath)},
      {"VidAndPid", false, REG_SZ, AnsiZ(model.VidPid)},
      {"Speed", false, REG_DWORD, Dword(model.Speed)},
      {"SpeedMin", false, REG_DWORD, Dword(model.SpeedMin)},
      {"SpeedMax", false, REG_DWORD, Dword(model.SpeedMax)},
      {"PrintMode", false, REG_DWORD, Dword(model.PrintMode)},
      {"Media", false, REG_DWORD, Dword(model.Media)},
      {"UserForm", true, REG_SZ, WideZ(form)},
      {"Language", false, REG_SZ, AnsiZ(InstallerNames.LanguageDll)},
  };
  for (const Value& v : values) {
    SCOPED_TRACE(v.name);
    const PrinterData d = ReadPrinterData(queue, v.name, v.wide);
    ASSERT_TRUE(d.found);
    EXPECT_EQ(v.type, d.type);
    EXPECT_EQ(v.bytes, d.bytes);
  }
}

// A shell link as the shell reads it back.
struct LinkInfo {
  bool loaded = false;
  std::wstring path, workingDir;
};

inline LinkInfo ReadShortcut(const std::wstring& link) {
  LinkInfo info;
  // COM is set up for this call alone; the inner block releases both interface pointers before
  // CoUninitialize.
  CoInitialize(nullptr);
  {
    fw::ComPtr<IShellLinkW> shell;
    fw::ComPtr<IPersistFile> file;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   shell.put_void())) &&
        SUCCEEDED(shell->QueryInterface(IID_IPersistFile, file.put_void())) &&
        SUCCEEDED(file->Load(link.c_str(), STGM_READ))) {
      wchar_t buf[MAX_PATH] = {};
      // SLGP_RAWPATH asks for the stored path without expanding environment variables. loaded
      // stays false if creating, querying or loading fails.
      shell->GetPath(buf, MAX_PATH, nullptr, SLGP_RAWPATH);
      info.path = buf;
      buf[0] = 0;
      shell->GetWorkingDirectory(buf, MAX_PATH);
      info.workingDir = buf;
      info.loaded = true;
    }
  }
  CoUninitialize();
  return info;
}

// The REG_SZ values of an HKLM key in the 64-bit view, by name.
inline std::map<std::string, std::string> KeyValues(const std::string& subkey) {
  std::map<std::string, std::string> values;
  HKEY key = nullptr;
  // KEY_WOW64_64KEY reads the 64-bit view even from a 32-bit test; a missing key gives an empty
  // map.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
    return values;
  for (DWORD i = 0;; ++i) {
    char name[256];
    BYTE data[1024] = {};
    DWORD nameSize = sizeof(name), dataSize = sizeof(data), type = 0;
    // Enumeration ends at the first error, which includes running out of values.
    if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS) break;
    // A value that is not a string fails the check but is still stored.
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type) << name;
    // dataSize is the length as stored, so the terminator is included whenever the value was
    // written with one.
    values.emplace(name, std::string(reinterpret_cast<const char*>(data), dataSize));
  }
  RegCloseKey(key);
  return values;
}

constexpr char kRunOnceKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

inline bool RunOnceValueExists(const char* value) {
  HKEY key = nullptr;
  // Opened without a view flag, unlike KeyValues.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunOnceKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  const bool found = RegQueryValueExA(key, value, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  return found;
}

inline void SetRunOnceValue(const char* value) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, kRunOnceKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                           nullptr, &key, nullptr));
  const char data[] = "C:\\somewhere\\Uninstaller.exe";
  // sizeof includes the terminating zero, so the value is stored with it.
  RegSetValueExA(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), sizeof(data));
  RegCloseKey(key);
}
