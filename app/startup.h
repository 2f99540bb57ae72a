// Start-up, shared by the wizard and the quiet run: the package, the language mode,
// the files in the temporary folder, the installer names, the model table and the
// language module.
#pragma once

#include <windows.h>

#include "ui/catalogue.h"

// TempDir: the user's temporary folder as GetTempPathA answers it, with its trailing backslash.
void ReadTempDir(char (&tempDir)[256]);

// Copies the embedded package into the heap; null and 0 when it is missing.
void LoadPackage(unsigned char*& package, int& packageSize);

// What start-up gives a run, with or without the wizard.
struct StartupState {
  unsigned char* pPackage = nullptr;  // heap copy of the package, kept for the whole run
  int nPackageSize = 0;
  int nLanguageMode = 2;
};

// Everything start-up does before the wizard would be shown: package, language mode,
// temporary files, installer names.
void PrepareStartup(StartupState& state, LANGID uiLanguage);

// What the wizard's initialisation reads: the model table, and the language module
// (null when it cannot be loaded).
HMODULE LoadModelTableAndLanguageModule();
