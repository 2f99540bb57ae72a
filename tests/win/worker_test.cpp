// Whole installations by the worker, with the embedded package and the simulated
// printer plugged in, checked through the spooler, registry, shell and files.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>
#include <winspool.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/installation.h"
#include "install/registration.h"
#include "install/staging.h"
#include "install/worker.h"
#include "support/install_setup.h"
#include "support/language_module.h"
#include "tools/usbsim/usb_sim.h"

namespace {

// Replaces the spooler's driver-directory query in the third failure case below: every call sets
// ERROR_INVALID_ENVIRONMENT through SetLastError and returns FALSE without writing to the buffer,
// so the installation never learns where driver files belong.
BOOL WINAPI NoDriverDirectory(LPSTR, LPSTR, DWORD, LPBYTE, DWORD, LPDWORD) {
  SetLastError(ERROR_INVALID_ENVIRONMENT);
  return FALSE;
}

// A user-interface language of each language mode.
const LANGID kUiLanguageOfMode[] = {0x0804, 0x0412, 0x0409};

// What start-up and the controller do before an installation starts, for one model of
// the shipped table: package, language files, names, model table, detection, port, folder.
class Installation {
 public:
  // languageMode indexes kUiLanguageOfMode, so it must be 0, 1 or 2. InstallerNames is zeroed
  // first so names from an earlier installation in the same process cannot carry over. The package
  // returned by PrepareStartup is released with std::free in the destructor.
  Installation(int languageMode, const char* model) {
    std::memset(&InstallerNames, 0, sizeof(InstallerNames));
    StartupState startup;
    PrepareStartup(startup, kUiLanguageOfMode[languageMode]);
    package_ = startup.pPackage;
    packageSize_ = startup.nPackageSize;
    langDll_ = LoadModelTableAndLanguageModule();

    char paths[kDevicePathListSize] = {};
    DetectUsbPrinters(paths);
    // The row is passed into the request whatever its value, but only a row above zero resolves
    // the USB port from that row's VID/PID and hardware ID.
    const int row = FindModelRow(model, false);
    if (row > 0) ResolveUsbPort(ModelTable[row].VidPid, ModelTable[row].HardwareID);
    char dir[256] = {};
    // A failed MakeInstallDir is recorded as a test failure only; construction continues with
    // whatever dir holds.
    EXPECT_TRUE(MakeInstallDir(model, dir));
    installDir = dir;
    CreateDirectoryPath(dir);
    // The device path of the plugged printer when it is of this model.
    const DetectedPrinter& plugged = ChosenPrinter();
    // Models other than the plugged printer's get an empty device path, as the failure cases'
    // models do.
    const char* devicePath = std::strcmp(plugged.szModelName, model) == 0 ? plugged.szDevicePath : "";
    // The request refers to langDll_ and package_, which the destructor releases, so it must not
    // be used after this object is gone.
    request = MakeInstallRequest(model, row, devicePath, dir, languageMode, langDll_, package_, packageSize_);
  }
  // Only langDll_ is freed here, not request.hLangDll, so a module a test puts into the request
  // stays owned by that test.
  ~Installation() {
    if (langDll_) FreeLibrary(langDll_);
    std::free(package_);
  }

  // Runs the installation on a thread of its own, as the wizard does, and waits for it.
  int Run() {
    int result = kInstallPending;
    // result is captured by reference; the join before returning makes the worker's write visible
    // and keeps the lambda's references valid.
    std::thread worker([&] { result = InstallPrinter(request, observer); });
    worker.join();
    return result;
  }

  // request is public so a test can change fields such as Names.PortName or hLangDll between
  // construction and Run.
  InstallRequest request;
  RecordingObserver observer;
  std::string installDir;

 private:
  unsigned char* package_ = nullptr;
  int packageSize_ = 0;
  HMODULE langDll_ = nullptr;
};

class Worker : public ::testing::Test {
 protected:
  // Plugged once for the whole suite, so every test sees the same simulated printer.
  static void SetUpTestSuite() { ASSERT_TRUE(usbsim::Plug(usbsim::DefaultPrinter())); }
  // Spooler is reset before and after each test so a replaced call from one case cannot leak into
  // the next.
  void SetUp() override { Spooler = SystemSpoolerCalls(); }
  void TearDown() override {
    Spooler = SystemSpoolerCalls();
    SetInstallLogPath(nullptr);
  }
};

TEST_F(Worker, WholeInstallationOfTheConnectedPrinter) {
  const std::string log = FreshInstallLog("whole.txt");
  // The value is set beforehand so the end of the test can check that a successful installation
  // removes it.
  SetRunOnceValue("QuenbyUninstaller");
  Installation run(2, "TL420");
  EXPECT_EQ(kInstallSucceeded, run.Run());
  // Exactly one reported result: a second report or none fails.
  EXPECT_EQ(std::vector<int>{kInstallSucceeded}, run.observer.results) << "reported once";

  // The 64-bit build registers the 64-bit driver only.
  EXPECT_TRUE(ChoosesX64Installation());
  const RegisteredDriver driver = FindDriver(L"Windows x64", L"TL420 Driver");
  ASSERT_TRUE(driver.found);
  EXPECT_EQ(L"TL420Drv.dll", driver.driverFile);
  EXPECT_EQ(L"TL420GPC.pcd", driver.dataFile);
  EXPECT_EQ(L"TL420UI.dll", driver.configFile);
  // No 32-bit driver may be registered next to the 64-bit one.
  EXPECT_FALSE(FindDriver(L"Windows NT x86", L"TL420 Driver").found);

  PrinterModel row = Tl420Row();
  ExpectInstalledQueue("TL420", row, "TL420 Driver", "USB001", usbsim::DevicePathOf(usbsim::DefaultPrinter()));
  EXPECT_EQ("TL420", DefaultPrinter());
  EXPECT_EQ(316u, ReadWholeFile(DriverDirectory() + "\\TL420GPC.pcd").size());

  const std::wstring folder = StartMenu() + L"\\TL420 Printer Driver";
  const std::wstring shortcut = folder + L"\\Uninstall Printer Driver.lnk";
  // Compared as a whole map, so any extra or missing value fails; these eight entries are the
  // count the failure test expects when uninstall information is kept.
  const std::map<std::string, std::string> values = {
      {"Program Directory", AnsiZ(run.installDir)},
      {"Language", AnsiZ("English")},
      {"PrinterName", AnsiZ("TL420")},
      {"StartMenuDir", AnsiZ(fw::ToAnsi(folder.c_str()))},
      {"Uninstaller", AnsiZ(fw::ToAnsi(shortcut.c_str()))},
      {"PrinterDriver", AnsiZ("TL420 Driver")},
      {"MonitorName", AnsiZ("Label USB Printer Monitor")},
      {"PortName", AnsiZ("USB001")},
  };
  EXPECT_EQ(values, KeyValues("SOFTWARE\\TL420"));
  char printer[256] = {};
  // The empty default makes a missing file or key read as "", which fails the check below.
  GetPrivateProfileStringA("Print Settings", "PrinterName", "", printer, sizeof(printer),
                           (run.installDir + "\\Uninstall.ini").c_str());
  EXPECT_STREQ("TL420", printer);
  const LinkInfo link = ReadShortcut(shortcut);
  ASSERT_TRUE(link.loaded);
  EXPECT_EQ(WideOf(run.installDir + "\\Uninstaller.exe"), link.path);
  EXPECT_TRUE(FileExists(run.installDir + "\\Uninstaller.exe"));
  EXPECT_FALSE(RunOnceValueExists("QuenbyUninstaller"));

  const std::vector<std::string> lines = LogLines(log);
  // The log must have exactly three lines: the package file count, the finish line and the
  // AddPrinter line.
  ASSERT_EQ(3u, lines.size()) << ReadWholeFile(log);
  EXPECT_EQ("**** FileCount=" + std::to_string(PackageFileCount(run.request.pPackage, run.request.nPackageSize)),
            lines[0]);
  EXPECT_EQ("**** Retrace Finish", lines[1]);
  // rfind with position 0 returns 0 only when the line starts with the prefix.
  EXPECT_EQ(0u, lines[2].rfind("AddPrinter hPrinter = ", 0)) << lines[2];

  // A second run for the same model adds a further queue and makes it the default.
  Installation again(2, "TL420");
  EXPECT_EQ(kInstallSucceeded, again.Run());
  ExpectInstalledQueue("TL420 (1)", row, "TL420 Driver", "USB001", usbsim::DevicePathOf(usbsim::DefaultPrinter()));
  // The first queue must survive the second run.
  EXPECT_FALSE(QueueInfo("TL420").empty());
  EXPECT_EQ("TL420 (1)", DefaultPrinter());
  EXPECT_TRUE(ReadShortcut(shortcut).loaded);
}

TEST_F(Worker, FailedRegistrationStillLeavesTheUninstallInformation) {
  struct Case {
    const char* name;
    const char* model;
    SpoolerCalls calls;
    const char* logLine;  // null: no spooler line
    // Whether the Start-menu folder, shortcut, registry key, Uninstall.ini and driver data file
    // are all expected to exist.
    bool uninstallInfo;
  };
  // Each copy starts from the system calls and replaces exactly one entry.
  SpoolerCalls refusedDriver = SystemSpoolerCalls(), refusedQueue = SystemSpoolerCalls(),
               noDirectory = SystemSpoolerCalls();
  refusedDriver.pAddPrinterDriverW = RefuseDriver;
  refusedQueue.pAddPrinterW = RefuseQueue;
  noDirectory.pGetPrinterDriverDirectoryA = NoDriverDirectory;
  // The refused cases expect a third log line with the spooler result and kept uninstall
  // information; the missing driver directory expects two log lines and nothing left behind.
  const Case cases[] = {
      {"driver registration refused", "TL421", refusedDriver, "AddPrinterDriver = 5", true},
      {"queue creation refused", "TL424D", refusedQueue, "AddPrinter = 5", true},
      {"no driver directory", "TL440", noDirectory, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string log = FreshInstallLog("failed.txt");
    Installation run(2, c.model);
    // The controller has confirmed the simulated printer's port.
    std::strcpy(run.request.Names.PortName, "USB001");
    // Set only after construction, so start-up and detection use the system calls; restored before
    // the checks below.
    Spooler = c.calls;
    const int result = run.Run();
    Spooler = SystemSpoolerCalls();

    EXPECT_EQ(kInstallFailed, result);
    EXPECT_EQ(std::vector<int>{kInstallFailed}, run.observer.results);
    EXPECT_TRUE(QueueInfo(c.model).empty());
    const std::vector<std::string> lines = LogLines(log);
    // With a spooler line the log holds three lines, without one two.
    ASSERT_EQ(c.logLine ? 3u : 2u, lines.size()) << ReadWholeFile(log);
    if (c.logLine) EXPECT_EQ(c.logLine, lines[2]);

    const std::wstring folder = StartMenu() + L"\\" + WideOf(c.model) + L" Printer Driver";
    EXPECT_EQ(c.uninstallInfo, IsDirectory(folder));
    EXPECT_EQ(c.uninstallInfo, ReadShortcut(folder + L"\\Uninstall Printer Driver.lnk").loaded);
    // Either all eight values or no key values at all.
    EXPECT_EQ(c.uninstallInfo ? 8u : 0u, KeyValues(std::string("SOFTWARE\\") + c.model).size());
    EXPECT_EQ(c.uninstallInfo, FileExists(run.installDir + "\\Uninstall.ini"));
    EXPECT_EQ(c.uninstallInfo, FileExists(DriverDirectory() + "\\" + c.model + "GPC.pcd"));
  }
}

TEST_F(Worker, StartMenuNamesFollowTheLanguageMode) {
  struct Case {
    int mode;
    const wchar_t* folder;
    const wchar_t* shortcut;
  } const cases[] = {
      {0, L"TL420 打印机驱动", L"卸载 打印机驱动.lnk"},
      {1, L"TL420 打印機驅動", L"卸載 打印機驅動.lnk"},
      {2, L"TL420 Printer Driver", L"Uninstall Printer Driver.lnk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Installation run(c.mode, "TL420");
    // A refused driver registration ends quickly and still writes the Start-menu entries.
    Spooler.pAddPrinterDriverW = RefuseDriver;
    // The result is not checked here; only the Start-menu entries matter.
    run.Run();
    Spooler = SystemSpoolerCalls();

    const std::wstring folder = StartMenu() + L"\\" + c.folder;
    EXPECT_TRUE(IsDirectory(folder));
    const LinkInfo link = ReadShortcut(folder + L"\\" + c.shortcut);
    ASSERT_TRUE(link.loaded);
    EXPECT_EQ(WideOf(run.installDir + "\\Uninstaller.exe"), link.path);
  }
}

}  // namespace

// In mode 1 the Start-menu names come from the language module. Names that are no plain
// folder or file names make no folder or shortcut anywhere; the rest is installed and
// the uninstall information is kept, without a Start-menu folder.
TEST_F(Worker, StartMenuNamesThatAreNoPlainNamesAreRefused) {
  // Altered modules are built here from a language module taken out of the package.
  const std::string dir = MakeScratchDir("names");
  char module[MAX_PATH] = {};
  ASSERT_TRUE(GetModuleFileNameA(nullptr, module, MAX_PATH));
  struct Case {
    const char* name;
    std::map<UINT, std::wstring> texts;
  } const cases[] = {
      {"folder text climbing out", {{824, L"..\\..\\Startup"}}},
      {"shortcut text naming a device", {{825, L"CON"}}},
      {"shortcut text with a folder", {{825, L"Docs\\Uninstall"}}},
  };
  // Numbering gives each case's altered module a file name of its own.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string log = FreshInstallLog("names.txt");
    Installation run(1, "TL420");
    const std::string altered = dir + "Altered" + std::to_string(++n) + ".dll";
    ASSERT_TRUE(ExtractPackageEntry("CHITRAD.DLL.x64", dir + "Source.dll"));
    // Writes a copy of Source.dll whose texts with the listed IDs are replaced by the case's text.
    ASSERT_TRUE(WriteAlteredModule(dir + "Source.dll", altered, c.texts));
    // Loaded as data and owned by texts; it replaces the request's language module, while the
    // Installation still frees its own.
    const fw::ScopedModule texts(LoadAsData(altered));
    ASSERT_TRUE(texts);
    run.request.hLangDll = texts.get();
    // The installation must still succeed although its Start-menu names are refused.
    EXPECT_EQ(kInstallSucceeded, run.Run());

    const std::vector<std::string> lines = LogLines(log);
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "**** Start Menu Names Refused")) << ReadWholeFile(log);
    const std::map<std::string, std::string> values = KeyValues("SOFTWARE\\TL420");
    // "missing" stands for an absent value, so both an absent and a non-empty value fail; the
    // value must exist and be empty.
    EXPECT_EQ(AnsiZ(""), values.count("StartMenuDir") ? values.at("StartMenuDir") : "missing");
    EXPECT_EQ(AnsiZ(""), values.count("Uninstaller") ? values.at("Uninstaller") : "missing");
    EXPECT_FALSE(IsDirectory(StartMenu() + L"\\..\\..\\Startup"));
    // No folder may be made from the model name followed by the refused text.
    EXPECT_FALSE(IsDirectory(StartMenu() + L"\\TL420 ..")) << "no folder named from the text";
    EXPECT_TRUE(FileExists(run.installDir + "\\Uninstall.ini"));
  }
}
