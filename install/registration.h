// Registration with the spooler: the driver, a queue under a free name, its printer
// data and default paper, and the default printer.
#pragma once

#include <windows.h>
#include <winspool.h>

#include <string>

#include "fw/fw.h"
#include "install/install_request.h"
#include "install/staging.h"

// The spooler calls whose refusal decides an installation's outcome, and the default
// printer. They default to the system's own; tests fill in others to provoke refusals
// the spooler here never gives, or to hold an installation at a step.
struct SpoolerCalls {
  BOOL(WINAPI* pAddPrinterDriverW)(LPWSTR server, DWORD level, LPBYTE driverInfo);
  HANDLE(WINAPI* pAddPrinterW)(LPWSTR server, DWORD level, LPBYTE printerInfo);
  BOOL(WINAPI* pGetPrinterDriverDirectoryA)(LPSTR server, LPSTR environment, DWORD level,
                                           LPBYTE directory, DWORD size, LPDWORD needed);
  BOOL(WINAPI* pSetDefaultPrinterA)(LPCSTR printer);
};

SpoolerCalls SystemSpoolerCalls();
extern SpoolerCalls Spooler;

enum class DriverArch { X64, X86 };

constexpr int kPaperUser = 256;  // DMPAPER_USER
constexpr wchar_t kCustomFormName[] = L"Custom";

// The registration half of an architecture's installation: port confirmation, driver,
// queue, printer data, paper size. True when the queue was created; queueName gets its name.
// The port comes from request.Names.PortName; when it is not usable the observer is asked.
bool RegisterDriverAndQueue(DriverArch arch, InstallRequest& request, const StagedDriver& staged,
                            InstallObserver& observer, char (&queueName)[256]);

// The local printers and connections at level 2; null when the spooler cannot list them.
fw::ScopedLocal EnumInstalledPrinters(DWORD& count);

// modelName, or "<modelName> (n)" with the lowest n whose name no queue has (letter case ignored).
void ChooseQueueName(const char* modelName, char (&queueName)[256]);

// Makes width x length (tenths of a millimetre) the queue's default paper; gives up silently.
void SetPrinterPaperSize(const char* queueName, int width, int length);

void SetDefaultQueue(const char* queueName);
