// Registration of driver, queue, printer data and paper with the real spooler of a
// fresh Wine prefix. The driver files are placed as the staging would place them.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/installation.h"
#include "install/form_file.h"
#include "install/registration.h"
#include "support/install_setup.h"
#include "tools/usbsim/usb_sim.h"

namespace {

StagedDriver StagedTl420() {
  // The structure is zero-initialised, then filled with the file names that SetUpTestSuite places
  // in the spooler's driver directory.
  StagedDriver s{};
  std::strcpy(s.szDriverDirectory, DriverDirectory().c_str());
  std::strcpy(s.szUiFile, "TL420UI.dll");
  std::strcpy(s.szDriverFile, "TL420Drv.dll");
  std::strcpy(s.szDataFile, "TL420GPC.pcd");
  return s;
}

// Registers a driver of that name for this process's environment with the model's files.
bool AddDriverDirectly(const char* name, const wchar_t* configFile = L"TL420UI.dll") {
  // The DRIVER_INFO_2W pointers point into these local strings, which stay alive until
  // AddPrinterDriverW returns.
  std::wstring n = WideOf(name), env = L"Windows x64", drv = L"TL420Drv.dll", data = L"TL420GPC.pcd",
               config = configFile;
  DRIVER_INFO_2W info{};
  info.cVersion = 2;
  info.pName = &n[0];
  info.pEnvironment = &env[0];
  info.pDriverPath = &drv[0];
  info.pDataFile = &data[0];
  info.pConfigFile = &config[0];
  // The configFile parameter lets a test register a driver whose user-interface module does not
  // exist.
  return AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)) != FALSE;
}

// A queue made without the code under test, optionally with a device mode of its own.
bool AddQueueDirectly(const std::string& name, const char* driver, DEVMODEW* devMode = nullptr) {
  // The queue is built directly on LPT1: with WinPrint and RAW, so a test can take a name without
  // going through the code under test.
  std::wstring n = WideOf(name), port = L"LPT1:", drv = WideOf(driver), proc = L"WinPrint", type = L"RAW";
  PRINTER_INFO_2W info{};
  info.pPrinterName = &n[0];
  info.pPortName = &port[0];
  info.pDriverName = &drv[0];
  info.pPrintProcessor = &proc[0];
  info.pDatatype = &type[0];
  info.pDevMode = devMode;
  HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  // The handle is closed at once; only whether the queue was created matters.
  if (h) ClosePrinter(h);
  return h != nullptr;
}

// Registers the driver and a queue for the TL420 row with the current InstallerNames.
bool Register(DriverArch arch, char (&queue)[256], const std::string& devicePath = "") {
  // The request takes the TL420 row, with an empty device path unless one is given.
  InstallRequest request = RequestFor(Tl420Row(), "", devicePath);
  RecordingObserver observer;
  return RegisterDriverAndQueue(arch, request, StagedTl420(), observer, queue);
}

class Registration : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string dir = DriverDirectory();
    // The package's plotter UI and driver modules are extracted once for the whole suite, under
    // the names that StagedTl420 reports.
    ASSERT_TRUE(ExtractPackageEntry("plotui.dll.x64", dir + "\\TL420UI.dll"));
    ASSERT_TRUE(ExtractPackageEntry("plotter.dll.x64", dir + "\\TL420Drv.dll"));
    WriteFormFile(dir.c_str(), "TL420", Tl420Row());
    ASSERT_TRUE(usbsim::Plug(usbsim::DefaultPrinter()));
  }

  void SetUp() override {
    // The spooler table is reset before each test, because the refusal cases replace some of its
    // entries.
    Spooler = SystemSpoolerCalls();
    DeleteAllQueues();
    SelectModel(Tl420Row());
    SetInstallerNames("TL420 Driver", "USB001");
    // The detection list is cleared, so ChosenPrinter sees nothing detected unless a test fills
    // it.
    std::memset(DetectedPrinterList, 0, sizeof(DetectedPrinterList));
    log_ = FreshInstallLog("registration.txt");
  }

  void TearDown() override {
    Spooler = SystemSpoolerCalls();
    // The log path is cleared so later tests do not write into this suite's log.
    SetInstallLogPath(nullptr);
  }

  std::string log_;
};

TEST_F(Registration, DriverQueueDataAndPaperOfTheModel) {
  const std::string devicePath = usbsim::DevicePathOf(usbsim::DefaultPrinter());
  char queue[256] = {};
  ASSERT_TRUE(Register(DriverArch::X64, queue, devicePath));
  // With no queue present, the first free name is the model name itself.
  EXPECT_STREQ("TL420", queue);

  const RegisteredDriver driver = FindDriver(L"Windows x64", L"TL420 Driver");
  ASSERT_TRUE(driver.found);
  EXPECT_EQ(L"TL420Drv.dll", driver.driverFile);
  EXPECT_EQ(L"TL420GPC.pcd", driver.dataFile);
  EXPECT_EQ(L"TL420UI.dll", driver.configFile);
  ExpectInstalledQueue("TL420", Tl420Row(), "TL420 Driver", "USB001", devicePath);

  const std::vector<std::string> lines = LogLines(log_);
  // A successful registration writes exactly one log line, the one with the queue handle.
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(0u, lines[0].rfind("AddPrinter hPrinter = ", 0)) << lines[0];
}

TEST_F(Registration, FreeQueueNameSkipsTakenNamesInAnyLetterCase) {
  ASSERT_TRUE(AddDriverDirectly("TL420 Driver"));
  struct Case {
    std::vector<std::string> existing;  // in creation order
    const char* expected;
  } const cases[] = {
      {{}, "TL420"},
      {{"TL420"}, "TL420 (1)"},
      {{"TL420 (2)", "TL420 (1)", "TL420"}, "TL420 (3)"},
      {{"TL420", "TL420 (2)"}, "TL420 (1)"},
      {{"TL420 (1)"}, "TL420"},
      {{"tl420"}, "TL420 (1)"},  // the spooler would refuse, or reuse, a name differing in case only
      {{"TL420", "tl420 (1)"}, "TL420 (2)"},
      {{"TL4200", "TL420 (1) "}, "TL420"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.existing));
    DeleteAllQueues();
    // The queues are made in the listed order, which shows that creation order does not change the
    // lowest free name. For example, TL420 (2), TL420 (1) and TL420 give TL420 (3).
    for (const std::string& name : c.existing) ASSERT_TRUE(AddQueueDirectly(name, "TL420 Driver")) << name;
    char queue[256] = {};
    ChooseQueueName("TL420", queue);
    EXPECT_STREQ(c.expected, queue);
  }

  // Through the whole registration, the new queue takes the free name.
  DeleteAllQueues();
  // The taken names are created out of order; registration must still pick TL420 (3).
  for (const char* name : {"TL420 (1)", "TL420", "TL420 (2)"}) ASSERT_TRUE(AddQueueDirectly(name, "TL420 Driver"));
  char queue[256] = {};
  ASSERT_TRUE(Register(DriverArch::X64, queue));
  EXPECT_STREQ("TL420 (3)", queue);
  EXPECT_FALSE(QueueInfo("TL420 (3)").empty());
}

TEST_F(Registration, SpoolerRefusalsAreLoggedAndDecideTheOutcome) {
  struct Case {
    const char* name;
    DriverArch arch;
    bool refuseDriver, refuseQueue, earlierRegistration;
    bool expected;
    std::vector<std::string> log;  // "*" stands for the queue handle line
  } const cases[] = {
      {"64-bit driver refused", DriverArch::X64, true, false, false, false, {"AddPrinterDriver = 5"}},
      {"64-bit driver refused despite an earlier registration", DriverArch::X64, true, false, true, false,
       {"AddPrinterDriver = 5"}},
      {"32-bit driver refused, none registered", DriverArch::X86, true, false, false, false,
       {"AddPrinterDriver = 5", "AddPrinter = 1797"}},
      {"32-bit driver refused, earlier registration", DriverArch::X86, true, false, true, true,
       {"AddPrinterDriver = 5", "*"}},
      {"queue refused", DriverArch::X64, false, true, false, false, {"AddPrinter = 5"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteAllQueues();
    // A driver name of its own per case, so that earlier cases leave no registration behind.
    const std::string driver = "Case" + std::to_string(++n) + " Driver";
    SetInstallerNames(driver.c_str(), "USB001");
    if (c.earlierRegistration) ASSERT_TRUE(AddDriverDirectly(driver.c_str()));
    Spooler = SystemSpoolerCalls();
    // The replacements make the spooler refuse. The expected log lines show the code each refusal
    // reports.
    if (c.refuseDriver) Spooler.pAddPrinterDriverW = RefuseDriver;
    if (c.refuseQueue) Spooler.pAddPrinterW = RefuseQueue;
    const std::string log = FreshInstallLog("refusal.txt");

    char queue[256] = {};
    EXPECT_EQ(c.expected, Register(c.arch, queue));
    // Success must coincide with a TL420 queue existing: a refused 32-bit driver succeeds only
    // when a driver of that name was registered earlier.
    EXPECT_EQ(c.expected, !QueueInfo("TL420").empty());
    const std::vector<std::string> lines = LogLines(log);
    ASSERT_EQ(c.log.size(), lines.size()) << ReadWholeFile(log);
    for (size_t i = 0; i < lines.size(); ++i) {
      // The queue handle varies between runs, so "*" lines are checked by their prefix only.
      if (c.log[i] == "*")
        EXPECT_EQ(0u, lines[i].rfind("AddPrinter hPrinter = ", 0)) << lines[i];
      else
        EXPECT_EQ(c.log[i], lines[i]);
    }
  }
}

// A port the spooler does not list (64-bit) or no port at all (32-bit) is asked for;
// the answer is the port installed on, and no answer ends the installation silently.
TEST_F(Registration, UnusablePortIsAskedForAndNoAnswerEndsSilently) {
  struct Case {
    const char* name;
    DriverArch arch;
    const char* port;
    const char* answer;  // empty: the question is declined
    int questions;
  } const cases[] = {
      {"64-bit path, port the spooler does not list, declined", DriverArch::X64, "USB999", "", 1},
      {"32-bit path, no port, declined", DriverArch::X86, "", "", 1},
      {"64-bit path, port the spooler does not list, answered", DriverArch::X64, "USB999", "USB001", 1},
      {"64-bit path, listed port: no question", DriverArch::X64, "USB001", "", 0},
      {"32-bit path, any port: no question", DriverArch::X86, "USB999", "", 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteAllQueues();
    const std::string driver = "Port" + std::to_string(++n) + " Driver";
    SetInstallerNames(driver.c_str(), c.port);
    if (c.arch == DriverArch::X86) Spooler.pAddPrinterDriverW = RefuseDriver;  // no 32-bit files here
    const std::string log = FreshInstallLog("port.txt");

    InstallRequest request = RequestFor(Tl420Row());
    RecordingObserver observer;
    observer.port = c.answer;
    char queue[256] = {};
    const bool installed = RegisterDriverAndQueue(c.arch, request, StagedTl420(), observer, queue);
    // The real spooler calls are restored after each case, because the next case may not replace
    // them again.
    Spooler = SystemSpoolerCalls();

    EXPECT_EQ(c.questions, observer.portQuestions);
    // A case counts as declined when a question was asked and the answer is empty. Then nothing is
    // registered, the port name is unchanged, and no log file is even created.
    const bool declined = c.questions > 0 && *c.answer == '\0';
    if (declined) {
      EXPECT_FALSE(installed);
      EXPECT_EQ(c.port, std::string(request.Names.PortName));
      EXPECT_FALSE(FindDriver(L"Windows x64", WideOf(driver)).found);
      EXPECT_TRUE(QueueNames().empty());
      EXPECT_FALSE(FileExists(log));
      continue;
    }
    // An answer replaces the port; otherwise the request keeps the port it started with.
    const std::string expectedPort = *c.answer ? c.answer : c.port;
    EXPECT_EQ(expectedPort, std::string(request.Names.PortName));
    // The queue's port is checked only on the 64-bit path, since the 32-bit cases run with the
    // driver refused.
    if (c.arch == DriverArch::X64) {
      ASSERT_TRUE(installed);
      const std::vector<BYTE> info = QueueInfo(queue);
      ASSERT_FALSE(info.empty());
      EXPECT_EQ(WideOf(expectedPort), reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pPortName);
    }
  }
}

TEST_F(Registration, PaperSizeIsConfirmedOrGivenUpAfterThreeAttempts) {
  // A queue whose driver answers for its document properties takes the new size.
  char queue[256] = {};
  ASSERT_TRUE(Register(DriverArch::X64, queue));
  // The width and length are in DEVMODE's tenths of a millimetre, here 72 by 135 mm, and are
  // expected back as a custom form.
  SetPrinterPaperSize("TL420", 720, 1350);
  {
    const std::vector<BYTE> buffer = QueueInfo("TL420");
    ASSERT_FALSE(buffer.empty());
    const DEVMODEW* dm = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->pDevMode;
    ASSERT_NE(nullptr, dm);
    EXPECT_EQ(static_cast<DWORD>(DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME),
              dm->dmFields & (DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME));
    EXPECT_EQ(DMPAPER_USER, dm->dmPaperSize);
    EXPECT_EQ(720, dm->dmPaperWidth);
    EXPECT_EQ(1350, dm->dmPaperLength);
    EXPECT_EQ(std::wstring(L"Custom"), dm->dmFormName);
  }

  // A driver whose user-interface module is missing cannot merge a device mode:
  // three attempts, 100 ms apart, then the queue keeps its own paper.
  ASSERT_TRUE(AddDriverDirectly("NoUi Driver", L"Missing.dll"));
  DEVMODEW letter{};
  letter.dmSpecVersion = DM_SPECVERSION;
  letter.dmSize = sizeof(letter);
  letter.dmFields = DM_PAPERSIZE;
  letter.dmPaperSize = DMPAPER_LETTER;
  ASSERT_TRUE(AddQueueDirectly("NoUi", "NoUi Driver", &letter));
  const DWORD start = GetTickCount();
  SetPrinterPaperSize("NoUi", 720, 1350);
  // The subtraction is unsigned, so it stays correct even if the tick count wraps between the two
  // reads.
  const DWORD elapsed = GetTickCount() - start;
  // Three attempts 100 ms apart take at least two waits, about 200 ms. The lower bound of 190
  // allows for the tick resolution, and the upper bound shows the attempts do not hang.
  EXPECT_GE(elapsed, 190u);
  EXPECT_LT(elapsed, 2000u);
  const std::vector<BYTE> buffer = QueueInfo("NoUi");
  ASSERT_FALSE(buffer.empty());
  const DEVMODEW* dm = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->pDevMode;
  ASSERT_NE(nullptr, dm);
  // After the attempts are given up, the queue still has the Letter size it was created with.
  EXPECT_EQ(DMPAPER_LETTER, dm->dmPaperSize);
}

// The printer installed, and so its device path: the first selected entry of the
// detection list, else its first entry.
TEST_F(Registration, ChosenPrinterIsTheSelectedDetectedEntry) {
  struct Entry {
    const char* model;
    const char* path;
    int selected;
  };
  struct Case {
    const char* name;
    std::vector<Entry> list;
    const char* expected;
  } const cases[] = {
      {"nothing detected", {}, ""},
      {"one printer, not selected", {{"TL420", "path-a", 0}}, "path-a"},
      {"the selected one", {{"TL420", "path-a", 0}, {"TL421", "path-b", 1}}, "path-b"},
      {"first selected wins", {{"TL420", "path-a", 1}, {"TL420", "path-b", 1}}, "path-a"},
      {"the list ends at an empty model name", {{"TL420", "path-a", 0}, {"", "", 0}, {"TL420", "path-c", 1}},
       "path-a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list is cleared for each case, so entries left by a longer earlier case cannot follow
    // the ones copied in.
    std::memset(DetectedPrinterList, 0, sizeof(DetectedPrinterList));
    for (size_t i = 0; i < c.list.size(); ++i) {
      std::strcpy(DetectedPrinterList[i].szModelName, c.list[i].model);
      std::strcpy(DetectedPrinterList[i].szDevicePath, c.list[i].path);
      DetectedPrinterList[i].nSelected = c.list[i].selected;
    }
    EXPECT_STREQ(c.expected, ChosenPrinter().szDevicePath);
  }
}

}  // namespace
