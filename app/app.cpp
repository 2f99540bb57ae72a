#include "app/app.h"

#include <commctrl.h>
#include <gdiplus.h>

#include "app/command_line.h"
#include "app/quiet.h"
#include "app/startup.h"
#include "app/wizard_dlg.h"
#include "fw/console.h"
#include "ui/catalogue.h"
#include "ui/pages.h"

CBrevikPrinterSetupApp theApp;
ULONG_PTR GdiplusToken = 0;

namespace {

// Loading GDI+ took longer than all else start-up does before the window, and the
// first paint (decoding the images, making the fonts, stretching the background) took
// several times as long as any later one. A helper thread does both meanwhile; the
// first paint waits for it.
fw::ScopedHandle g_startingLibraries;
bool g_commonControlsStarted = false;

UINT StartLibraries(void*) {
  // Without GDI+ the pages show images-free, text-free fills; the wizard still works.
  Gdiplus::GdiplusStartupInput gdiplusInput;
  Gdiplus::GdiplusStartup(&GdiplusToken, &gdiplusInput, nullptr);
  PrepareWizardPainting(kWizardWidth, kWizardHeight, LanguageModeFor(GetUserDefaultUILanguage()));
  return 0;
}

}  // namespace

void WaitForStartedLibraries() {
  if (!g_startingLibraries) return;
  WaitForSingleObject(g_startingLibraries.get(), INFINITE);
  g_startingLibraries.reset();
}

void StartCommonControls() {
  if (g_commonControlsStarted) return;
  g_commonControlsStarted = true;
  INITCOMMONCONTROLSEX icc{};
  icc.dwSize = sizeof(icc);
  icc.dwICC = ICC_WIN95_CLASSES;
  InitCommonControlsEx(&icc);
}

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

  g_startingLibraries = fw::BeginWorker(&StartLibraries, nullptr);
  if (!g_startingLibraries) StartLibraries(nullptr);

  CBrevikPrinterSetupDlg dlg;
  PrepareRun(dlg, GetUserDefaultUILanguage());
  fw::WideToAnsiBuffer(dlg.m_szPreselectModel, sizeof(dlg.m_szPreselectModel), options.model.c_str());
  dlg.DoModal();
  // A window closed before its first paint: the helper must be done before the
  // process's static objects go, its painting's among them.
  WaitForStartedLibraries();
  return FALSE;
}

void PrepareRun(CBrevikPrinterSetupDlg& dlg, LANGID uiLanguage) {
  StartupState state;
  PrepareStartup(state, uiLanguage);
  dlg.m_pPackage = state.pPackage;
  dlg.m_nPackageSize = state.nPackageSize;
  dlg.m_nLanguageMode = state.nLanguageMode;
}

