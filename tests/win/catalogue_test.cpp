// The text catalogue in its three modes; mode 1 against the project's own language modules.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.h"
#include "fw/fw.h"
#include "payload/package.h"
#include "support/language_module.h"
#include "support/wine_fixture.h"
#include "ui/catalogue.h"

namespace {

// One row per text key: the resource id that mode 1 looks up, and the text each mode is expected
// to give.
struct Expected {
  TextKey key;
  UINT id;  // 0: none
  const wchar_t* mode0;
  const wchar_t* mode1;  // as the project's module for traditional Chinese holds it
  const wchar_t* mode2;
};

// Empty where a mode never shows the text.
const Expected kExpected[] = {
    {TextKey::TextTitle, 829, L"标签打印机驱动安装", L"標籤打印機驅動安裝",
     L"Label Printer Driver Installer"},
    {TextKey::TextWelcome1, 844, L"安装之前请确保打印机处于开机状态，并且已用数据线连接到电脑上，",
     L"安裝之前請確保打印機處於開機狀態，並且已用數據線連接到電腦上", L""},
    {TextKey::TextWelcome2, 845, L"安装程序将自动检测打印机状态，帮助您轻松安装打印机驱动程序。",
     L"安裝程式將自動檢測打印機狀態，幫助您輕鬆安裝打印機驅動程式。", L""},
    {TextKey::TextWelcome3, 846, L"如果您确认以上步骤已准备好，", L"如果您確認以上步驟已準備好", L""},
    {TextKey::TextWelcome4, 847, L"请点击'下一步'", L"請點擊“下一步”", L""},
    {TextKey::TextWelcomeEn1, 0, L"", L"",
     L"Make sure the printer is turned on before installation and connected"},
    {TextKey::TextWelcomeEn2, 0, L"", L"",
     L"to the computer with a data cable. Setup will automatically detect"},
    {TextKey::TextWelcomeEn3, 0, L"", L"", L"printer status,Help you install printer drivers easily."},
    {TextKey::TextWelcomeEn4, 0, L"", L"", L"If you confirm that the above steps are ready,"},
    {TextKey::TextWelcomeEn5, 0, L"", L"", L"Please click 'next'."},
    {TextKey::TextModelHeading, 826, L"在线打印机", L"在線打印機", L"Connected Printer"},
    {TextKey::TextModelNote1, 827, L"说明：选择您的打印机型号，点击“下一步”，驱动将自动安装。",
     L"說明：選擇您的打印機型號，點擊“下一步”，驅動將自動安裝。",
     L"Note: select your printer model and click \"next\" Driver will be installed"},
    {TextKey::TextModelNote1Line2, 0, L"", L"", L"automatically."},
    {TextKey::TextModelNote2, 828, L"提示：打印机型号一般在机身底部铭牌可查看。",
     L"提示：打印機型號一般在機身底部銘牌可查看。",
     L"Note: the printer model can be viewed on the nameplate at the bottom of the body."},
    {TextKey::TextModelColumn, 849, L"打印机型号", L"打印機型號", L"Printer Model"},
    {TextKey::TextInstalledColumn, 850, L"是否安装过", L"是否安裝過", L"Printer Driver Installed"},
    {TextKey::TextInstalled, 836, L"已安装", L"已安裝", L"Installed"},
    {TextKey::TextNotInstalled, 837, L"未安装", L"未安裝", L"Not Installed"},
    {TextKey::TextNext, 830, L"下一步", L"下一步", L"Next"},
    {TextKey::TextRefresh, 831, L"刷新", L"刷新", L"Refresh"},
    {TextKey::TextCancel, 843, L"取消", L"取消", L"Cancel"},
    {TextKey::TextSlogan, 848, L"让电脑打印更方便", L"讓電腦打印更方便",
     L"Make computer printing more convenient"},
    {TextKey::TextPercent, 0, L"%d%%", L"%d%%", L"%d%%"},
    {TextKey::TextInstallOk, 832, L"驱动安装完成", L"驅動安裝完成", L"Install Successfully"},
    {TextKey::TextInstallFailed, 833, L"驱动安装失败", L"驅動安裝失敗", L"Install Driver Failed"},
    {TextKey::TextNoPrinter, 834, L"没有检测到标签打印机，请连接打印机再安装！",
     L"沒有檢測到標籤打印機，請連接打印機再安裝！",
     L"No matching label printer detected, please connect and try again."},
    {TextKey::TextNoPrinterCaption, 835, L"打印机驱动安装", L"打印機驅動安裝",
     L"Printer Driver Installation"},
    {TextKey::TextPortCaption, 838, L"选择打印机端口", L"選擇打印機端口", L"Select Printer Port"},
    {TextKey::TextPortColumn, 839, L"端口", L"端口", L"Port"},
    {TextKey::TextDescriptionColumn, 840, L"描述", L"描述", L"Description"},
    {TextKey::TextMonitorColumn, 841, L"监视器", L"監視器", L"Monitor"},
    {TextKey::TextOk, 842, L"确定", L"確定", L"OK"},
    {TextKey::TextStartMenuFolder, 824, L"打印机驱动", L"打印機驅動", L"Printer Driver"},
    {TextKey::TextUninstallShortcut, 825, L"卸载 打印机驱动", L"卸載 打印機驅動",
     L"Uninstall Printer Driver"},
};
// Compilation fails unless the table has exactly one row per key, so adding a key forces a new row
// here.
static_assert(sizeof(kExpected) / sizeof(kExpected[0]) == kTextKeyCount, "every key");

// The two ids that WriteAlteredModule changes below: the first is emptied, and the second is
// stretched to 300 characters.
const UINT kDroppedId = 829;  // TextTitle
const UINT kLongId = 830;     // TextNext

class CatalogueTest : public ::testing::Test {
 protected:
  // The package's language modules and the wizard's "Language.dll", written once.
  static void SetUpTestSuite() {
    dir_ = MakeScratchDir("catalogue");
    unsigned char* package = nullptr;
    int size = 0;
    // If loading fails, the pointer stays null and no files are written, so each test's
    // ASSERT_TRUE on loading a module fails.
    LoadPackage(package, size);
    if (package == nullptr) return;
    LanguageFiles files;
    // Mode 1 picks the module that is written as Language.dll under its Target name.
    CollectLanguageFiles(1, package, static_cast<size_t>(size), files);
    const LanguageFile& module = files.File[kLanguageModule];
    fw::WriteFreshFile((dir_ + module.Target).c_str(), module.Bytes.data(), module.Bytes.size());
    WalkPackage(package, static_cast<size_t>(size), [](const PackageEntry& e) {
      // The search is case-sensitive. It matches the upper-case .DLL names, .DLL.x64 twins
      // included, which are the files the packaged-modules test loads.
      if (std::string(e.szName).find(".DLL") != std::string::npos)
        InflateToFile((dir_ + e.szName).c_str(), e.pStream, e.nCompressedSize);
    });
    // The suite owns the package buffer and releases it with free once every file is written.
    std::free(package);
  }
  // Static, so all tests in the suite share the scratch path.
  static std::string dir_;
};
std::string CatalogueTest::dir_;

TEST_F(CatalogueTest, BuiltInModesGiveEveryKeyWhateverTheModule) {
  fw::ScopedModule language(LoadAsData(dir_ + "Language.dll"));
  ASSERT_TRUE(language);
  // Also calling with a null module checks that modes 0 and 2 give every key without consulting
  // the module.
  for (HMODULE module : {language.get(), HMODULE{}}) {
    for (const Expected& e : kExpected) {
      SCOPED_TRACE(testing::Message()
                   << "key " << static_cast<int>(e.key) << (module ? "" : " without module"));
      EXPECT_EQ(e.mode0, GetText(0, module, e.key));
      EXPECT_EQ(e.mode2, GetText(2, module, e.key));
    }
  }
}

TEST_F(CatalogueTest, ModeOneLooksTextsUp) {
  fw::ScopedModule language(LoadAsData(dir_ + "Language.dll"));
  ASSERT_TRUE(language);
  fw::ScopedModule altered;
  // The copy is loaded only if writing it succeeded; otherwise the assertion below stops the test.
  if (WriteAlteredModule(dir_ + "Language.dll", dir_ + "Altered.dll",
                         {{kDroppedId, L""}, {kLongId, std::wstring(300, L'x')}}))
    altered.reset(LoadAsData(dir_ + "Altered.dll"));
  ASSERT_TRUE(altered);

  struct Case {
    const char* name;
    HMODULE module;
  } const cases[] = {
      {"project's module", language.get()}, {"module lacking an id", altered.get()}, {"no module", nullptr}};
  for (const Case& c : cases) {
    for (const Expected& e : kExpected) {
      SCOPED_TRACE(testing::Message() << c.name << ", id " << e.id << ", key " << static_cast<int>(e.key));
      std::wstring expected = e.mode1;
      // Without a module, every key with an id gives an empty text. Keys without an id keep their
      // table value, such as the percent format.
      if (c.module == nullptr && e.id != 0) expected.clear();
      if (c.module == altered.get() && e.id == kDroppedId) expected.clear();
      // A text longer than the buffer is cut, not dropped: 300 characters come back as 254.
      if (c.module == altered.get() && e.id == kLongId) expected.assign(254, L'x');  // cut to the buffer
      EXPECT_EQ(expected, GetText(1, c.module, e.key));
    }
  }
}

TEST_F(CatalogueTest, PackagedModulesHoldTheirLanguagesForms) {
  struct Case {
    const char* file;
    // A pointer to a member of Expected, choosing the column for the file's language.
    const wchar_t* Expected::*form;
  } const cases[] = {
      {"CHISMPL.DLL", &Expected::mode0}, {"CHISMPL.DLL.x64", &Expected::mode0},
      {"CHITRAD.DLL", &Expected::mode1}, {"CHITRAD.DLL.x64", &Expected::mode1},
      {"ENGLISH.DLL", &Expected::mode2}, {"ENGLISH.DLL.x64", &Expected::mode2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fw::ScopedModule module(LoadAsData(dir_ + c.file));
    ASSERT_TRUE(module);
    for (const Expected& e : kExpected) {
      // Rows without an id, or whose text this language does not show, are skipped.
      if (e.id == 0 || *(e.*c.form) == L'\0') continue;
      EXPECT_EQ(e.*c.form, ModuleText(module.get(), e.id)) << "id " << e.id;
    }
    // Ids 824 to 850 are the full range the table uses. Each module must hold some text for every
    // one of them, even texts its own mode does not show.
    for (UINT id = 824; id <= 850; ++id) EXPECT_FALSE(ModuleText(module.get(), id).empty()) << "id " << id;
  }
}

TEST_F(CatalogueTest, PercentAndStartMenuNames) {
  fw::ScopedModule language(LoadAsData(dir_ + "Language.dll"));
  ASSERT_TRUE(language);
  struct Case {
    int mode;
    HMODULE module;
    const wchar_t* folder;
    const wchar_t* shortcut;
  } const cases[] = {
      {0, language.get(), L"\\TL420 打印机驱动", L"C:\\Menu\\卸载 打印机驱动.lnk"},
      {1, language.get(), L"\\TL420 打印機驅動", L"C:\\Menu\\卸載 打印機驅動.lnk"},
      {1, nullptr, L"\\TL420 ", L"C:\\Menu\\.lnk"},
      {2, language.get(), L"\\TL420 Printer Driver", L"C:\\Menu\\Uninstall Printer Driver.lnk"},
      {2, nullptr, L"\\TL420 Printer Driver", L"C:\\Menu\\Uninstall Printer Driver.lnk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.module ? "" : " without module"));
    // The percent text comes out the same in every mode, with or without a module.
    EXPECT_EQ(L"0%", FormatPercent(c.mode, c.module, 0));
    EXPECT_EQ(L"42%", FormatPercent(c.mode, c.module, 42));
    EXPECT_EQ(L"100%", FormatPercent(c.mode, c.module, 100));
    // The suffix is a backslash, the product name, a blank and the folder text. In mode 1 without
    // a module the folder text is empty, which leaves a trailing blank and a shortcut named just
    // .lnk.
    EXPECT_EQ(c.folder, StartMenuFolderSuffix(c.mode, c.module, L"TL420"));
    EXPECT_EQ(c.shortcut, UninstallShortcutPath(c.mode, c.module, L"C:\\Menu"));
  }
}

}  // namespace
