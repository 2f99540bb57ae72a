// setupinfo MODEL: prints what an installation of MODEL left on this machine —
// queues, driver, printer data, default printer, registry key, shortcut, settings
// file and install log — one fact per line, for people and for tests.
#include <windows.h>
#include <shlobj.h>
#include <winspool.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fw/fw.h"

namespace {

// n counts the terminating null, so the string gets n - 1 bytes; when n is 0 or 1 an empty line is
// printed.
void Print(const std::wstring& line) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, &utf8[0], n, nullptr, nullptr);
  std::printf("%s\n", utf8.c_str());
}

std::wstring Hex(DWORD v) {
  wchar_t buf[16];
  swprintf(buf, 16, L"%lx", static_cast<unsigned long>(v));
  return buf;
}

// REG_DWORD of 4 bytes prints as decimal; REG_SZ of an even size of at least 2 prints quoted with
// one trailing null removed or marked as missing; anything else is hex, e.g. REG_BINARY bytes 01
// ff give "type 3 bytes 01ff".
std::wstring DataText(DWORD type, const BYTE* data, DWORD size) {
  if (type == REG_DWORD && size == 4) return L"dword:" + std::to_wstring(*reinterpret_cast<const DWORD*>(data));
  if (type == REG_SZ && size >= 2 && size % 2 == 0) {
    std::wstring text(reinterpret_cast<const wchar_t*>(data), size / 2);
    const bool terminated = text.back() == L'\0';
    if (terminated) text.pop_back();
    return L"\"" + text + L"\"" + (terminated ? L"" : L" (no terminator)");
  }
  std::wstring bytes;
  for (DWORD i = 0; i < size; ++i) {
    wchar_t b[4];
    swprintf(b, 4, L"%02x", data[i]);
    bytes += b;
  }
  return L"type " + std::to_wstring(type) + L" bytes " + bytes;
}

template <class Info>
std::vector<BYTE> Enumerate(BOOL (*call)(BYTE*, DWORD, DWORD*, DWORD*), DWORD& count) {
  DWORD needed = 0;
  count = 0;
  call(nullptr, 0, &needed, &count);
  std::vector<BYTE> buf(needed + 4);
  if (!call(buf.data(), needed, &needed, &count)) count = 0;
  return buf;
}

void Printers(const std::wstring& model) {
  DWORD count = 0;
  auto buf = Enumerate<PRINTER_INFO_2W>(
      [](BYTE* b, DWORD s, DWORD* n, DWORD* c) {
        return EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, b, s, n, c);
      },
      count);
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
  const wchar_t* names[] = {L"DevicePath", L"VidAndPid", L"Speed",    L"SpeedMin", L"SpeedMax",
                            L"PrintMode",  L"Media",     L"UserForm", L"Language"};
  for (DWORD i = 0; i < count; ++i) {
    const std::wstring name = info[i].pPrinterName;
    // Matches the model name itself or a name starting with "MODEL (", as in "MODEL (1)" from a
    // repeated installation.
    if (name != model && name.rfind(model + L" (", 0) != 0) continue;
    Print(L"queue: " + name + L" | port " + info[i].pPortName + L" | driver " + info[i].pDriverName +
          L" | processor " + info[i].pPrintProcessor + L" | datatype " + info[i].pDatatype +
          L" | attributes " + Hex(info[i].Attributes));
    HANDLE h = nullptr;
    // A queue that cannot be opened prints its summary line but no printer data.
    if (!OpenPrinterW(info[i].pPrinterName, &h, nullptr)) continue;
    for (const wchar_t* value : names) {
      BYTE data[1024] = {};
      DWORD type = 0, size = 0;
      // Values larger than the 1024-byte buffer fail the call and are reported as missing.
      if (GetPrinterDataW(h, const_cast<wchar_t*>(value), &type, data, sizeof(data), &size) == ERROR_SUCCESS)
        Print(std::wstring(L"  data ") + value + L" = " + DataText(type, data, size));
      else
        Print(std::wstring(L"  data ") + value + L" missing");
    }
    DEVMODEW* dm = info[i].pDevMode;
    if (dm && (dm->dmFields & DM_PAPERSIZE))
      Print(L"  paper " + std::to_wstring(dm->dmPaperSize) + L" " + std::to_wstring(dm->dmPaperWidth) + L" x " +
            std::to_wstring(dm->dmPaperLength));
    ClosePrinter(h);
  }
}

void Drivers(const std::wstring& model) {
  // Both environments are searched so that a driver registered for the wrong one also shows.
  for (const wchar_t* env : {L"Windows x64", L"Windows NT x86"}) {
    DWORD needed = 0, count = 0;
    EnumPrinterDriversW(nullptr, const_cast<wchar_t*>(env), 3, nullptr, 0, &needed, &count);
    std::vector<BYTE> buf(needed + 4);
    // An environment whose listing fails is skipped silently.
    if (!EnumPrinterDriversW(nullptr, const_cast<wchar_t*>(env), 3, buf.data(), needed, &needed, &count)) continue;
    auto* info = reinterpret_cast<DRIVER_INFO_3W*>(buf.data());
    for (DWORD i = 0; i < count; ++i) {
      if (std::wstring(info[i].pName) != model + L" Driver") continue;
      Print(std::wstring(L"driver: ") + info[i].pName + L" | " + env + L" | " + info[i].pDriverPath + L" | " +
            info[i].pDataFile + L" | " + info[i].pConfigFile);
    }
  }
}

void DefaultPrinter() {
  wchar_t name[512] = {};
  DWORD size = 512;
  Print(std::wstring(L"default printer: ") + (GetDefaultPrinterW(name, &size) ? name : L"(none)"));
}

// Reads the 64-bit registry view even from a 32-bit build. It fills installDir and shortcut from
// the values of those names and returns the key path, or an empty string when the key is missing.
std::wstring Registry(const std::wstring& model, std::wstring& installDir, std::wstring& shortcut) {
  fw::ScopedKey key;
  HKEY raw = nullptr;
  const std::wstring path = L"SOFTWARE\\" + model;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &raw) != ERROR_SUCCESS) {
    Print(L"registry: HKLM\\" + path + L" missing");
    return L"";
  }
  key.reset(raw);
  Print(L"registry: HKLM\\" + path);
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    BYTE data[1024] = {};
    // Two bytes are held back from the zeroed buffer so REG_SZ data stored without a terminator
    // still ends in a null when read as text below.
    DWORD nameLen = 256, size = sizeof(data) - 2, type = 0;
    // Any non-success result ends the listing, so a value too large for the buffers stops it
    // early, like the end of the values does.
    if (RegEnumValueW(key.get(), i, name, &nameLen, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
    const std::wstring value = type == REG_SZ ? reinterpret_cast<wchar_t*>(data) : DataText(type, data, size);
    Print(std::wstring(L"  ") + name + L" = " + value);
    if (std::wstring(name) == L"Program Directory") installDir = value;
    if (std::wstring(name) == L"Uninstaller") shortcut = value;
  }
  return path;
}

void Shortcut(const std::wstring& link) {
  if (link.empty()) return;
  if (GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES) {
    Print(L"shortcut: " + link + L" missing");
    return;
  }
  // The ComPtrs live in an inner scope so they release their interfaces before CoUninitialize.
  CoInitialize(nullptr);
  {
    fw::ComPtr<IShellLinkW> shell;
    fw::ComPtr<IPersistFile> file;
    wchar_t target[MAX_PATH] = {}, dir[MAX_PATH] = {};
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   shell.put_void())) &&
        SUCCEEDED(shell->QueryInterface(IID_IPersistFile, file.put_void())) &&
        SUCCEEDED(file->Load(link.c_str(), STGM_READ))) {
      shell->GetPath(target, MAX_PATH, nullptr, 0);
      shell->GetWorkingDirectory(dir, MAX_PATH);
    }
    // Printed even when the shortcut could not be loaded, with an empty target and folder.
    Print(L"shortcut: " + link + L" -> " + target + L" | in " + dir);
  }
  CoUninitialize();
}

void TextFile(const wchar_t* label, const std::wstring& path) {
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) {
    Print(std::wstring(label) + L": " + path + L" missing");
    return;
  }
  Print(std::wstring(label) + L": " + path);
  char line[1024];
  // Lines longer than 1023 bytes come out as several printed lines.
  while (std::fgets(line, sizeof(line), f)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    Print(L"  " + fw::ToWide(s.c_str()));
  }
  std::fclose(f);
}

}  // namespace

// Prints queues, drivers, default printer, registry, shortcut, settings file and log in that
// order, and exits 0 however much is missing; only wrong usage returns 2.
int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: setupinfo MODEL\n");
    return 2;
  }
  const std::wstring model = argv[1];
  Printers(model);
  Drivers(model);
  DefaultPrinter();
  std::wstring installDir, shortcut;
  Registry(model, installDir, shortcut);
  Shortcut(shortcut);
  // The settings file is only looked for when the registry gave a Program Directory.
  if (!installDir.empty()) TextFile(L"settings", installDir + L"\\Uninstall.ini");
  TextFile(L"log", L"C:\\InstallPrinter.txt");
  return 0;
}
