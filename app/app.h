// The application object: the program's whole run is its InitInstance.
#pragma once

#include <windows.h>

#include "app/startup.h"
#include "fw/fw.h"

class CBrevikPrinterSetupApp : public fw::App {
 public:
  BOOL InitInstance() override;
  // The process's exit code: 0 for a wizard run; a quiet run's or a bad command line's own.
  int m_nExitCode = 0;
};

extern CBrevikPrinterSetupApp theApp;
extern ULONG_PTR GdiplusToken;

class CBrevikPrinterSetupDlg;
// Start-up into the wizard's members.
void PrepareRun(CBrevikPrinterSetupDlg& dlg, LANGID uiLanguage);
