// The uninstall shortcut, the uninstall registry values and settings file, and the
// clean-up of the installation directory, against Wine's shell, registry and files.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "install/uninstall.h"
#include "support/install_setup.h"
#include "support/wizard_harness.h"
#include "version.h"

namespace {

// A file of size bytes.
void Touch(const std::string& path, size_t size = 1) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f) << path;
  // Writes size copies of 'x'; a size of 0 gives an empty file.
  std::fwrite(std::string(size, 'x').data(), 1, size, f);
  std::fclose(f);
}

// The install directory as the controller stores it: no trailing backslash.
std::string WithoutSlash(std::string dir) {
  // Drops one trailing backslash only, so "C:\dir\" becomes "C:\dir".
  if (!dir.empty() && dir.back() == '\\') dir.pop_back();
  return dir;
}

TEST(Shortcut, PointsAtTheTargetWithItsFolderAsWorkingDirectory) {
  // Each case pairs a target with the working folder expected back: the target's folder without a
  // trailing backslash, so a target at a drive root gives the bare "C:".
  struct Case {
    const wchar_t* target;
    const wchar_t* workingDir;
  } const cases[] = {
      {L"C:\\Program Files\\MerrowPrinterDriver\\TL420\\Uninstaller.exe",
       L"C:\\Program Files\\MerrowPrinterDriver\\TL420"},
      {L"C:\\Uninstaller.exe", L"C:"},
  };
  const std::wstring dir = WideOf(MakeScratchDir("links"));
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.target)));
    // Links are numbered link1, link2 and so on, so each case reads its own file; link1 is reused
    // below to check writing over an existing link.
    const std::wstring link = dir + L"link" + std::to_wstring(++n) + L".lnk";
    CreateShortcut(link.c_str(), c.target);
    const LinkInfo info = ReadShortcut(link);
    ASSERT_TRUE(info.loaded);
    EXPECT_EQ(c.target, info.path);
    EXPECT_EQ(c.workingDir, info.workingDir);
  }

  // Written again over an existing link.
  const std::wstring link = dir + L"link1.lnk";
  CreateShortcut(link.c_str(), L"C:\\Other\\Uninstaller.exe");
  EXPECT_EQ(L"C:\\Other\\Uninstaller.exe", ReadShortcut(link).path);

  // A thread that already has COM still gets its shortcut, and COM stays usable there.
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  const std::wstring again = dir + L"again.lnk";
  CreateShortcut(again.c_str(), L"C:\\Again\\Uninstaller.exe");
  fw::ComPtr<IShellLinkW> stillUsable;
  // This succeeds only if COM on this thread is still initialised after CreateShortcut returns.
  EXPECT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                         stillUsable.put_void())));
  CoUninitialize();
  EXPECT_EQ(L"C:\\Again\\Uninstaller.exe", ReadShortcut(again).path);
}

TEST(UninstallInfo, EightValuesSettingsFileAndNoRunOnceValue) {
  struct Case {
    int mode;
    const char* language;
  } const cases[] = {{0, "Chinese"}, {1, "Chinese"}, {2, "English"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const std::string dir = WithoutSlash(MakeScratchDir(("uninstall" + std::to_string(c.mode)).c_str()));
    DeleteFileA((dir + "\\Uninstall.ini").c_str());
    SetInstallerNames("TL420 Driver", "USB003");
    const InstallRequest request = RequestFor(Tl420Row(), dir, "", c.mode);
    // One RunOnce value that the registration is expected to remove, and one it must leave alone.
    SetRunOnceValue("QuenbyUninstaller");
    SetRunOnceValue("SomebodyElse");

    const wchar_t folder[] = L"C:\\users\\me\\Start Menu\\TL420 Printer Driver";
    const wchar_t link[] = L"C:\\users\\me\\Start Menu\\TL420 Printer Driver\\Uninstall Printer Driver.lnk";
    RegisterUninstall(request, folder, link);

    // The whole map is compared, so any extra or missing value name fails the test, not just a
    // wrong value.
    const std::map<std::string, std::string> expected = {
        {"Program Directory", AnsiZ(dir)},
        {"Language", AnsiZ(c.language)},
        {"PrinterName", AnsiZ("TL420")},
        {"StartMenuDir", AnsiZ("C:\\users\\me\\Start Menu\\TL420 Printer Driver")},
        {"Uninstaller", AnsiZ("C:\\users\\me\\Start Menu\\TL420 Printer Driver\\Uninstall Printer Driver.lnk")},
        {"PrinterDriver", AnsiZ("TL420 Driver")},
        {"MonitorName", AnsiZ("Label USB Printer Monitor")},
        {"PortName", AnsiZ("USB003")},
    };
    EXPECT_EQ(expected, KeyValues("SOFTWARE\\TL420"));

    // The empty default leaves printer empty when the file or the key is missing, so the check
    // below fails in that case.
    char printer[256] = {};
    GetPrivateProfileStringA("Print Settings", "PrinterName", "", printer, sizeof(printer),
                             (dir + "\\Uninstall.ini").c_str());
    EXPECT_STREQ("TL420", printer);
    EXPECT_FALSE(RunOnceValueExists("QuenbyUninstaller"));
    EXPECT_TRUE(RunOnceValueExists("SomebodyElse"));
  }

  // Without the RunOnce value the rest is written just the same.
  const std::string dir = WithoutSlash(MakeScratchDir("uninstall-norunonce"));
  InstallRequest request = RequestFor(Tl420Row(), dir);
  // A different model name moves the key to SOFTWARE\TL421, away from the key the loop wrote.
  std::strcpy(request.szModelName, "TL421");
  // Empty folder and link paths must still give all eight values and the settings file.
  RegisterUninstall(request, L"", L"");
  EXPECT_EQ(8u, KeyValues("SOFTWARE\\TL421").size());
  EXPECT_TRUE(FileExists(dir + "\\Uninstall.ini"));
}

// A value of the entry in Windows' list of installed apps, as text ("dword:N" for a number).
std::wstring InstalledAppValue(const char* model, const wchar_t* name) {
  const std::wstring key = InstalledAppKey(WideOf(model).c_str());
  BYTE data[1024] = {};
  // One wchar_t is held back so that a string filling the buffer still ends in the zero the array
  // was cleared to.
  DWORD size = sizeof(data) - sizeof(wchar_t), type = 0;
  // Only string or DWORD values are accepted; any other type, or a missing value, gives
  // "<missing>".
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), name, RRF_RT_REG_SZ | RRF_RT_REG_DWORD, &type, data, &size) !=
      ERROR_SUCCESS)
    return L"<missing>";
  // For example, a stored number 5 comes back as "dword:5".
  if (type == REG_DWORD) return L"dword:" + std::to_wstring(*reinterpret_cast<DWORD*>(data));
  return reinterpret_cast<const wchar_t*>(data);
}

TEST(InstalledAppEntry, ValuesPerLanguageModeAndTheSizeLeftOnDisk) {
  // Mode 1 takes the folder name from the language module the wizard loads.
  const std::string langDir = MakeScratchDir("entry-texts");
  // The ".x64" entry is written under the plain DLL name in the scratch folder.
  ASSERT_TRUE(ExtractPackageEntry("CHITRAD.DLL.x64", langDir + "CHITRAD.DLL"));
  // Loaded only as data and image resources, so its strings can be read without running its code.
  const fw::ScopedModule traditional(LoadLibraryExA((langDir + "CHITRAD.DLL").c_str(), nullptr,
                                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  ASSERT_TRUE(traditional);

  // What stays after the clean-up counts: kept files, subfolders, the model's driver files.
  const std::string dir = WithoutSlash(MakeScratchDir("entry"));
  Touch(dir + "\\Uninstaller.exe", 3000);
  Touch(dir + "\\plotter.dll", 50000);  // deleted by the clean-up
  CreateDirectoryA((dir + "\\Inf").c_str(), nullptr);
  Touch(dir + "\\Inf\\TL420.inf", 100);
  Touch(DriverDirectory() + "\\TL420GPC.pcd", 2048);
  // Rounded up to whole kilobytes: 3000 + 100 + 2048 = 5148 bytes, and (5148 + 1023) / 1024 = 6;
  // the 50000 bytes of plotter.dll are left out because the clean-up deletes it.
  const DWORD expectedKb = (3000 + 100 + 2048 + 1023) / 1024;

  struct Case {
    // Only mode 1 is given a language module; each mode expects its own display name.
    int mode;
    HMODULE langDll;
    const wchar_t* displayName;
  } const cases[] = {
      {0, nullptr, L"TL420 打印机驱动"},
      {1, traditional.get(), L"TL420 打印機驅動"},
      {2, nullptr, L"TL420 Printer Driver"},
  };
  const std::wstring uninstaller = WideOf(dir) + L"\\Uninstaller.exe";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    InstallRequest request = RequestFor(Tl420Row(), dir, "", c.mode);
    request.hLangDll = c.langDll;
    RegisterInstalledApp(request);
    EXPECT_EQ(c.displayName, InstalledAppValue("TL420", L"DisplayName"));
    EXPECT_EQ(L"\"" + uninstaller + L"\"", InstalledAppValue("TL420", L"UninstallString"));
    // The quiet command is the same quoted command with " /S" appended.
    EXPECT_EQ(L"\"" + uninstaller + L"\" /S", InstalledAppValue("TL420", L"QuietUninstallString"));
    EXPECT_EQ(uninstaller, InstalledAppValue("TL420", L"DisplayIcon"));
    EXPECT_EQ(WideOf(dir), InstalledAppValue("TL420", L"InstallLocation"));
    EXPECT_EQ(SETUP_VERSION_WIDE, InstalledAppValue("TL420", L"DisplayVersion"));
    EXPECT_EQ(L"dword:" + std::to_wstring(expectedKb), InstalledAppValue("TL420", L"EstimatedSize"));
    EXPECT_EQ(L"dword:1", InstalledAppValue("TL420", L"NoModify"));
    EXPECT_EQ(L"dword:1", InstalledAppValue("TL420", L"NoRepair"));
  }
  // Removes the driver file and the app entry so that later tests start without them;
  // KEY_WOW64_64KEY selects the 64-bit registry view.
  DeleteFileA((DriverDirectory() + "\\TL420GPC.pcd").c_str());
  RegDeleteKeyExW(HKEY_LOCAL_MACHINE, InstalledAppKey(L"TL420").c_str(), KEY_WOW64_64KEY, 0);
}

TEST(CleanUp, KeepsTheUninstallerItsCompanionsAndSubdirectories) {
  // Kept names match regardless of case, as "UNINSTALL.INI" shows, but only as whole names: an
  // added ".x64" or ".bak", or a missing extension, means the file is deleted.
  struct File {
    const char* name;
    bool kept;
  } const files[] = {
      {"Uninstaller.exe", true},          {"UNINSTALL.INI", true},
      {"orlaprinterservice.EXE", true},   {"Uninstall.txt", true},
      {"Uninstaller.exe.x64", false},     {"Uninstall.txt.bak", false},
      {"plotter.dll.x64", false},         {"Install.inf", false},
      {"PrinterName.txt", false},         {"Uninstaller", false},
  };
  const std::string dir = WithoutSlash(MakeScratchDir("clean"));
  for (const File& f : files) Touch(dir + "\\" + f.name);
  CreateDirectoryA((dir + "\\Inf").c_str(), nullptr);
  // A file in a subfolder, which must survive the clean-up.
  Touch(dir + "\\Inf\\TL420UI.dll");

  CleanInstallDirectory(dir.c_str());

  for (const File& f : files) EXPECT_EQ(f.kept, FileExists(dir + "\\" + f.name)) << f.name;
  EXPECT_TRUE(FileExists(dir + "\\Inf\\TL420UI.dll"));
}

TEST(CleanUp, RunsWhenTheWizardWindowIsDestroyed) {
  const std::string dir = WithoutSlash(MakeScratchDir("clean-window"));
  Touch(dir + "\\plotter.dll");
  Touch(dir + "\\Uninstaller.exe");
  {
    WizardHarness wizard;
    ASSERT_NE(nullptr, wizard.hwnd);
    // Settled first, so the directory is written only after the window has handled its start-up
    // messages.
    wizard.Settle();
    // Written from the test's thread while the dialog thread is idle; at the closing brace the
    // harness posts WM_CLOSE and joins, and the clean-up then runs on this directory.
    std::strcpy(wizard.dlg.m_szInstallDir, dir.c_str());
  }  // closes the window
  EXPECT_FALSE(FileExists(dir + "\\plotter.dll"));
  EXPECT_TRUE(FileExists(dir + "\\Uninstaller.exe"));
}

TEST(CleanUp, NoInstallationDirectoryDeletesNothing) {
  // An empty directory would otherwise turn the pattern into the current drive's root.
  const std::string dir = WithoutSlash(MakeScratchDir("clean-empty"));
  Touch(dir + "\\plotter.dll");
  char previous[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, previous);
  // With the scratch folder as the current directory and a stray file at the root of C:, a
  // deletion in either place would show up in the checks below.
  ASSERT_TRUE(SetCurrentDirectoryA(dir.c_str()));
  Touch("C:\\stray.txt");

  CleanInstallDirectory("");
  // Restored right after the call, before any check runs.
  SetCurrentDirectoryA(previous);

  EXPECT_TRUE(FileExists(dir + "\\plotter.dll"));
  EXPECT_TRUE(FileExists("C:\\stray.txt"));
  // Removes the stray file so that it does not reach later tests.
  DeleteFileA("C:\\stray.txt");
}

}  // namespace
