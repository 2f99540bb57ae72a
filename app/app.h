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

// Waits until GDI+ is started (at once when it is, or when nothing starts it, as in
// tests): before the first paint.
void WaitForStartedLibraries();
// Starts the common controls once, on the window's thread, before the first control is
// made. Loading their library on another thread while the window is made can deadlock
// under Wine, and nothing before the port dialog needs them.
void StartCommonControls();

class CBrevikPrinterSetupDlg;
// Start-up into the wizard's members.
void PrepareRun(CBrevikPrinterSetupDlg& dlg, LANGID uiLanguage);
