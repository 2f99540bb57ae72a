#include "install/worker.h"

#include "app/wizard_dlg.h"

UINT InstallWorker(void*) { return 0; }
bool RunInstallation(CBrevikPrinterSetupDlg&) { return false; }
bool InstallForX64(CBrevikPrinterSetupDlg&, char (&)[256]) { return false; }
bool InstallForX86(CBrevikPrinterSetupDlg&, char (&)[256]) { return false; }
