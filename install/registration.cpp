/*
 * Registers a staged driver and a print queue with the spooler. RegisterDriverAndQueue checks the
 * port (asking the observer when it is unusable), adds the driver, picks a queue name no installed
 * printer has, adds the queue, writes the driver's printer data and then sets the default paper.
 * The calls that decide the outcome go through the global Spooler table, so tests can replace
 * them; the rest call the system directly. Each wide string passed to the spooler is owned by a
 * local std::wstring that must outlive the call pointing into it.
 */
#include "install/registration.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

#include "detect/port_dlg.h"
#include "install/install_log.h"

// Spooler starts out with these system functions during static initialization.
SpoolerCalls SystemSpoolerCalls() {
  return SpoolerCalls{&::AddPrinterDriverW, &::AddPrinterW, &::GetPrinterDriverDirectoryA, &::SetDefaultPrinterA};
}

// Mutable and shared: AddDriver, AddQueue and SetDefaultQueue read their function pointers from it
// at each call.
SpoolerCalls Spooler = SystemSpoolerCalls();

namespace {

constexpr DWORD kEnumLocalAndConnections = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
constexpr int kPaperSizeAttempts = 3;
constexpr DWORD kPaperSizeRetryMs = 100;
constexpr size_t kReadBackSize = 20480;

// A null handle counts as none; a held one is closed with ClosePrinter.
struct PrinterHandleTraits {
  static HANDLE Invalid() { return nullptr; }
  static void Close(HANDLE h) { ClosePrinter(h); }
};
using ScopedPrinter = fw::Scoped<HANDLE, PrinterHandleTraits>;

// The spooler's wide calls take writable strings; these own the converted text.
std::wstring Wide(const char* ansi) { return fw::ToWide(ansi); }
// Points into the string's own buffer, so it stays valid only while s lives and is not resized; an
// empty string yields a pointer to its terminating zero.
LPWSTR Writable(std::wstring& s) { return &s[0]; }

// On the 64-bit path the port must exist per PortExists; on the 32-bit path any non-empty name
// passes.
bool PortUsable(DriverArch arch, const char* portName) {
  return arch == DriverArch::X64 ? PortExists(portName) : portName[0] != '\0';
}

// Level-2 driver info naming the staged model files; on refusal the system error code is logged
// and false returned.
bool AddDriver(DriverArch arch, const InstallRequest& request, const StagedDriver& staged) {
  std::wstring name = Wide(request.Names.DriverName);
  std::wstring environment = fw::ToWide(arch == DriverArch::X64 ? kDriverEnvironmentX64 : kDriverEnvironmentX86);
  std::wstring driverPath = Wide(staged.szDriverFile);
  std::wstring dataFile = Wide(staged.szDataFile);
  std::wstring configFile = Wide(staged.szUiFile);

  DRIVER_INFO_2W info{};
  info.cVersion = 2;
  info.pName = Writable(name);
  info.pEnvironment = Writable(environment);
  info.pDriverPath = Writable(driverPath);
  info.pDataFile = Writable(dataFile);
  info.pConfigFile = Writable(configFile);
  if (Spooler.pAddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info))) return true;
  WriteInstallLog("AddPrinterDriver = %d\r\n", static_cast<int>(GetLastError()));
  return false;
}

// The share name equals the queue name; separator file and parameters are empty strings, and the
// print processor and datatype are fixed to WinPrint and RAW.
HANDLE AddQueue(const InstallRequest& request, const char* queueName) {
  std::wstring printerName = Wide(queueName);
  std::wstring shareName = printerName;
  std::wstring port = Wide(request.Names.PortName);
  std::wstring driver = Wide(request.Names.DriverName);
  std::wstring sepFile, parameters;
  std::wstring processor = L"WinPrint", datatype = L"RAW";

  PRINTER_INFO_2W info{};
  info.pPrinterName = Writable(printerName);
  info.pShareName = Writable(shareName);
  info.pPortName = Writable(port);
  info.pDriverName = Writable(driver);
  info.pSepFile = Writable(sepFile);
  info.pPrintProcessor = Writable(processor);
  info.pDatatype = Writable(datatype);
  info.pParameters = Writable(parameters);
  info.Attributes = PRINTER_ATTRIBUTE_DEFAULT;
  HANDLE printer = Spooler.pAddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  // The null handle is still returned, so the caller sees the failure.
  if (!printer) WriteInstallLog("AddPrinter = %d\r\n", static_cast<int>(GetLastError()));
  return printer;
}

// The size counts the terminating zero, as REG_SZ data carries it.
void SetText(HANDLE printer, const char* name, const char* text) {
  SetPrinterDataA(printer, const_cast<LPSTR>(name), REG_SZ,
                  reinterpret_cast<LPBYTE>(const_cast<char*>(text)),
                  static_cast<DWORD>(std::strlen(text) + 1));
}

// A negative value is stored as its bit pattern, e.g. -1 becomes 0xFFFFFFFF.
void SetNumber(HANDLE printer, const char* name, int32_t value) {
  DWORD data = static_cast<DWORD>(value);
  SetPrinterDataA(printer, const_cast<LPSTR>(name), REG_DWORD, reinterpret_cast<LPBYTE>(&data),
                  sizeof(data));
}

// The values the driver reads; results are not looked at.
void WritePrinterData(HANDLE printer, const InstallRequest& request) {
  const PrinterModel& model = request.Model;
  SetText(printer, "DevicePath", request.szDevicePath);
  SetText(printer, "VidAndPid", model.VidPid);
  SetNumber(printer, "Speed", model.Speed);
  SetNumber(printer, "SpeedMin", model.SpeedMin);
  SetNumber(printer, "SpeedMax", model.SpeedMax);
  SetNumber(printer, "PrintMode", model.PrintMode);
  SetNumber(printer, "Media", model.Media);

  wchar_t form[64] = {};
  // For a 6100 by 4000 page this gives "6100 4000 0 0".
  std::swprintf(form, 64, L"%d %d %d %d", model.PageWidth, model.PageHeight, 0, 0);
  wchar_t userForm[] = L"UserForm";
  SetPrinterDataW(printer, userForm, REG_SZ, reinterpret_cast<LPBYTE>(form),
                  static_cast<DWORD>((std::wcslen(form) + 1) * sizeof(wchar_t)));

  SetText(printer, "Language", request.Names.LanguageDll);
}

// Only fields inside the device mode's public part are touched.
bool Holds(const DEVMODEW& dm, size_t fieldEnd) { return dm.dmSize >= fieldEnd; }

// Writes the paper fields only when dmSize reaches past dmPaperWidth, and the form name only when
// dmSize covers it too; dmFields is replaced, not added to.
void ApplyPaperSize(DEVMODEW& dm, int width, int length) {
  if (!Holds(dm, offsetof(DEVMODEW, dmPaperWidth) + sizeof(dm.dmPaperWidth))) return;
  dm.dmFields = DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
  dm.dmPaperSize = kPaperUser;
  dm.dmPaperWidth = static_cast<short>(width);
  dm.dmPaperLength = static_cast<short>(length);
  if (!Holds(dm, offsetof(DEVMODEW, dmFormName) + sizeof(dm.dmFormName))) return;
  dm.dmFields |= DM_FORMNAME;
  std::memset(dm.dmFormName, 0, sizeof(dm.dmFormName));
  std::wcscpy(dm.dmFormName, kCustomFormName);
}

// The first call asks only for the size; the second fills the buffer with the driver's current
// defaults.
bool PaperSizeConfirmed(HANDLE printer, std::wstring& name) {
  // Sized for what the driver says it writes, never less than the usual buffer.
  const LONG needed = DocumentPropertiesW(nullptr, printer, Writable(name), nullptr, nullptr, 0);
  if (needed <= 0) return false;
  // A reported need of 1200 bytes still gets 20480.
  std::vector<BYTE> buffer(std::max(kReadBackSize, static_cast<size_t>(needed)), 0);
  auto* dm = reinterpret_cast<DEVMODEW*>(buffer.data());
  if (DocumentPropertiesW(nullptr, printer, Writable(name), dm, nullptr, DM_OUT_BUFFER) != IDOK)
    return false;
  return (dm->dmFields & DM_PAPERSIZE) && dm->dmPaperSize == kPaperUser;
}

}  // namespace

// A first call with no buffer learns the size; 4 spare zeroed bytes follow it. On an allocation or
// listing failure the result is null and count stays 0.
fw::ScopedLocal EnumInstalledPrinters(DWORD& count) {
  count = 0;
  wchar_t noName[] = L"";
  DWORD needed = 0, returned = 0;
  EnumPrintersW(kEnumLocalAndConnections, noName, 2, nullptr, 0, &needed, &returned);
  fw::ScopedLocal buffer(LocalAlloc(LMEM_ZEROINIT, needed + 4));
  if (!buffer) return buffer;
  if (!EnumPrintersW(kEnumLocalAndConnections, noName, 2, static_cast<LPBYTE>(buffer.get()), needed + 4,
                     &needed, &returned)) {
    buffer.reset();
    return buffer;
  }
  count = returned;
  return buffer;
}

// The model name is kept unchanged when the printers cannot be listed.
void ChooseQueueName(const char* modelName, char (&queueName)[256]) {
  fw::CopyText(queueName, sizeof(queueName), modelName);
  DWORD count = 0;
  const fw::ScopedLocal buffer = EnumInstalledPrinters(count);
  if (!buffer) return;
  const auto* printers = static_cast<const PRINTER_INFO_2W*>(buffer.get());

  // The spooler's printer names ignore letter case: "tl420" takes "TL420" too.
  auto taken = [&](const std::wstring& name) {
    for (DWORD i = 0; i < count; ++i)
      if (printers[i].pPrinterName && _wcsicmp(name.c_str(), printers[i].pPrinterName) == 0) return true;
    return false;
  };
  // Each counter gives a new name, so count + 1 of them always reach a free one;
  // the bound only matters when a name is cut to its buffer.
  for (DWORD counter = 1; counter <= count + 1 && taken(Wide(queueName)); ++counter)
    std::snprintf(queueName, sizeof(queueName), "%s (%d)", modelName, static_cast<int>(counter));
}

// Opens the queue with full access and reads its level-2 info into a buffer sized by a first
// GetPrinterW call. When the info has no device mode, one is built from the driver's defaults.
void SetPrinterPaperSize(const char* queueName, int width, int length) {
  std::wstring name = Wide(queueName);
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE opened = nullptr;
  if (!OpenPrinterW(Writable(name), &opened, &defaults)) return;
  const ScopedPrinter printer(opened);

  DWORD needed = 0;
  const BOOL sized = GetPrinterW(opened, 2, nullptr, 0, &needed);
  if ((!sized && GetLastError() != ERROR_INSUFFICIENT_BUFFER) || needed == 0) return;
  const fw::ScopedGlobal infoMemory(GlobalAlloc(GPTR, needed));
  if (!infoMemory) return;
  auto* info = static_cast<PRINTER_INFO_2W*>(static_cast<void*>(infoMemory.get()));
  if (!GetPrinterW(opened, 2, reinterpret_cast<LPBYTE>(info), needed, &needed)) return;

  fw::ScopedGlobal ownDevMode;
  if (!info->pDevMode) {
    const LONG size = DocumentPropertiesW(nullptr, opened, Writable(name), nullptr, nullptr, 0);
    if (size <= 0) return;
    ownDevMode.reset(GlobalAlloc(GPTR, static_cast<SIZE_T>(size)));
    if (!ownDevMode) return;
    auto* dm = static_cast<DEVMODEW*>(static_cast<void*>(ownDevMode.get()));
    if (DocumentPropertiesW(nullptr, opened, Writable(name), dm, nullptr, DM_OUT_BUFFER) != IDOK) return;
    // pDevMode now points into ownDevMode, which lives to the end of the function and so covers
    // every attempt below.
    info->pDevMode = dm;
  }
  ApplyPaperSize(*info->pDevMode, width, length);

  for (int attempt = 1; attempt <= kPaperSizeAttempts; ++attempt) {
    // Cleared before each SetPrinterW so the level-2 set does not carry a security descriptor.
    info->pSecurityDescriptor = nullptr;
    // Each attempt merges the paper into the device mode, stores it and reads it back; success
    // needs all three. With 3 attempts there are at most two 100 ms pauses, none after the last.
    if (DocumentPropertiesW(nullptr, opened, Writable(name), info->pDevMode, info->pDevMode,
                            DM_IN_BUFFER | DM_OUT_BUFFER) == IDOK &&
        SetPrinterW(opened, 2, reinterpret_cast<LPBYTE>(info), 0) && PaperSizeConfirmed(opened, name))
      return;
    if (attempt < kPaperSizeAttempts) Sleep(kPaperSizeRetryMs);
  }
}

// The outcome of setting the default is not looked at.
void SetDefaultQueue(const char* queueName) { Spooler.pSetDefaultPrinterA(queueName); }

// Order matters: the port is settled first, since AddQueue reads PortName, and the name is chosen
// right before the queue is added.
bool RegisterDriverAndQueue(DriverArch arch, InstallRequest& request, const StagedDriver& staged,
                            InstallObserver& observer, char (&queueName)[256]) {
  // ChoosePort may overwrite PortName in place; when it declines, nothing has been registered yet.
  if (!PortUsable(arch, request.Names.PortName) && !observer.ChoosePort(request.Names.PortName)) return false;

  // On the 32-bit path an earlier registration of the same name can still carry the queue.
  if (!AddDriver(arch, request, staged) && arch == DriverArch::X64) return false;

  ChooseQueueName(request.szModelName, queueName);
  // The handle is closed on return; SetPrinterPaperSize opens its own by the queue name.
  const ScopedPrinter printer(AddQueue(request, queueName));
  if (!printer) return false;

  WritePrinterData(printer.get(), request);
  SetPrinterPaperSize(queueName, request.Model.PageWidth, request.Model.PageHeight);
  // The handle's value, as the format has it (the low 32 bits on a 64-bit build).
  WriteInstallLog("AddPrinter hPrinter = %x\r\n", static_cast<unsigned>(reinterpret_cast<UINT_PTR>(printer.get())));
  return true;
}
