// The installation worker and the architecture choice.
#pragma once

#include <windows.h>

class CBrevikPrinterSetupDlg;

// Thread procedure; param is the wizard. Always answers 0.
UINT InstallWorker(void* param);
// Form file, architecture choice, staging and registration, result, default printer.
bool RunInstallation(CBrevikPrinterSetupDlg& wizard);
// Each answers true when the queue was created; queueName receives its name.
bool InstallForX64(CBrevikPrinterSetupDlg& wizard, char (&queueName)[256]);
bool InstallForX86(CBrevikPrinterSetupDlg& wizard, char (&queueName)[256]);
