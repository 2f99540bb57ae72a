// The application object: the program's whole run is its InitInstance.
#pragma once

#include <windows.h>

#include "fw/fw.h"

class CBrevikPrinterSetupApp : public fw::App {
 public:
  BOOL InitInstance() override;
};

extern CBrevikPrinterSetupApp theApp;
extern ULONG_PTR GdiplusToken;

// LanguageMode for a user-interface language: 0 simplified Chinese, 1 the
// language module's texts, 2 English.
int LanguageModeFor(LANGID uiLanguage);

class CBrevikPrinterSetupDlg;
// Everything start-up does before the wizard is shown: package, language mode,
// temporary files, installer names.
void PrepareRun(CBrevikPrinterSetupDlg& dlg, LANGID uiLanguage);

// Copies the embedded package into the heap; null and 0 when it is missing.
void LoadPackage(unsigned char*& package, int& packageSize);

struct LanguageFiles;
// Writes each file the package held into dir (ends in a backslash) under its target name.
void WriteLanguageFiles(const LanguageFiles& files, const char* dir);
