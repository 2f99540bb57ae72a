// Start-up against the program's real embedded package, in the prefix's temporary folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/wizard_dlg.h"
#include "payload/installer_names.h"
#include "payload/model_table.h"
#include "payload/package.h"
#include "support/wine_fixture.h"

namespace {

// Filled by ReadTempDir; callers append file names directly, as in temp + "Logo.bmp".
std::string TempDir() {
  char t[256];
  ReadTempDir(t);
  return t;
}

// The content of a package entry, inflated through a scratch file.
std::string PackageEntryText(const unsigned char* pkg, int size, const char* name) {
  // Walks every entry and compares names case-insensitively. Each match is inflated to a scratch
  // file and read back, so the last match wins and no match gives an empty string.
  std::string result;
  const std::string out = MakeScratchDir("entry") + "e.bin";
  WalkPackage(pkg, static_cast<size_t>(size), [&](const PackageEntry& e) {
    if (_stricmp(e.szName, name) == 0) {
      InflateToFile(out.c_str(), e.pStream, e.nCompressedSize);
      result = ReadWholeFile(out);
    }
  });
  return result;
}

}  // namespace

TEST(Startup, LanguageModeAndExtractedFilesPerUiLanguage) {
  // Expected modes: 0x0804 gives 0, 0x0412 gives 1, and the other three IDs fall to 2, each with
  // the config entry named for that mode.
  struct Case {
    LANGID language;
    int mode;
    const char* config;
  } const cases[] = {
      {0x0804, 0, "InstallConfig_cn.txt"}, {0x0412, 1, "InstallConfig_tn.txt"},
      {0x0404, 2, "InstallConfig_en.txt"}, {0x0409, 2, "InstallConfig_en.txt"},
      {0x1004, 2, "InstallConfig_en.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    EXPECT_EQ(c.mode, LanguageModeFor(c.language));

    CBrevikPrinterSetupDlg dlg;
    LoadPackage(dlg.m_pPackage, dlg.m_nPackageSize);
    ASSERT_NE(nullptr, dlg.m_pPackage);
    LanguageFiles files;
    CollectLanguageFiles(LanguageModeFor(c.language), dlg.m_pPackage, static_cast<size_t>(dlg.m_nPackageSize),
                         files);
    // The collected config must hold exactly the bytes of that entry; an empty expectation means
    // the entry is absent, so the test stops.
    const std::string expected = PackageEntryText(dlg.m_pPackage, dlg.m_nPackageSize, c.config);
    ASSERT_FALSE(expected.empty());
    const std::vector<unsigned char>& config = files.File[kConfigFile].Bytes;
    EXPECT_EQ(expected, std::string(config.begin(), config.end()));
  }
}

TEST(Startup, PrepareRunLeavesTheModelTableAndLanguageModuleOnly) {
  const std::string temp = TempDir();
  // A stale logo of an earlier run goes; the configuration text is read and deleted.
  FILE* f = std::fopen((temp + "Logo.bmp").c_str(), "wb");
  ASSERT_NE(nullptr, f);
  std::fputs("stale", f);
  std::fclose(f);

  // Both globals are cleared first, so the values checked below can only come from this run.
  std::memset(&InstallerNames, 0, sizeof(InstallerNames));
  std::memset(ModelTable, 0, sizeof(ModelTable));
  CBrevikPrinterSetupDlg dlg;
  // 0x0409 gives mode 2. The run removes the stale logo, reads and deletes InstallConfig.txt, and
  // leaves PrinterName.txt and Language.dll in the temp folder.
  PrepareRun(dlg, 0x0409);
  EXPECT_EQ(2, dlg.m_nLanguageMode);
  EXPECT_GT(dlg.m_nPackageSize, 0);
  EXPECT_FALSE(FileExists(temp + "Logo.bmp"));
  EXPECT_FALSE(FileExists(temp + "InstallConfig.txt"));
  EXPECT_TRUE(FileExists(temp + "PrinterName.txt"));
  EXPECT_TRUE(FileExists(temp + "Language.dll"));
  // The names and, when the window opens, the model table come from the package.
  EXPECT_STREQ("ENGLISH.DLL", InstallerNames.LanguageDll);
  const HMODULE language = LoadModelTableAndLanguageModule();
  EXPECT_NE(nullptr, language) << GetLastError();
  if (language) FreeLibrary(language);
  // Row 1 of the table loaded from the package is the TL420 model.
  EXPECT_STREQ("TL420", ModelTable[1].ModelName);

  // A second run overwrites the files in place.
  CBrevikPrinterSetupDlg again;
  // This time 0x0804 gives mode 0, and the run must succeed over the first run's files.
  PrepareRun(again, 0x0804);
  EXPECT_EQ(0, again.m_nLanguageMode);
  EXPECT_TRUE(FileExists(temp + "PrinterName.txt"));
  EXPECT_FALSE(FileExists(temp + "InstallConfig.txt"));
}

TEST(Startup, FreshWindowObject) {
  CBrevikPrinterSetupDlg dlg;
  // A new dialog starts on the welcome page, pending, with no progress, every button normal, an
  // empty installation directory and its icon loaded.
  EXPECT_EQ(kPageWelcome, dlg.m_nPage);
  EXPECT_EQ(kInstallPending, dlg.m_nInstallResult.load());
  EXPECT_EQ(0, dlg.m_nProgress);
  for (int state : {dlg.m_nMinimizeState, dlg.m_nCloseState, dlg.m_nNextState, dlg.m_nRefreshState,
                    dlg.m_nFinishState})
    EXPECT_EQ(kButtonNormal, state);
  EXPECT_EQ('\0', dlg.m_szInstallDir[0]);
  EXPECT_NE(nullptr, dlg.m_hIcon);
}
