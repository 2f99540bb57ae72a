// The installation in its fixed order, and the architecture choice.
#pragma once

#include <windows.h>

#include "install/install_request.h"

// Extraction, form file, staging and registration, result, default printer, Start-menu
// shortcut and uninstall information. Answers the InstallResult it reported.
int InstallPrinter(InstallRequest& request, InstallObserver& observer);
// Form file, architecture choice, staging and registration, result, default printer.
// False only when the driver directory cannot be obtained.
bool RunInstallation(InstallRequest& request, InstallObserver& observer, int& result);
// True when the 64-bit driver is to be installed: always in a 64-bit build, else when
// the (32-bit) program runs on 64-bit Windows.
bool ChoosesX64Installation();
// Each answers true when the queue was created; queueName receives its name.
bool InstallForX64(InstallRequest& request, InstallObserver& observer, char (&queueName)[256]);
bool InstallForX86(InstallRequest& request, InstallObserver& observer, char (&queueName)[256]);
