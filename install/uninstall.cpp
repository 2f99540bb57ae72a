#include "install/uninstall.h"

#include "app/wizard_dlg.h"

void CreateShortcut(const wchar_t*, const wchar_t*) {}
void RegisterUninstall(const CBrevikPrinterSetupDlg&, const wchar_t*, const wchar_t*) {}
void CleanInstallDirectory(const CBrevikPrinterSetupDlg&) {}
