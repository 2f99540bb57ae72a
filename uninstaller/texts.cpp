#include "uninstaller/texts.h"

#include <cwchar>

namespace {

// The installer's language module holds no uninstaller texts, so mode 1's are here too.
struct UninstallTextEntry {
  UninstallText key;
  const wchar_t* mode0;  // simplified Chinese
  const wchar_t* mode1;  // traditional Chinese
  const wchar_t* mode2;  // English
};

constexpr UninstallTextEntry kTexts[] = {
    {UninstallText::TextConfirm,
     L"要从这台电脑删除“%s”吗？\r\n将删除它的打印机、驱动程序、开始菜单项和安装文件夹。",
     L"要從這台電腦刪除“%s”嗎？\r\n將刪除它的打印機、驅動程式、開始菜單項和安裝文件夾。",
     L"Remove \"%s\" from this computer?\r\nIts printers, its driver, its Start-menu entries and its "
     L"installation folder will be removed."},
    {UninstallText::TextRemoved, L"打印机驱动已删除。", L"打印機驅動已刪除。",
     L"The printer driver has been removed."},
    {UninstallText::TextIncomplete, L"打印机驱动的部分内容未能删除，详情见 %s。",
     L"打印機驅動的部分內容未能刪除，詳情見 %s。",
     L"Some parts of the printer driver could not be removed. Details are in %s."},
    {UninstallText::TextNothingToRemove, L"没有找到需要删除的打印机驱动。", L"沒有找到需要刪除的打印機驅動。",
     L"No printer driver of this installation was found: there is nothing to remove."},
};

constexpr bool InKeyOrder() {
  for (size_t i = 0; i < sizeof(kTexts) / sizeof(kTexts[0]); ++i)
    if (static_cast<size_t>(kTexts[i].key) != i) return false;
  return true;
}
static_assert(InKeyOrder(), "entries in the order of UninstallText");

}  // namespace

std::wstring GetUninstallText(int languageMode, UninstallText key, const wchar_t* arg) {
  const UninstallTextEntry& entry = kTexts[static_cast<int>(key)];
  const wchar_t* format = languageMode == 0 ? entry.mode0 : languageMode == 1 ? entry.mode1 : entry.mode2;
  std::wstring text;
  // One %s at most: replaced by hand, so that a % in the argument means nothing.
  const wchar_t* mark = std::wcsstr(format, L"%s");
  if (mark == nullptr) return format;
  text.assign(format, static_cast<size_t>(mark - format));
  text += arg != nullptr ? arg : L"";
  text += mark + 2;
  return text;
}
