// The wizard's installation seen from its window: closing at any moment of an
// installation leaves it complete, the port dialog is modal to the wizard and opens
// once, and a worker that cannot start fails at once. Spooler steps are held at a
// gate so that each moment can be reached on purpose.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/wizard_dlg.h"
#include "install/registration.h"
#include "resource.h"
#include "support/install_setup.h"
#include "support/wizard_harness.h"
#include "tools/usbsim/usb_sim.h"
#include "ui/layout.h"

namespace {

// Holds the installation at one spooler step until the test opens it.
class Gate {
 public:
  Gate() : reached_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), open_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  void Pass() {
    SetEvent(reached_.get());
    WaitForSingleObject(open_.get(), 30000);
  }
  bool Reached(DWORD timeoutMs = 20000) { return WaitForSingleObject(reached_.get(), timeoutMs) == WAIT_OBJECT_0; }
  void Open() { SetEvent(open_.get()); }

 private:
  fw::ScopedHandle reached_, open_;
};

Gate* g_gate = nullptr;

BOOL WINAPI GatedAddDriver(LPWSTR server, DWORD level, LPBYTE info) {
  g_gate->Pass();
  return AddPrinterDriverW(server, level, info);
}

BOOL WINAPI GatedSetDefault(LPCSTR printer) {
  g_gate->Pass();
  return SetDefaultPrinterA(printer);
}

constexpr char kPortsKey[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Ports";

// The printer's port disappears once the controller has checked it, so the worker
// finds it gone and has to ask for a port.
BOOL WINAPI DirectoryAfterThePortIsGone(LPSTR server, LPSTR environment, DWORD level, LPBYTE dir, DWORD size,
                                        LPDWORD needed) {
  RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, kPortsKey, "USB001");
  return GetPrinterDriverDirectoryA(server, environment, level, dir, size, needed);
}

// Start-up as the program does it, in English.
void PrepareShipped(CBrevikPrinterSetupDlg& dlg) { PrepareRun(dlg, 0x0409); }

template <class Done>
bool WaitFor(Done done, DWORD timeoutMs = 20000) {
  for (DWORD waited = 0; waited < timeoutMs; waited += 20) {
    if (done()) return true;
    Sleep(20);
  }
  return done();
}

const char kModel[] = "TL420";

// Removes what an earlier case installed.
void ForgetInstallation() {
  DeleteAllQueues();
  RegDeleteKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\TL420", KEY_WOW64_64KEY, 0);
  DeleteFileA((InstallDirOf(kModel) + "\\Uninstall.ini").c_str());
  const std::wstring folder = StartMenu() + L"\\TL420 Printer Driver";
  DeleteFileW((folder + L"\\Uninstall Printer Driver.lnk").c_str());
  RemoveDirectoryW(folder.c_str());
}

// Everything a finished installation of the plugged TL420 leaves, and the clean-up done.
void ExpectCompleteInstallation(const char* port = "USB001") {
  ExpectInstalledQueue(kModel, Tl420Row(), "TL420 Driver", port, usbsim::DevicePathOf(usbsim::DefaultPrinter()));
  EXPECT_EQ(kModel, DefaultPrinter());
  const std::map<std::string, std::string> values = KeyValues("SOFTWARE\\TL420");
  EXPECT_EQ(8u, values.size());
  EXPECT_EQ(AnsiZ(port), values.count("PortName") ? values.at("PortName") : "");
  EXPECT_TRUE(FileExists(InstallDirOf(kModel) + "\\Uninstall.ini"));
  EXPECT_TRUE(ReadShortcut(StartMenu() + L"\\TL420 Printer Driver\\Uninstall Printer Driver.lnk").loaded);
  std::vector<std::string> left = FilesIn(InstallDirOf(kModel));
  for (std::string& name : left) CharLowerA(&name[0]);
  std::sort(left.begin(), left.end());
  EXPECT_EQ((std::vector<std::string>{"uninstall.ini", "uninstall.txt", "uninstaller.exe"}), left);
}

// A list view row of the port dialog by its port name; -1 when not listed.
int PortRow(HWND list, const wchar_t* port) {
  LVFINDINFOW find{};
  find.flags = LVFI_STRING;
  find.psz = port;
  return static_cast<int>(SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
}

void ChooseInDialog(HWND dialog, const wchar_t* port) {
  HWND list = GetDlgItem(dialog, IDC_PORT_LIST);
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED;
  item.state = LVIS_SELECTED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(PortRow(list, port)), reinterpret_cast<LPARAM>(&item));
  SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
}

int VisiblePortDialogs() {
  int n = 0;
  EnumWindows(
      [](HWND hwnd, LPARAM count) -> BOOL {
        wchar_t caption[64] = {};
        GetWindowTextW(hwnd, caption, 64);
        if (IsWindowVisible(hwnd) && std::wcscmp(caption, L"Select Printer Port") == 0) ++*reinterpret_cast<int*>(count);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&n));
  return n;
}

class WizardInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(usbsim::Plug(usbsim::DefaultPrinter()));
    ForgetInstallation();
    Spooler = SystemSpoolerCalls();
    log_ = FreshInstallLog("wizard.txt");
  }
  void TearDown() override {
    Spooler = SystemSpoolerCalls();
    StartWorkerThread = &fw::BeginWorker;
    SetInstallLogPath(nullptr);
    g_gate = nullptr;
  }
  std::string log_;
};

}  // namespace

// Closing on the progress page, or on the result page while the default printer,
// shortcut and uninstall information are still being written, waits for all of it.
TEST_F(WizardInstall, ClosingDuringTheInstallationWaitsForEveryStep) {
  struct Case {
    const char* name;
    bool holdDriver;       // else the default printer, after the result is known
    bool closeWithFinish;  // else Esc
  } const cases[] = {
      {"Esc on the progress page", true, false},
      {"result button the moment the result shows", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetInstallation();
    Gate gate;
    g_gate = &gate;
    if (c.holdDriver)
      Spooler.pAddPrinterDriverW = GatedAddDriver;
    else
      Spooler.pSetDefaultPrinterA = GatedSetDefault;
    {
      WizardHarness w(PrepareShipped);
      w.Send(WM_COMMAND, ID_WIZARD_NEXT);
      ASSERT_EQ(kPageModels, w.dlg.m_nPage);
      w.Send(WM_COMMAND, ID_WIZARD_NEXT);
      ASSERT_EQ(kPageProgress, w.dlg.m_nPage);
      ASSERT_TRUE(gate.Reached());
      if (c.closeWithFinish) {
        ASSERT_TRUE(WaitFor([&] { return w.dlg.m_nPage == kPageResult; }));
        const RECT finish = layout::FinishRect();
        w.Mouse(WM_LBUTTONDOWN, finish.left + 10, finish.top + 10);
        w.Mouse(WM_LBUTTONUP, finish.left + 10, finish.top + 10);
      } else {
        PostMessageW(w.hwnd, WM_COMMAND, IDCANCEL, 0);
      }
      ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(w.hwnd); })) << "closing ends the wizard at once";
      Sleep(300);
      EXPECT_TRUE(w.Running()) << "the window's thread waits for the installation";
      gate.Open();
      ASSERT_TRUE(WaitFor([&] { return !w.Running(); }));
    }
    Spooler = SystemSpoolerCalls();
    ExpectCompleteInstallation();
  }
}

TEST_F(WizardInstall, AWaitThatReachesItsBoundIsLogged) {
  const DWORD bound = WorkerWaitBoundMs;
  WorkerWaitBoundMs = 1000;
  Gate gate;
  g_gate = &gate;
  Spooler.pAddPrinterDriverW = GatedAddDriver;
  {
    WizardHarness w(PrepareShipped);
    w.Send(WM_COMMAND, ID_WIZARD_NEXT);
    w.Send(WM_COMMAND, ID_WIZARD_NEXT);
    ASSERT_TRUE(gate.Reached());
    PostMessageW(w.hwnd, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(WaitFor([&] { return !w.Running(); }, 10000)) << "the bound ends the wait";
  }
  WorkerWaitBoundMs = bound;
  const std::vector<std::string> lines = LogLines(log_);
  EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "Installation still running after 1 s, not waited for"))
      << ReadWholeFile(log_);
  // The worker goes on by itself; let it finish before the next test.
  gate.Open();
  EXPECT_TRUE(WaitFor([] { return KeyValues("SOFTWARE\\TL420").size() == 8; }));
  Sleep(500);
}

TEST_F(WizardInstall, AWorkerThatCannotStartFailsAtOnce) {
  StartWorkerThread = [](fw::WorkerProc, void*, int) { return fw::ScopedHandle(); };
  WizardHarness w(PrepareShipped);
  w.Send(WM_COMMAND, ID_WIZARD_NEXT);
  w.Send(WM_COMMAND, ID_WIZARD_NEXT);
  EXPECT_EQ(kPageResult, w.dlg.m_nPage);
  EXPECT_EQ(kInstallFailed, w.dlg.m_nInstallResult.load());
  Sleep(700);  // longer than the wait timer's period: no timer moves the page on
  EXPECT_EQ(kPageResult, w.dlg.m_nPage);
  EXPECT_TRUE(QueueNames().empty());
}

// The port the controller cannot confirm is asked for in a dialog owned by the wizard,
// which takes no input meanwhile; a second Next already queued opens nothing more.
TEST_F(WizardInstall, ThePortDialogIsModalToTheWizardAndOpensOnce) {
  struct Case {
    const char* name;
    bool closeWizard;  // else Cancel in the dialog
  } const cases[] = {{"cancelled", false}, {"wizard closed meanwhile", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The device key is not where the model table says: no USB port is found.
    usbsim::Device other = usbsim::DefaultPrinter();
    other.hardwareId = "Other_Printer_Key";
    usbsim::Unplug(other.vid, other.pid, other.serial);
    ASSERT_TRUE(usbsim::Plug(other));
    WizardHarness w([](CBrevikPrinterSetupDlg& dlg) {
      PrepareShipped(dlg);
      std::strcpy(InstallerNames.PortName, "NOT A PORT:");
    });
    w.Send(WM_COMMAND, ID_WIZARD_NEXT);
    ASSERT_EQ(kPageModels, w.dlg.m_nPage);
    PostMessageW(w.hwnd, WM_COMMAND, ID_WIZARD_NEXT, 0);
    PostMessageW(w.hwnd, WM_COMMAND, ID_WIZARD_NEXT, 0);
    const HWND dialog = WaitForDialog(L"Select Printer Port");
    ASSERT_NE(nullptr, dialog);
    w.Settle();
    EXPECT_EQ(1, VisiblePortDialogs());
    EXPECT_EQ(w.hwnd, GetWindow(dialog, GW_OWNER));
    EXPECT_FALSE(IsWindowEnabled(w.hwnd));
    RECT wizard{}, box{};
    GetWindowRect(w.hwnd, &wizard);
    GetWindowRect(dialog, &box);
    EXPECT_NEAR((wizard.left + wizard.right) / 2, (box.left + box.right) / 2, 2);
    EXPECT_NEAR((wizard.top + wizard.bottom) / 2, (box.top + box.bottom) / 2, 2);

    if (c.closeWizard) {
      PostMessageW(w.hwnd, WM_CLOSE, 0, 0);
      EXPECT_TRUE(WaitFor([&] { return !w.Running(); })) << "the dialog ends and the wizard with it";
    } else {
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      ASSERT_TRUE(WaitFor([&] { return w.dlg.m_nPage == kPageResult; }));
      w.Settle();
      EXPECT_TRUE(IsWindowEnabled(w.hwnd));
      EXPECT_EQ(kInstallFailed, w.dlg.m_nInstallResult.load());
      Sleep(700);
      EXPECT_EQ(kPageResult, w.dlg.m_nPage) << "no page follows the result page";
    }
    EXPECT_EQ(0, VisiblePortDialogs());
    EXPECT_EQ('\0', w.dlg.m_szInstallDir[0]) << "nothing was installed";
    EXPECT_TRUE(QueueNames().empty());
    usbsim::Unplug(other.vid, other.pid, other.serial);
  }
}

// A port that vanished before the worker registers the queue is asked for in the
// wizard's own dialog; closing the wizard meanwhile answers it as cancelled.
TEST_F(WizardInstall, TheWorkersPortQuestionIsAnsweredByTheWizard) {
  struct Case {
    const char* name;
    bool closeWizard;
  } const cases[] = {{"port chosen", false}, {"wizard closed meanwhile", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetInstallation();
    ASSERT_TRUE(usbsim::Plug(usbsim::DefaultPrinter()));
    Spooler.pGetPrinterDriverDirectoryA = DirectoryAfterThePortIsGone;
    {
      WizardHarness w(PrepareShipped);
      w.Send(WM_COMMAND, ID_WIZARD_NEXT);
      w.Send(WM_COMMAND, ID_WIZARD_NEXT);
      ASSERT_EQ(kPageProgress, w.dlg.m_nPage);
      const HWND dialog = WaitForDialog(L"Select Printer Port");
      ASSERT_NE(nullptr, dialog);
      EXPECT_EQ(w.hwnd, GetWindow(dialog, GW_OWNER));
      EXPECT_FALSE(IsWindowEnabled(w.hwnd));
      if (c.closeWizard) {
        PostMessageW(w.hwnd, WM_CLOSE, 0, 0);
      } else {
        ChooseInDialog(dialog, L"LPT1:");
        ASSERT_TRUE(WaitFor([&] { return w.dlg.m_nPage == kPageResult; }));
        EXPECT_EQ(kInstallSucceeded, w.dlg.m_nInstallResult.load());
        PostMessageW(w.hwnd, WM_CLOSE, 0, 0);
      }
      ASSERT_TRUE(WaitFor([&] { return !w.Running(); }));
    }
    Spooler = SystemSpoolerCalls();
    if (c.closeWizard) {
      EXPECT_TRUE(QueueNames().empty());
      // A failed installation still records what there is to uninstall.
      EXPECT_EQ(8u, KeyValues("SOFTWARE\\TL420").size());
    } else {
      ExpectCompleteInstallation("LPT1:");
    }
  }
}

// A model named on the command line is the one chosen on the model page.
TEST_F(WizardInstall, AModelNamedOnTheCommandLineIsPreselected) {
  usbsim::Device tl421 = usbsim::DefaultPrinter();
  tl421.pid = "0421";
  tl421.serial = "SN421";
  tl421.hardwareId = "TL421_USB_Printer";
  ASSERT_TRUE(usbsim::Plug(tl421));
  struct Case {
    const char* name;
    const char* model;
    std::vector<int> selected;  // per detected entry, in detection order
  } const cases[] = {
      {"no model named: two printers, none chosen", "", {0, 0}},
      {"the second printer's model, in other letter case", "tl421", {0, 1}},
      {"a model not connected: none chosen", "TL440", {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WizardHarness w([&](CBrevikPrinterSetupDlg& dlg) {
      PrepareShipped(dlg);
      std::strcpy(dlg.m_szPreselectModel, c.model);
    });
    w.Send(WM_COMMAND, ID_WIZARD_NEXT);
    ASSERT_EQ(kPageModels, w.dlg.m_nPage);
    std::vector<int> selected;
    for (int i = 0; i < 2; ++i) selected.push_back(DetectedPrinterList[i].nSelected);
    EXPECT_EQ(c.selected, selected);
    EXPECT_EQ(std::string("TL421"), DetectedPrinterList[1].szModelName);
  }
  usbsim::Unplug(tl421.vid, tl421.pid, tl421.serial);
}
