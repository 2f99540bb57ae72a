// Every text the installer shows, in its three language modes.
#pragma once

#include <windows.h>

#include <string>

enum class TextKey {
  TextTitle,
  TextWelcome1, TextWelcome2, TextWelcome3, TextWelcome4,
  TextWelcomeEn1, TextWelcomeEn2, TextWelcomeEn3, TextWelcomeEn4, TextWelcomeEn5,
  TextModelHeading, TextModelNote1, TextModelNote1Line2, TextModelNote2,
  TextModelColumn, TextInstalledColumn, TextInstalled, TextNotInstalled,
  TextNext, TextRefresh, TextCancel, TextSlogan, TextPercent,
  TextInstallOk, TextInstallFailed, TextNoPrinter, TextNoPrinterCaption,
  TextPortCaption, TextPortColumn, TextDescriptionColumn, TextMonitorColumn, TextOk,
  TextStartMenuFolder, TextUninstallShortcut,
};
constexpr int kTextKeyCount = static_cast<int>(TextKey::TextUninstallShortcut) + 1;

// LanguageMode for a user-interface language: 0 simplified Chinese, 1 the language
// module's texts, 2 English.
int LanguageModeFor(LANGID uiLanguage);

// The text of key in languageMode: modes 0 and 2 are built in; mode 1 is looked up
// by the key's string id in langDll (empty when not found).
std::wstring GetText(int languageMode, HMODULE langDll, TextKey key);

// "%d%%" with the progress value.
std::wstring FormatPercent(int languageMode, HMODULE langDll, int progress);

// The Start-menu folder appended to the Start-menu path ("\<model> ..."), and the
// shortcut file path formed from the folder path.
std::wstring StartMenuFolderSuffix(int languageMode, HMODULE langDll, const wchar_t* modelName);
std::wstring UninstallShortcutPath(int languageMode, HMODULE langDll, const wchar_t* folderPath);
// The folder's and the shortcut file's own names ("<model> ...", "... .lnk").
std::wstring StartMenuFolderName(int languageMode, HMODULE langDll, const wchar_t* modelName);
std::wstring UninstallShortcutName(int languageMode, HMODULE langDll);
