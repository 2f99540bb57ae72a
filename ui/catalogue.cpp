#include "ui/catalogue.h"

std::wstring GetText(int, HMODULE, TextKey) { return std::wstring(); }
std::wstring FormatPercent(int, HMODULE, int progress) { return std::to_wstring(progress) + L"%"; }
std::wstring StartMenuFolderSuffix(int, HMODULE, const wchar_t* modelName) { return std::wstring(L"\\") + modelName; }
std::wstring UninstallShortcutPath(int, HMODULE, const wchar_t* folderPath) { return std::wstring(folderPath) + L"\\.lnk"; }
