#include "app/app.h"

#include <commctrl.h>
#include <gdiplus.h>

#include "app/command_line.h"
#include "app/quiet.h"
#include "app/startup.h"
#include "app/wizard_dlg.h"
#include "fw/console.h"

CBrevikPrinterSetupApp theApp;
ULONG_PTR GdiplusToken = 0;

BOOL CBrevikPrinterSetupApp::InitInstance() {
  const SetupOptions options = ParseSetupOptions(fw::ProgramArguments());
  if (ShowsUsage(options)) {
    m_nExitCode = ShowUsage(options);
    return FALSE;
  }
  if (options.quiet) {
    m_nExitCode = RunQuietInstallation(options);
    return FALSE;
  }

  INITCOMMONCONTROLSEX icc{};
  icc.dwSize = sizeof(icc);
  icc.dwICC = ICC_WIN95_CLASSES;
  InitCommonControlsEx(&icc);

  // Without GDI+ the pages show images-free, text-free fills; the wizard still works.
  Gdiplus::GdiplusStartupInput gdiplusInput;
  Gdiplus::GdiplusStartup(&GdiplusToken, &gdiplusInput, nullptr);

  CBrevikPrinterSetupDlg dlg;
  PrepareRun(dlg, GetUserDefaultUILanguage());
  fw::WideToAnsiBuffer(dlg.m_szPreselectModel, sizeof(dlg.m_szPreselectModel), options.model.c_str());
  dlg.DoModal();
  return FALSE;
}

void PrepareRun(CBrevikPrinterSetupDlg& dlg, LANGID uiLanguage) {
  StartupState state;
  PrepareStartup(state, uiLanguage);
  dlg.m_pPackage = state.pPackage;
  dlg.m_nPackageSize = state.nPackageSize;
  dlg.m_nLanguageMode = state.nLanguageMode;
}

