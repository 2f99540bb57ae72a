// What the wizard and the quiet command line share to start an installation.
#pragma once

#include <windows.h>

#include "detect/usb_detect.h"
#include "install/install_request.h"

// The first ModelTable row whose name equals model (exactly, or ignoring ASCII letter
// case); -1 when there is none.
int FindModelRow(const char* model, bool ignoreCase);

// The installation directory for a model: the Program Files folder, ProgramFolder (or
// "USB Printer" when it is empty) and the model, joined by backslashes. False when
// the path would not fit: a cut path would name another folder.
bool MakeInstallDir(const char* model, char (&path)[256]);

// The detected printer the user chose: the first selected entry, else the first entry.
const DetectedPrinter& ChosenPrinter();

// A request for the model of ModelTable row `row` (row 0, the empty one, when out of
// range), with the current InstallerNames.
InstallRequest MakeInstallRequest(const char* model, int row, const char* devicePath, const char* installDir,
                                  int languageMode, HMODULE langDll, const unsigned char* package,
                                  int packageSize);
