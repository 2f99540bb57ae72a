/*
 * Maps each TextKey to the text the installer shows in a language mode, and builds the percent
 * label and the Start-menu names from those texts. Modes 0 and 2 come from the built-in table.
 * Mode 1 loads string resources by id from the language module passed in, and falls back to the
 * mode-0 form only for entries that have no id. LanguageModeFor picks the mode from a
 * user-interface language. The name helpers are built on GetText, so every name follows the same
 * mode and module.
 */
#include "ui/catalogue.h"

#include <cwchar>

namespace {

constexpr UINT kNoId = 0;  // English-only or mode-independent: never looked up
// LoadStringW copies at most 254 characters plus the terminator, so a longer resource text comes
// back cut to 254.
constexpr int kLookupCapacity = 255;

struct TextEntry {
  TextKey key;
  UINT id;               // the text's id in the language module (mode 1)
  const wchar_t* mode0;  // Simplified Chinese; nullptr where the mode never shows it
  const wchar_t* mode2;  // English; nullptr where the mode never shows it
};

// In the key's order. Entries without an id show their mode-0 form in mode 1 too.
constexpr TextEntry kTexts[] = {
    {TextKey::TextTitle, 829, L"标签打印机驱动安装", L"Label Printer Driver Installer"},
    {TextKey::TextWelcome1, 844, L"安装之前请确保打印机处于开机状态，并且已用数据线连接到电脑上，", nullptr},
    {TextKey::TextWelcome2, 845, L"安装程序将自动检测打印机状态，帮助您轻松安装打印机驱动程序。", nullptr},
    {TextKey::TextWelcome3, 846, L"如果您确认以上步骤已准备好，", nullptr},
    {TextKey::TextWelcome4, 847, L"请点击'下一步'", nullptr},
    {TextKey::TextWelcomeEn1, kNoId, nullptr,
     L"Make sure the printer is turned on before installation and connected"},
    {TextKey::TextWelcomeEn2, kNoId, nullptr,
     L"to the computer with a data cable. Setup will automatically detect"},
    {TextKey::TextWelcomeEn3, kNoId, nullptr, L"printer status,Help you install printer drivers easily."},
    {TextKey::TextWelcomeEn4, kNoId, nullptr, L"If you confirm that the above steps are ready,"},
    {TextKey::TextWelcomeEn5, kNoId, nullptr, L"Please click 'next'."},
    {TextKey::TextModelHeading, 826, L"在线打印机", L"Connected Printer"},
    {TextKey::TextModelNote1, 827, L"说明：选择您的打印机型号，点击“下一步”，驱动将自动安装。",
     L"Note: select your printer model and click \"next\" Driver will be installed"},
    {TextKey::TextModelNote1Line2, kNoId, nullptr, L"automatically."},
    {TextKey::TextModelNote2, 828, L"提示：打印机型号一般在机身底部铭牌可查看。",
     L"Note: the printer model can be viewed on the nameplate at the bottom of the body."},
    {TextKey::TextModelColumn, 849, L"打印机型号", L"Printer Model"},
    {TextKey::TextInstalledColumn, 850, L"是否安装过", L"Printer Driver Installed"},
    {TextKey::TextInstalled, 836, L"已安装", L"Installed"},
    {TextKey::TextNotInstalled, 837, L"未安装", L"Not Installed"},
    {TextKey::TextNext, 830, L"下一步", L"Next"},
    {TextKey::TextRefresh, 831, L"刷新", L"Refresh"},
    {TextKey::TextCancel, 843, L"取消", L"Cancel"},
    {TextKey::TextSlogan, 848, L"让电脑打印更方便", L"Make computer printing more convenient"},
    {TextKey::TextPercent, kNoId, L"%d%%", L"%d%%"},
    {TextKey::TextInstallOk, 832, L"驱动安装完成", L"Install Successfully"},
    {TextKey::TextInstallFailed, 833, L"驱动安装失败", L"Install Driver Failed"},
    {TextKey::TextNoPrinter, 834, L"没有检测到标签打印机，请连接打印机再安装！",
     L"No matching label printer detected, please connect and try again."},
    {TextKey::TextNoPrinterCaption, 835, L"打印机驱动安装", L"Printer Driver Installation"},
    {TextKey::TextPortCaption, 838, L"选择打印机端口", L"Select Printer Port"},
    {TextKey::TextPortColumn, 839, L"端口", L"Port"},
    {TextKey::TextDescriptionColumn, 840, L"描述", L"Description"},
    {TextKey::TextMonitorColumn, 841, L"监视器", L"Monitor"},
    {TextKey::TextOk, 842, L"确定", L"OK"},
    {TextKey::TextStartMenuFolder, 824, L"打印机驱动", L"Printer Driver"},
    {TextKey::TextUninstallShortcut, 825, L"卸载 打印机驱动", L"Uninstall Printer Driver"},
};

// Checked at compile time because GetText indexes kTexts by the key's value without searching; an
// entry out of place would show another key's text.
constexpr bool InKeyOrder() {
  for (int i = 0; i < kTextKeyCount; ++i) {
    if (static_cast<int>(kTexts[i].key) != i) return false;
  }
  return true;
}
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == kTextKeyCount, "one entry per key");
static_assert(InKeyOrder(), "entries in the order of TextKey");

// Turns the null of a mode that never shows the key into an empty string.
std::wstring Form(const wchar_t* text) { return text != nullptr ? std::wstring(text) : std::wstring(); }

// A null module makes LoadStringW search the program itself, which holds none of these ids.
std::wstring LookUp(HMODULE langDll, UINT id) {
  wchar_t buffer[kLookupCapacity] = {};
  // A return of 0 means the id is not in the module; the result is then empty, with no fallback to
  // the mode-0 form.
  const int length = LoadStringW(langDll, id, buffer, kLookupCapacity);
  return length > 0 ? std::wstring(buffer, static_cast<size_t>(length)) : std::wstring();
}

}  // namespace

// Any mode other than 0 and 1, negative values included, takes the English form. In mode 1 an
// entry with an id never falls back, so a failed lookup gives an empty string. The English-only
// entries (no id, no mode-0 form) are empty in mode 1 as well.
std::wstring GetText(int languageMode, HMODULE langDll, TextKey key) {
  const TextEntry& entry = kTexts[static_cast<int>(key)];
  switch (languageMode) {
    case 0: return Form(entry.mode0);
    case 1: return entry.id != kNoId ? LookUp(langDll, entry.id) : Form(entry.mode0);
    default: return Form(entry.mode2);
  }
}

// The format does not depend on the mode: TextPercent has no id and the same "%d%%" in both forms,
// so 42 gives "42%". swprintf returns a negative value when the result would not fit in 32
// characters, and the result is then empty.
std::wstring FormatPercent(int languageMode, HMODULE langDll, int progress) {
  wchar_t buffer[32];
  const std::wstring format = GetText(languageMode, langDll, TextKey::TextPercent);
  if (std::swprintf(buffer, sizeof(buffer) / sizeof(buffer[0]), format.c_str(), progress) < 0)
    return std::wstring();
  return buffer;
}

// Matches the whole LANGID exactly; any other value, including other sublanguages of the same
// primary language, gives mode 2.
int LanguageModeFor(LANGID uiLanguage) {
  switch (uiLanguage) {
    case 0x0804: return 0;
    case 0x0412: return 1;
    default: return 2;
  }
}

// modelName must not be null. For mode 2 and "TL420" the name is "TL420 Printer Driver". When the
// mode-1 lookup comes back empty, the name ends in the separating space.
std::wstring StartMenuFolderName(int languageMode, HMODULE langDll, const wchar_t* modelName) {
  return std::wstring(modelName) + L" " + GetText(languageMode, langDll, TextKey::TextStartMenuFolder);
}

// In mode 2 this gives "Uninstall Printer Driver.lnk".
std::wstring UninstallShortcutName(int languageMode, HMODULE langDll) {
  return GetText(languageMode, langDll, TextKey::TextUninstallShortcut) + L".lnk";
}

// Adds the leading backslash so the result can be appended directly to a Start-menu path, e.g.
// "\TL420 Printer Driver".
std::wstring StartMenuFolderSuffix(int languageMode, HMODULE langDll, const wchar_t* modelName) {
  return L"\\" + StartMenuFolderName(languageMode, langDll, modelName);
}

// folderPath must not be null; a backslash is always added here, so a folderPath that already ends
// in one gives a doubled backslash.
std::wstring UninstallShortcutPath(int languageMode, HMODULE langDll, const wchar_t* folderPath) {
  return std::wstring(folderPath) + L"\\" + UninstallShortcutName(languageMode, langDll);
}
