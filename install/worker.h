// The installation worker and the architecture choice.
#pragma once

#include <windows.h>

class CBrevikPrinterSetupDlg;

// Thread procedure; param is the wizard. Always answers 0.
UINT InstallWorker(void* param);
// Form file, architecture choice, staging and registration, result, default printer.
bool RunInstallation(CBrevikPrinterSetupDlg& wizard);
// True when the 64-bit driver is to be installed: always in a 64-bit build, else when
// the (32-bit) program runs on 64-bit Windows.
bool ChoosesX64Installation();
// Each answers true when the queue was created; queueName receives its name.
bool InstallForX64(CBrevikPrinterSetupDlg& wizard, char (&queueName)[256]);
bool InstallForX86(CBrevikPrinterSetupDlg& wizard, char (&queueName)[256]);
