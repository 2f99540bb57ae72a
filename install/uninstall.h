// What an uninstallation needs: shortcut, registry values, settings file; and the clean-up.
#pragma once

#include <string>
#include <vector>

#include "install/install_request.h"

void CreateShortcut(const wchar_t* linkPath, const wchar_t* targetPath);
void RegisterUninstall(const InstallRequest& request, const wchar_t* startMenuDir, const wchar_t* shortcutPath);
// Windows' list of installed apps: the entry of a model, below HKLM in the 64-bit view.
std::wstring InstalledAppKey(const wchar_t* modelName);
// Writes the model's entry: its name in the language mode, the uninstaller's command
// lines, icon, folder, version and size. A failure is logged and changes nothing else.
void RegisterInstalledApp(const InstallRequest& request);
// The model-named files the installer puts in a spooler driver directory.
std::vector<std::wstring> ModelDriverFiles(const wchar_t* modelName);

// Deletes the unpacked files of the installation directory except the uninstaller's own;
// nothing when installDir is empty (no installation was started).
void CleanInstallDirectory(const char* installDir);
