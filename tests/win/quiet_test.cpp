// The real program run quietly from the command line, as deployment tools run it,
// against the spooler, registry and shell of the test's prefix with simulated printers.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/install_setup.h"
#include "support/programs.h"
#include "tools/usbsim/usb_sim.h"

namespace {

// The program writes its log at this fixed path. Forget deletes it, so each case reads only its
// own lines.
constexpr char kLog[] = "C:\\InstallPrinter.txt";

// Runs the installer with args and answers its exit code (-1 when it could not start or
// did not end in time). With output, its standard output goes to that file.
int RunSetup(const std::vector<std::wstring>& args, const std::string& output = "") {
  std::wstring line;
  // The arguments are joined with single spaces, so {/S, /model=tl421} gives "/S /model=tl421".
  for (const std::wstring& a : args) line += (line.empty() ? L"" : L" ") + a;
  Program setup(SetupExe(), line, output);
  EXPECT_TRUE(setup.Started()) << "CreateProcess failed with " << setup.StartError();
  const int code = setup.Wait();
  EXPECT_NE(-1, code) << "the program did not end";
  return code;
}

// This device differs from the default one in pid, serial, hardware id, parent prefix and port, so
// both can be plugged as two models at once.
const usbsim::Device kTl421 = [] {
  usbsim::Device d = usbsim::DefaultPrinter();
  d.pid = "0421";
  d.serial = "SN421";
  d.hardwareId = "TL421_USB_Printer";
  d.parentIdPrefix = "7&2a4f3c1&1";
  d.port = "USB002";
  return d;
}();

void UnplugAll() {
  const usbsim::Device tl420 = usbsim::DefaultPrinter();
  // Each model is unplugged by vid, pid and serial, whether or not it was plugged.
  usbsim::Unplug(tl420.vid, tl420.pid, tl420.serial);
  usbsim::Unplug(kTl421.vid, kTl421.pid, kTl421.serial);
}

// Nothing of either model is left from an earlier case; the log starts empty.
void Forget() {
  DeleteAllQueues();
  for (const char* model : {"TL420", "TL421"}) {
    // The key is deleted in the 64-bit registry view, the view where ExpectInstalled reads the
    // model's values.
    RegDeleteKeyExA(HKEY_LOCAL_MACHINE, (std::string("SOFTWARE\\") + model).c_str(), KEY_WOW64_64KEY, 0);
    const std::string dir = InstallDirOf(model);
    // Only the files are removed; the install folder stays, so FilesIn later sees it empty.
    for (const std::string& f : FilesIn(dir)) DeleteFileA((dir + "\\" + f).c_str());
    const std::wstring folder = StartMenu() + L"\\" + WideOf(model) + L" Printer Driver";
    // The shortcut goes first, because RemoveDirectoryW removes only an empty folder.
    DeleteFileW((folder + L"\\Uninstall Printer Driver.lnk").c_str());
    RemoveDirectoryW(folder.c_str());
  }
  DeleteFileA(kLog);
}

// What an installation of model on port leaves, with the clean-up done.
void ExpectInstalled(const char* model, const std::string& queue, const char* port, const std::string& devicePath) {
  PrinterModel row = Tl420Row();
  std::strcpy(row.ModelName, model);
  // The vid/pid of the row follows the model: pid 0421 for TL421, the same as kTl421's.
  std::strcpy(row.VidPid, std::string(model) == "TL421" ? "vid_3a7c&pid_0421" : "vid_3a7c&pid_0420");
  std::strcpy(InstallerNames.LanguageDll, "ENGLISH.DLL");
  const std::string driver = std::string(model) + " Driver";
  ExpectInstalledQueue(queue, row, driver.c_str(), port, devicePath);
  EXPECT_TRUE(FindDriver(L"Windows x64", WideOf(driver)).found);
  EXPECT_EQ(queue, DefaultPrinter());
  const std::map<std::string, std::string> values = KeyValues(std::string("SOFTWARE\\") + model);
  EXPECT_EQ(8u, values.size());
  // count guards the lookup, so a missing PortName compares as empty instead of at() throwing.
  EXPECT_EQ(AnsiZ(port), values.count("PortName") ? values.at("PortName") : "");
  EXPECT_TRUE(FileExists(InstallDirOf(model) + "\\Uninstall.ini"));
  const LinkInfo link =
      ReadShortcut(StartMenu() + L"\\" + WideOf(model) + L" Printer Driver\\Uninstall Printer Driver.lnk");
  ASSERT_TRUE(link.loaded);
  EXPECT_EQ(WideOf(InstallDirOf(model) + "\\Uninstaller.exe"), link.path);
  std::vector<std::string> left = FilesIn(InstallDirOf(model));
  // The names are lowercased in place and sorted, so neither letter case nor listing order affects
  // the comparison.
  for (std::string& name : left) CharLowerA(&name[0]);
  std::sort(left.begin(), left.end());
  EXPECT_EQ((std::vector<std::string>{"uninstall.ini", "uninstall.txt", "uninstaller.exe"}), left);
}

class Quiet : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test starts with no simulated device plugged and nothing of either model installed.
    UnplugAll();
    Forget();
  }
};

}  // namespace

TEST_F(Quiet, InstallsTheConnectedPrinterAsTheWizardDoes) {
  ASSERT_TRUE(usbsim::Plug(usbsim::DefaultPrinter()));
  const std::string devicePath = usbsim::DevicePathOf(usbsim::DefaultPrinter());
  ASSERT_EQ(0, RunSetup({L"/S"}));
  ExpectInstalled("TL420", "TL420", "USB001", devicePath);
  std::vector<std::string> lines = LogLines(kLog);
  ASSERT_EQ(4u, lines.size()) << ReadWholeFile(kLog);
  // rfind(prefix, 0) returns 0 only when the line begins with the prefix.
  EXPECT_EQ(0u, lines[0].rfind("**** FileCount=", 0));
  EXPECT_EQ("**** Retrace Finish", lines[1]);
  EXPECT_EQ(0u, lines[2].rfind("AddPrinter hPrinter = ", 0));
  EXPECT_EQ("**** Quiet Install=0 installed", lines[3]);

  // A second run adds the next queue, as the wizard does.
  ASSERT_EQ(0, RunSetup({L"-QUIET"}));
  ExpectInstalled("TL420", "TL420 (1)", "USB001", devicePath);
  EXPECT_FALSE(QueueInfo("TL420").empty());
}

TEST_F(Quiet, InstallsAModelAheadOfItsPrinterOnANamedPort) {
  // No printer is plugged here, so the port must exist in the spooler beforehand. The device path
  // is expected empty.
  ASSERT_TRUE(usbsim::AddSpoolerPort("USB001"));
  // The lowercase model name and the /port: form with a colon are both accepted.
  ASSERT_EQ(0, RunSetup({L"/S", L"/model=tl421", L"/port:USB001"}));
  ExpectInstalled("TL421", "TL421", "USB001", "");
}

TEST_F(Quiet, ARefusedRunWritesNothingButItsLogLine) {
  usbsim::Device elsewhere = usbsim::DefaultPrinter();
  elsewhere.hardwareId = "Other_Printer_Key";  // no USB port can be found for it
  struct Case {
    const char* name;
    std::vector<usbsim::Device> plugged;
    std::vector<std::wstring> args;
    int code;
    const char* line;
  } const cases[] = {
      {"no printer", {}, {L"/S"}, 3, "**** Quiet Install=3 no supported printer connected"},
      {"unknown model", {usbsim::DefaultPrinter()}, {L"/S", L"/model=TL999"}, 4,
       "**** Quiet Install=4 model not in the model table"},
      {"port that does not exist", {usbsim::DefaultPrinter()}, {L"/S", L"/port=USB999"}, 5,
       "**** Quiet Install=5 port does not exist"},
      {"model ahead of its printer without a port", {}, {L"/S", L"/model=TL421"}, 5,
       "**** Quiet Install=5 port does not exist"},
      {"a port the wizard would ask for", {elsewhere}, {L"/S"}, 5, "**** Quiet Install=5 port does not exist"},
      {"two connected models", {usbsim::DefaultPrinter(), kTl421}, {L"/S"}, 6,
       "**** Quiet Install=6 several supported printers connected"},
      {"bad argument", {usbsim::DefaultPrinter()}, {L"/S", L"/bogus"}, 2, "**** Quiet Install=2 bad command line"},
      {"missing value", {usbsim::DefaultPrinter()}, {L"/S", L"/model"}, 2, "**** Quiet Install=2 bad command line"},
  };
  // Each case starts clean and must end with its exit code and exactly one log line, with no
  // queue, key, file or Start-menu folder left behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UnplugAll();
    Forget();
    for (const usbsim::Device& d : c.plugged) ASSERT_TRUE(usbsim::Plug(d));
    EXPECT_EQ(c.code, RunSetup(c.args));
    EXPECT_TRUE(QueueNames().empty());
    EXPECT_TRUE(KeyValues("SOFTWARE\\TL420").empty());
    EXPECT_TRUE(KeyValues("SOFTWARE\\TL421").empty());
    EXPECT_TRUE(FilesIn(InstallDirOf("TL420")).empty());
    EXPECT_FALSE(IsDirectory(StartMenu() + L"\\TL420 Printer Driver"));
    EXPECT_EQ(std::vector<std::string>{c.line}, LogLines(kLog));
  }
}

// Help, and a port given to the wizard, which takes /model only: the usage on standard
// output, nothing installed, and no log line, since neither run is a quiet one.
TEST_F(Quiet, UsageAndTheWizardsOwnSwitches) {
  ASSERT_TRUE(usbsim::Plug(usbsim::DefaultPrinter()));
  struct Case {
    const char* name;
    std::vector<std::wstring> args;
    int code;
    const char* firstLine;
  } const cases[] = {
      {"help", {L"/?"}, 0, "Usage: "},
      {"port without /S", {L"/port=USB001"}, 2, "/port goes with /S"},
  };
  // RunSetup redirects standard output to this file, which is read back after each run.
  const std::string output = MakeScratchDir("usage") + "out.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.code, RunSetup(c.args, output));
    const std::string text = ReadWholeFile(output);
    EXPECT_EQ(0u, text.rfind(c.firstLine, 0)) << text;
    EXPECT_NE(std::string::npos, text.find("/model=NAME")) << text;
    EXPECT_TRUE(QueueNames().empty());
    // No log file appears, because neither run is a quiet install.
    EXPECT_FALSE(FileExists(kLog));
  }
}
