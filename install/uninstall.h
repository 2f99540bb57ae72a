// What an uninstallation needs: shortcut, registry values, settings file; and the clean-up.
#pragma once

#include "install/install_request.h"

void CreateShortcut(const wchar_t* linkPath, const wchar_t* targetPath);
void RegisterUninstall(const InstallRequest& request, const wchar_t* startMenuDir, const wchar_t* shortcutPath);
// Deletes the unpacked files of the installation directory except the uninstaller's own;
// nothing when installDir is empty (no installation was started).
void CleanInstallDirectory(const char* installDir);
