// The wizard controller, driven through the window's own messages on a real window.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "app/wizard_dlg.h"
#include "detect/usb_detect.h"
#include "payload/installer_names.h"
#include "payload/model_table.h"
#include "support/wizard_harness.h"
#include "tools/usbsim/usb_sim.h"
#include "ui/layout.h"

namespace {

// The wizard's client size, passed to the layout rectangle helpers so the tests hit the same
// button areas the dialog uses.
const int W = kWizardWidth, H = kWizardHeight;

// Zeroes every detected entry, then names the first count entries "M0", "M1" and so on; with a
// count of 0 all entries are empty and none is selected.
void FillDetected(int count) {
  std::memset(DetectedPrinterList, 0, sizeof(DetectedPrinterList));
  for (int i = 0; i < count; ++i) std::snprintf(DetectedPrinterList[i].szModelName, 32, "M%d", i);
}

// Clears the whole model table and fills only row 1, leaving row 0 empty, which is why a chosen
// TL420 later reports model index 1.
void LoadDefaultModel() {
  std::memset(ModelTable, 0, sizeof(ModelTable));
  std::strcpy(ModelTable[1].ModelName, "TL420");
  std::strcpy(ModelTable[1].VidPid, "vid_3a7c&pid_0420");
  std::strcpy(ModelTable[1].HardwareID, "TL420_USB_Printer");
}

// A pointer to the dialog's state member for this button, so one loop can read the state of any
// button through w.dlg.*state.
struct ButtonCase {
  const char* name;
  RECT area;
  int CBrevikPrinterSetupDlg::*state;
};

// The five buttons whose hover, press and normal states are checked; each area comes from the same
// layout helper the dialog draws with.
const ButtonCase kButtons[] = {
    {"finish", layout::FinishRect(), &CBrevikPrinterSetupDlg::m_nFinishState},
    {"minimize", layout::MinimizeRect(W, H), &CBrevikPrinterSetupDlg::m_nMinimizeState},
    {"close", layout::CloseRect(W, H), &CBrevikPrinterSetupDlg::m_nCloseState},
    {"next", layout::NextRect(W, H), &CBrevikPrinterSetupDlg::m_nNextState},
    {"refresh", layout::RefreshRect(W, H), &CBrevikPrinterSetupDlg::m_nRefreshState},
};

}  // namespace

// The area is half open: the left and top edges and the pixel at (right - 1, bottom - 1) count as
// inside, while x == right or y == bottom already fall outside.
TEST(Controller, HoverFollowsTheButtonAreasEdges) {
  WizardHarness w;
  for (const ButtonCase& b : kButtons) {
    const RECT& r = b.area;
    struct Probe {
      int x, y, expected;
      const char* where;
    } const probes[] = {
        {r.left, r.top, kButtonHover, "top left corner"},
        {r.right - 1, r.bottom - 1, kButtonHover, "last inside pixel"},
        {r.right, r.top + 1, kButtonNormal, "right edge"},
        {r.left + 1, r.bottom, kButtonNormal, "bottom edge"},
        {r.left - 1, r.top, kButtonNormal, "left of it"},
    };
    // Each probe is a fresh mouse move, so the expected state depends only on the current
    // position, not on the previous probe.
    for (const Probe& p : probes) {
      w.Mouse(WM_MOUSEMOVE, p.x, p.y);
      // The member pointer reads the state of the button under test from the live dialog.
      EXPECT_EQ(p.expected, w.dlg.*b.state) << b.name << ": " << p.where;
      // Every other button is normal.
      for (const ButtonCase& other : kButtons)
        if (&other != &b) EXPECT_EQ(kButtonNormal, w.dlg.*other.state) << b.name << " vs " << other.name;
    }
  }
}

// For every button, pressing shows pressed, a move still inside turns it into hover, and a move
// away returns it to normal.
TEST(Controller, PressThenMoveInsideShowsHover) {
  WizardHarness w;
  for (const ButtonCase& b : kButtons) {
    // The centre of the area; moving one pixel right of it stays inside any area wider than two
    // pixels.
    const int x = (b.area.left + b.area.right) / 2, y = (b.area.top + b.area.bottom) / 2;
    w.Mouse(WM_LBUTTONDOWN, x, y);
    EXPECT_EQ(kButtonPressed, w.dlg.*b.state) << b.name;
    w.Mouse(WM_MOUSEMOVE, x + 1, y);
    EXPECT_EQ(kButtonHover, w.dlg.*b.state) << b.name;
    // (5, 200) is a point the test takes to lie outside every button area.
    w.Mouse(WM_MOUSEMOVE, 5, 200);
    EXPECT_EQ(kButtonNormal, w.dlg.*b.state) << b.name;
  }
}

// Only the button under the release decides the posted message; the preceding press at (10, 200)
// lies on no button.
TEST(Controller, ReleasePostsTheButtonsMessageWhereverThePressWas) {
  WizardHarness w;
  w.dlg.m_nPage = kPageResult;  // Next and Refresh do nothing here, so only the posting is seen
  struct Case {
    const char* name;
    RECT area;
    UINT message;
    WPARAM wParam;
  } const cases[] = {
      {"next", layout::NextRect(W, H), WM_COMMAND, ID_WIZARD_NEXT},
      {"refresh", layout::RefreshRect(W, H), WM_COMMAND, ID_WIZARD_REFRESH},
      {"minimize", layout::MinimizeRect(W, H), WM_SYSCOMMAND, SC_MINIMIZE},
  };
  for (const Case& c : cases) {
    w.Mouse(WM_LBUTTONDOWN, 10, 200);  // pressed somewhere else
    w.Mouse(WM_LBUTTONUP, c.area.left + 3, c.area.top + 3);
    // Exactly one posted message is expected per release, with the command or system command of
    // that button.
    const auto posted = w.TakePosted();
    ASSERT_EQ(1u, posted.size()) << c.name;
    EXPECT_EQ(c.message, posted[0].message) << c.name;
    EXPECT_EQ(c.wParam, posted[0].wParam) << c.name;
    // The minimize case posts SC_MINIMIZE, so the window is put back to normal before the next
    // release.
    ShowWindow(w.hwnd, SW_RESTORE);
  }
  // Release outside every button posts nothing.
  w.Mouse(WM_LBUTTONUP, 100, 200);
  // The release at (100, 200) hits no button, so the posted queue stays empty.
  EXPECT_TRUE(w.TakePosted().empty());
  // The result button closes the wizard on every page.
  w.dlg.m_nPage = kPageWelcome;
  // (200, 300) is the point the test uses for the result button, released here on the welcome
  // page.
  w.Mouse(WM_LBUTTONUP, 200, 300);
  // Polls up to 200 times 10 ms, about 2 s, for the wizard to stop.
  for (int i = 0; i < 200 && w.Running(); ++i) Sleep(10);
  EXPECT_FALSE(w.Running());
}

// A full press and release on the close area must end the wizard within about 2 s.
TEST(Controller, CloseButtonClosesTheWizard) {
  WizardHarness w;
  const RECT r = layout::CloseRect(W, H);
  w.Mouse(WM_LBUTTONDOWN, r.left + 2, r.top + 2);
  w.Mouse(WM_LBUTTONUP, r.left + 2, r.top + 2);
  for (int i = 0; i < 200 && w.Running(); ++i) Sleep(10);
  EXPECT_FALSE(w.Running());
}

// The cases trace the list geometry: row 0 starts at y = 102, row 1 covers y = 150, row 2 ends at
// (485, 221), and points above (y = 80) or below (y = 250) the rows clear every selection.
TEST(Controller, ClicksInTheModelListChooseARow) {
  WizardHarness w;
  w.dlg.m_nPage = kPageModels;
  struct Case {
    const char* name;
    int x, y;
    int expected[3];  // nSelected of rows 0..2 after the click
  } const cases[] = {
      {"row 1", 100, 150, {0, 1, 0}},
      {"row 0 top edge", 34, 102, {1, 0, 0}},
      {"row 2 last pixel", 485, 221, {0, 0, 1}},
      {"heading band clears", 100, 80, {0, 0, 0}},
      {"below the last row clears", 100, 250, {0, 0, 0}},
  };
  // Three named rows exist before any click, so each of rows 0 to 2 can be chosen.
  FillDetected(3);
  for (const Case& c : cases) {
    w.Mouse(WM_LBUTTONDOWN, c.x, c.y);
    w.Mouse(WM_LBUTTONUP, c.x, c.y);
    // After each click exactly the clicked row has nSelected 1 and the others 0, or all are 0 for
    // a click outside the rows.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c.expected[i], DetectedPrinterList[i].nSelected) << c.name << " row " << i;
  }
  // Outside the list area nothing changes.
  w.Mouse(WM_LBUTTONDOWN, 100, 150);
  // A press at y = 290 lies outside the list area, so row 1, chosen by the press before it, stays
  // selected.
  w.Mouse(WM_LBUTTONDOWN, 100, 290);
  EXPECT_EQ(1, DetectedPrinterList[1].nSelected);
}

// WM_NCHITTEST takes screen coordinates, so client points are shifted by the window's client
// origin; the cases fix the strip at y 3 to 39 and x 0 to 417, both ends included.
TEST(Controller, DragStripAnswersCaption) {
  WizardHarness w;
  POINT origin = {0, 0};
  ClientToScreen(w.hwnd, &origin);
  struct Case {
    int x, y;
    bool caption;
  } const cases[] = {{100, 3, true}, {100, 39, true}, {0, 20, true}, {417, 20, true},
                     {100, 2, false}, {100, 40, false}, {418, 20, false}, {470, 10, false}};
  for (const Case& c : cases) {
    const LRESULT hit = w.Send(WM_NCHITTEST, 0, MAKELPARAM(origin.x + c.x, origin.y + c.y));
    EXPECT_EQ(c.caption, hit == HTCAPTION) << c.x << "," << c.y;
  }
}

// Each IDT_PROGRESS tick adds 2, so 49 ticks reach 98 and the 50th reaches 100; a result set early
// must still wait for 100.
TEST(Controller, ProgressTimersAndTheResultPage) {
  WizardHarness w;
  w.dlg.m_nPage = kPageProgress;
  w.dlg.m_nInstallResult = kInstallSucceeded;  // the worker finished early
  for (int tick = 1; tick <= 49; ++tick) {
    w.Send(WM_TIMER, IDT_PROGRESS);
    ASSERT_EQ(2 * tick, w.dlg.m_nProgress);
  }
  // 700 ms with progress at 98 must not bring the result page, although the result is already
  // known.
  Sleep(700);  // no wait timer yet: the result page never comes before 100 %
  EXPECT_EQ(kPageProgress, w.dlg.m_nPage);
  w.Send(WM_TIMER, IDT_PROGRESS);
  EXPECT_EQ(100, w.dlg.m_nProgress);
  // Polls up to 100 times 20 ms, about 2 s, for the result page to appear.
  for (int i = 0; i < 100 && w.dlg.m_nPage != kPageResult; ++i) Sleep(20);
  EXPECT_EQ(kPageResult, w.dlg.m_nPage);
}

// 50 ticks bring progress to 100, yet the page holds for 1.2 s while no result is set and moves on
// once the result becomes kInstallFailed.
TEST(Controller, WaitTimerHoldsAtFullProgressUntilTheResult) {
  WizardHarness w;
  w.dlg.m_nPage = kPageProgress;
  for (int tick = 0; tick < 50; ++tick) w.Send(WM_TIMER, IDT_PROGRESS);
  Sleep(1200);
  EXPECT_EQ(kPageProgress, w.dlg.m_nPage);
  EXPECT_EQ(100, w.dlg.m_nProgress);
  w.dlg.m_nInstallResult = kInstallFailed;
  for (int i = 0; i < 100 && w.dlg.m_nPage != kPageResult; ++i) Sleep(20);
  EXPECT_EQ(kPageResult, w.dlg.m_nPage);
}

// On the progress and result pages neither Next nor Refresh changes the page, and Refresh still
// runs detection.
TEST(Controller, NextAndRefreshOnEachPage) {
  WizardHarness w;
  for (int page : {kPageProgress, kPageResult}) {
    w.dlg.m_nPage = page;
    FillDetected(2);
    w.Send(WM_COMMAND, ID_WIZARD_NEXT);
    EXPECT_EQ(page, w.dlg.m_nPage) << "next on page " << page;
    w.Send(WM_COMMAND, ID_WIZARD_REFRESH);
    EXPECT_EQ(page, w.dlg.m_nPage) << "refresh on page " << page;
    // Nothing is plugged in: Refresh empties the list.
    EXPECT_EQ('\0', DetectedPrinterList[0].szModelName[0]) << "refresh on page " << page;
  }
}

// The command is posted rather than sent, so the test thread is free to find the message box and
// close it while the wizard waits on it.
TEST(Controller, NextWithoutPrinterShowsTheMessageAndStays) {
  WizardHarness w;
  for (int page : {kPageWelcome, kPageModels}) {
    w.dlg.m_nPage = page;
    std::memset(DetectedPrinterList, 0, sizeof(DetectedPrinterList));
    PostMessageW(w.hwnd, WM_COMMAND, ID_WIZARD_NEXT, 0);
    HWND box = WaitForDialog(L"Printer Driver Installation");
    ASSERT_NE(nullptr, box) << "page " << page;
    wchar_t text[256] = {};
    // 0xFFFF is the control id of a message box's text.
    GetDlgItemTextW(box, 0xFFFF, text, 256);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    w.Settle();
    EXPECT_EQ(page, w.dlg.m_nPage);
  }
}

// One simulated TL420 is plugged before the wizard starts, so Next finds it, lists it first and
// selects it as the only entry.
TEST(Controller, NextWithOnePrinterShowsItSelected) {
  LoadDefaultModel();
  ASSERT_TRUE(usbsim::Plug(usbsim::DefaultPrinter()));
  WizardHarness w;
  w.Send(WM_COMMAND, ID_WIZARD_NEXT);
  EXPECT_EQ(kPageModels, w.dlg.m_nPage);
  EXPECT_STREQ("TL420", DetectedPrinterList[0].szModelName);
  EXPECT_EQ(1, DetectedPrinterList[0].nSelected);

  // Unplugged, Refresh empties the list; plugged back, it lists and selects it again.
  const usbsim::Device d = usbsim::DefaultPrinter();
  // Unplugging uses the vendor, product and serial the device was plugged with.
  ASSERT_TRUE(usbsim::Unplug(d.vid, d.pid, d.serial));
  w.Send(WM_COMMAND, ID_WIZARD_REFRESH);
  EXPECT_EQ('\0', DetectedPrinterList[0].szModelName[0]);
  ASSERT_TRUE(usbsim::Plug(d));
  w.Send(WM_COMMAND, ID_WIZARD_REFRESH);
  EXPECT_EQ(1, DetectedPrinterList[0].nSelected);
  EXPECT_EQ(kPageModels, w.dlg.m_nPage);
  // The device is unplugged at the end, so later tests start without it.
  ASSERT_TRUE(usbsim::Unplug(d.vid, d.pid, d.serial));
}

// The port name is set to one the test expects no spooler port to have, so Next opens the port
// dialog; cancelling it must end on the failed result with no install directory.
TEST(Controller, CancelledPortDialogGoesStraightToTheFailedResult) {
  LoadDefaultModel();
  std::strcpy(InstallerNames.PortName, "NOT A PORT:");
  WizardHarness w;
  w.dlg.m_nPage = kPageModels;
  FillDetected(0);
  std::strcpy(DetectedPrinterList[0].szModelName, "TL420");
  // Posted so the test thread stays free to find the modal port dialog.
  PostMessageW(w.hwnd, WM_COMMAND, ID_WIZARD_NEXT, 0);
  HWND ports = WaitForDialog(L"Select Printer Port");
  ASSERT_NE(nullptr, ports);
  PostMessageW(ports, WM_COMMAND, IDCANCEL, 0);
  for (int i = 0; i < 100 && w.dlg.m_nPage != kPageResult; ++i) Sleep(20);
  EXPECT_EQ(kPageResult, w.dlg.m_nPage);
  EXPECT_EQ(kInstallFailed, w.dlg.m_nInstallResult.load());
  EXPECT_EQ('\0', w.dlg.m_szInstallDir[0]);
  // The chosen entry's name and its row in the model table (row 1) are kept even though the
  // installation failed.
  EXPECT_STREQ("TL420", SelectedModelName);
  EXPECT_EQ(1, SelectedModelIndex);
}

// A program folder of 250 'F' characters is meant to make the installation path too long; the sent
// Next returns already on the failed result page.
TEST(Controller, AnInstallationPathTooLongFailsInsteadOfBeingCut) {
  LoadDefaultModel();
  std::memset(InstallerNames.ProgramFolder, 'F', 250);
  InstallerNames.ProgramFolder[250] = '\0';
  WizardHarness w;
  w.dlg.m_nPage = kPageModels;
  FillDetected(0);
  std::strcpy(DetectedPrinterList[0].szModelName, "TL420");
  w.Send(WM_COMMAND, ID_WIZARD_NEXT);
  EXPECT_EQ(kPageResult, w.dlg.m_nPage);
  EXPECT_EQ(kInstallFailed, w.dlg.m_nInstallResult.load());
  EXPECT_EQ('\0', w.dlg.m_szInstallDir[0]);
  // The folder is emptied again so later tests do not inherit the long name.
  InstallerNames.ProgramFolder[0] = '\0';
}
