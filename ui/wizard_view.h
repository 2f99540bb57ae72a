// What the painter reads of the wizard: its page, the painted buttons' states, the
// progress, the result, the language, and the detected printers.
#pragma once

#include <windows.h>

#include "detect/usb_detect.h"
#include "install/install_request.h"

// ButtonState
constexpr int kButtonNormal = 0;
constexpr int kButtonHover = 1;
constexpr int kButtonPressed = 2;

// WizardPage
constexpr int kPageWelcome = 0;
constexpr int kPageModels = 1;
constexpr int kPageProgress = 2;
constexpr int kPageResult = 3;

struct WizardView {
  int nPage = kPageWelcome;
  int nMinimizeState = kButtonNormal;
  int nCloseState = kButtonNormal;
  int nNextState = kButtonNormal;
  int nRefreshState = kButtonNormal;
  int nFinishState = kButtonNormal;
  int nProgress = 0;
  int nInstallResult = kInstallPending;
  int nLanguageMode = 2;
  HMODULE hLangDll = nullptr;
  // kDetectedPrinterCount entries, ended by the first empty model name; null for none.
  const DetectedPrinter* pPrinters = nullptr;
};
