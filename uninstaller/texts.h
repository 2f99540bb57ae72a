// The uninstaller's own texts, in the installer's three language modes.
#pragma once

#include <string>

enum class UninstallText {
  TextConfirm,          // %s: the model's Start-menu folder name
  TextRemoved,
  TextIncomplete,       // %s: the install log's path
  TextNothingToRemove,
};

// The text of key in languageMode (0 simplified Chinese, 1 traditional Chinese,
// any other value English); arg fills the text's one %s.
std::wstring GetUninstallText(int languageMode, UninstallText key, const wchar_t* arg = L"");
