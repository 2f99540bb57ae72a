#include "install/staging.h"

#include "app/wizard_dlg.h"

void ExtractAllFiles(const CBrevikPrinterSetupDlg&) {}
bool CreateDirectoryPath(const char*) { return false; }
bool StageDriverFilesX64(const CBrevikPrinterSetupDlg&, StagedDriver&) { return false; }
bool StageDriverFilesX86(const CBrevikPrinterSetupDlg&, StagedDriver&) { return false; }
