// What an uninstallation needs: shortcut, registry values, settings file; and the clean-up.
#pragma once

class CBrevikPrinterSetupDlg;

void CreateShortcut(const wchar_t* linkPath, const wchar_t* targetPath);
void RegisterUninstall(const CBrevikPrinterSetupDlg& wizard, const wchar_t* startMenuDir,
                       const wchar_t* shortcutPath);
// Deletes the unpacked files of the installation directory except the uninstaller's own.
void CleanInstallDirectory(const CBrevikPrinterSetupDlg& wizard);
