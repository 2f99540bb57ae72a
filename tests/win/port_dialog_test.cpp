// The port selection dialog in a real window: the dialog runs modally on the test's
// thread while a second thread reads and works its controls.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <winspool.h>

#include <array>
#include <cstring>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "detect/port_dlg.h"
#include "payload/installer_names.h"
#include "resource.h"
#include "tools/usbsim/usb_sim.h"

namespace {

using Row = std::array<std::wstring, 3>;

// Wine waits two seconds for a window manager to withdraw a hidden managed window,
// and Xvfb runs none. Its display driver reads the setting at process start, so
// the test marks windows unmanaged in its prefix and runs itself once more.
const bool kWindowsUnmanaged = [] {
  // Wine's X11 driver reads the Managed value of this key. If it already reads "N", this process
  // was started with windows unmanaged and runs the tests itself, so the initialiser returns true.
  const wchar_t* const kKey = L"Software\\Wine\\X11 Driver";
  wchar_t value[8] = {};
  // The size is in bytes and holds back one wchar_t of the eight-character buffer, so at most
  // seven characters, 14 bytes, are asked for.
  DWORD size = sizeof(value) - sizeof(wchar_t);
  if (RegGetValueW(HKEY_CURRENT_USER, kKey, L"Managed", RRF_RT_REG_SZ, nullptr, value, &size) == ERROR_SUCCESS &&
      std::wcscmp(value, L"N") == 0)
    return true;
  const wchar_t no[] = L"N";
  // If the value cannot be written, the tests still run in this process with managed windows;
  // false only records that.
  if (RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"Managed", REG_SZ, no, sizeof(no)) != ERROR_SUCCESS) return false;
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  // The child gets this process's own command line, so it repeats the same test selection, now
  // under the value written just above.
  if (!CreateProcessW(nullptr, GetCommandLineW(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
    return false;
  // The parent waits without limit and leaves with the child's exit code. Because this runs during
  // static initialisation, the parent never reaches its own tests.
  WaitForSingleObject(pi.hProcess, INFINITE);
  // The code starts at 1, so a failed GetExitCodeProcess still ends the parent as a failure.
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  ExitProcess(code);
}();

// The list-view class must be registered before the dialog template creates its port list.
void InitControls() {
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&icc);
}

// The spooler's ports at level 2, in its order.
std::vector<Row> SpoolerPorts() {
  std::vector<Row> rows;
  DWORD needed = 0, count = 0;
  // The first call has no buffer and only reports the byte count in needed; its failure is
  // expected and ignored.
  EnumPortsW(nullptr, 2, nullptr, 0, &needed, &count);
  std::vector<BYTE> buf(needed + 16);
  // If the filling call fails, the list comes back empty and SetUp's size check stops the test.
  if (!EnumPortsW(nullptr, 2, buf.data(), static_cast<DWORD>(buf.size()), &needed, &count)) return rows;
  const auto* ports = reinterpret_cast<const PORT_INFO_2W*>(buf.data());
  // Null descriptions or monitor names become empty strings, so the rows compare as text with the
  // dialog's cells.
  for (DWORD i = 0; i < count; ++i)
    rows.push_back({ports[i].pPortName, ports[i].pDescription ? ports[i].pDescription : L"",
                    ports[i].pMonitorName ? ports[i].pMonitorName : L""});
  return rows;
}

struct FindState {
  HWND dialog = nullptr;
};

BOOL CALLBACK FindPortDialog(HWND hwnd, LPARAM param) {
  // The first visible window of the UI thread that has the port list as a child is taken as the
  // dialog. Returning FALSE ends EnumThreadWindows at that match.
  if (IsWindowVisible(hwnd) && GetDlgItem(hwnd, IDC_PORT_LIST) != nullptr) {
    reinterpret_cast<FindState*>(param)->dialog = hwnd;
    return FALSE;
  }
  return TRUE;
}

// Runs runModal on this thread; once the dialog shows, work gets it on a second
// thread. A dialog that work leaves open is cancelled afterwards.
INT_PTR RunDriven(const std::function<INT_PTR()>& runModal, const std::function<void(HWND)>& work) {
  // The id is taken before the driver thread starts, because the driver must enumerate the windows
  // of the thread that runs the modal loop.
  const DWORD uiThread = GetCurrentThreadId();
  bool found = false;
  std::thread driver([&] {
    FindState state;
    // The driver polls up to 500 times at 10 ms, about 5 s, for the dialog to appear.
    for (int i = 0; i < 500 && state.dialog == nullptr; ++i) {
      EnumThreadWindows(uiThread, FindPortDialog, reinterpret_cast<LPARAM>(&state));
      if (state.dialog == nullptr) Sleep(10);
    }
    // When no dialog is found, found stays false and the expectation after join reports it.
    if (state.dialog == nullptr) return;
    found = true;
    work(state.dialog);
    // A dialog still visible after work is cancelled through a posted command, so runModal returns
    // and join does not wait forever.
    if (IsWindow(state.dialog) && IsWindowVisible(state.dialog))
      PostMessageW(state.dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  // The modal loop must run on this thread, because the driver's sent messages are handled only
  // while this thread pumps messages.
  const INT_PTR result = runModal();
  driver.join();
  // found is written by the driver and read only after join, which orders the write before the
  // read.
  EXPECT_TRUE(found) << "the port dialog did not show";
  return result;
}

INT_PTR RunDialog(CSelectPortDlg& dlg, const std::function<void(HWND)>& work) {
  return RunDriven([&] { return dlg.DoModal(); }, work);
}

HWND List(HWND dialog) { return GetDlgItem(dialog, IDC_PORT_LIST); }

std::wstring WindowText(HWND hwnd) {
  wchar_t buf[256] = {};
  GetWindowTextW(hwnd, buf, 256);
  return buf;
}

// The text of one cell, by row and sub-item, is read into a 256-character buffer; longer text is
// cut.
std::wstring CellText(HWND list, int row, int column) {
  wchar_t buf[256] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = buf;
  item.cchTextMax = 256;
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return buf;
}

// The rows are built in the same three-column shape as SpoolerPorts, so the two vectors compare
// directly.
std::vector<Row> Rows(HWND list) {
  std::vector<Row> rows;
  const int n = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) rows.push_back({CellText(list, i, 0), CellText(list, i, 1), CellText(list, i, 2)});
  return rows;
}

// The headings live in the list's header control. HDI_TEXT asks for the text alone.
std::wstring Heading(HWND list, int column) {
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  wchar_t buf[256] = {};
  HDITEMW item{};
  item.mask = HDI_TEXT;
  item.pszText = buf;
  item.cchTextMax = 256;
  SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
  return buf;
}

// stateMask limits the change to the selected bit, so earlier selections stay and several rows can
// end up selected.
void Select(HWND list, int row) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED;
  item.state = LVIS_SELECTED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// For keys and commands posted to the dialog's queue: up to 2 s.
void WaitUntilHidden(HWND dialog) {
  for (int i = 0; i < 200 && IsWindowVisible(dialog); ++i) Sleep(10);
}

// BM_CLICK is sent, not posted, so the button's command has been handled on the UI thread by the
// time Click returns.
void Click(HWND dialog, int buttonId) { SendMessageW(GetDlgItem(dialog, buttonId), BM_CLICK, 0, 0); }

class PortDialog : public testing::Test {
 protected:
  void SetUp() override {
    InitControls();
    ASSERT_TRUE(usbsim::AddSpoolerPort("USB001"));
    // ports_ is the spooler's listing taken once per test. The dialog's rows and its chosen port
    // are compared against it.
    ports_ = SpoolerPorts();
    ASSERT_GE(ports_.size(), 3u);
  }
  std::vector<Row> ports_;
};

TEST_F(PortDialog, ListsEverySpoolerPortInOrderInThreeColumns) {
  std::vector<Row> rows;
  int listWidth = 0;
  std::vector<int> widths;
  std::vector<int> formats;
  DWORD exStyle = 0;
  LONG style = 0;
  CSelectPortDlg dlg(2, nullptr);
  RunDialog(dlg, [&](HWND dialog) {
    HWND list = List(dialog);
    rows = Rows(list);
    RECT rc{};
    GetClientRect(list, &rc);
    listWidth = rc.right;
    for (int c = 0; c < 3; ++c) {
      widths.push_back(static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0)));
      LVCOLUMNW col{};
      col.mask = LVCF_FMT;
      SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
      formats.push_back(col.fmt & LVCFMT_JUSTIFYMASK);
    }
    exStyle = static_cast<DWORD>(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    style = GetWindowLongW(list, GWL_STYLE);
  });

  EXPECT_EQ(ports_, rows);
  bool hasUsb = false;
  for (const Row& r : rows) hasUsb = hasUsb || r[0] == L"USB001";
  EXPECT_TRUE(hasUsb);
  ASSERT_GT(listWidth, 0);
  // The list is split into thirds with the last one pixel narrower. For example, a width of 400
  // gives 133, 133 and 132.
  EXPECT_EQ((std::vector<int>{listWidth / 3, listWidth / 3, listWidth / 3 - 1}), widths) << "width " << listWidth;
  EXPECT_EQ((std::vector<int>{LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_LEFT}), formats);
  const DWORD wanted = LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT;
  EXPECT_EQ(wanted, exStyle & wanted);
  EXPECT_EQ(LVS_REPORT, style & LVS_TYPEMASK);
  // LVS_SINGLESEL is off, which lets the selection cases select several rows at once.
  EXPECT_EQ(0, style & LVS_SINGLESEL);
}

TEST_F(PortDialog, OkReturnsTheLowestSelectedRowsPort) {
  struct Case {
    const char* name;
    std::vector<int> selected;
    bool reorderColumns;  // headers dragged: monitor, description, port
    bool enterKey;        // Enter instead of the OK button
    int expectedRow;
  } const cases[] = {
      {"one row", {2}, false, false, 2},
      {"several rows", {5, 1, 3}, false, false, 1},
      {"first and last", {static_cast<int>(ports_.size()) - 1, 0}, false, false, 0},
      {"columns reordered", {4}, true, false, 4},
      {"Enter key", {3}, false, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSelectPortDlg dlg(2, nullptr);
    const INT_PTR result = RunDialog(dlg, [&](HWND dialog) {
      HWND list = List(dialog);
      for (int row : c.selected) Select(list, row);
      if (c.reorderColumns) {
        // This order shows the monitor column first. The port expected afterwards proves the
        // dialog reads sub-item 0, not the first shown column.
        int order[3] = {2, 1, 0};
        SendMessageW(list, LVM_SETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order));
      }
      if (c.enterKey) {
        SetForegroundWindow(dialog);
        // The key is posted rather than sent, so it is handled asynchronously on the UI thread.
        // The driver therefore waits for the dialog to hide.
        PostMessageW(list, WM_KEYDOWN, VK_RETURN, 0);
        WaitUntilHidden(dialog);
      } else {
        Click(dialog, IDOK);
      }
    });
    EXPECT_EQ(IDOK, result);
    // The "first and last" case selects the last row before row 0 and still expects row 0: the
    // lowest index wins, not the order of selection.
    EXPECT_EQ(ports_[static_cast<size_t>(c.expectedRow)][0], dlg.m_strPort);
  }
}

TEST_F(PortDialog, OkWithoutSelectionKeepsTheDialogOpen) {
  bool openAfterOk = false;
  CSelectPortDlg dlg(2, nullptr);
  const INT_PTR result = RunDialog(dlg, [&](HWND dialog) {
    Click(dialog, IDOK);  // EndDialog would hide it before the click returns
    // The check is valid right after Click, because Click returns only once the OK command has
    // been handled.
    openAfterOk = IsWindow(dialog) && IsWindowVisible(dialog);
    Click(dialog, IDCANCEL);
  });
  EXPECT_TRUE(openAfterOk);
  EXPECT_EQ(IDCANCEL, result);
  EXPECT_TRUE(dlg.m_strPort.empty());
}

TEST_F(PortDialog, CancelEscAndCloseBoxReturnNoPort) {
  struct Case {
    const char* name;
    std::function<void(HWND)> close;
  } const cases[] = {
      {"Cancel button", [](HWND dialog) { Click(dialog, IDCANCEL); }},
      {"Esc key",
       [](HWND dialog) {
         PostMessageW(List(dialog), WM_KEYDOWN, VK_ESCAPE, 0);
         WaitUntilHidden(dialog);
       }},
      {"close box",
       [](HWND dialog) {
         PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
         WaitUntilHidden(dialog);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool closedByItself = false;
    CSelectPortDlg dlg(2, nullptr);
    const INT_PTR result = RunDialog(dlg, [&](HWND dialog) {
      Select(List(dialog), 1);  // a selection does not matter
      c.close(dialog);
      // This checks that the close action itself hid the dialog, not RunDriven's fallback cancel.
      closedByItself = !IsWindowVisible(dialog);
    });
    EXPECT_TRUE(closedByItself);
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_TRUE(dlg.m_strPort.empty());
  }
}

TEST_F(PortDialog, CaptionHeadingsAndButtonsFollowTheLanguageMode) {
  struct Case {
    const char* name;
    int mode;
    const wchar_t* caption;
    const wchar_t* headings[3];
    const wchar_t* ok;
    const wchar_t* cancel;
  } const cases[] = {
      {"mode 0", 0, L"选择打印机端口", {L"端口", L"描述", L"监视器"}, L"确定", L"取消"},
      {"mode 2", 2, L"Select Printer Port", {L"Port", L"Description", L"Monitor"}, L"OK", L"Cancel"},
      {"a mode outside 0 to 2", 7, L"Select Printer Port", {L"Port", L"Description", L"Monitor"}, L"OK", L"Cancel"},
      // Without its language module every mode-1 text is empty, the buttons' too.
      {"mode 1 without language module", 1, L"", {L"", L"", L""}, L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::wstring caption, ok, cancel;
    std::vector<std::wstring> headings;
    // Mode 7 is expected to fall back to the same English texts as mode 2.
    CSelectPortDlg dlg(c.mode, nullptr);
    RunDialog(dlg, [&](HWND dialog) {
      caption = WindowText(dialog);
      for (int col = 0; col < 3; ++col) headings.push_back(Heading(List(dialog), col));
      ok = WindowText(GetDlgItem(dialog, IDOK));
      cancel = WindowText(GetDlgItem(dialog, IDCANCEL));
    });
    EXPECT_EQ(c.caption, caption);
    EXPECT_EQ((std::vector<std::wstring>{c.headings[0], c.headings[1], c.headings[2]}), headings);
    EXPECT_EQ(c.ok, ok);
    EXPECT_EQ(c.cancel, cancel);
  }
}

TEST_F(PortDialog, ChosenPortGoesToPortNameOnlyOnOk) {
  // The USB001 row is found by name, because the spooler decides the order of its ports.
  int usbRow = -1;
  for (size_t i = 0; i < ports_.size(); ++i)
    if (ports_[i][0] == L"USB001") usbRow = static_cast<int>(i);
  ASSERT_GE(usbRow, 0);

  // The buffer is prefilled with USB999, which shows whether RunPortDialog wrote into it.
  char port[256] = "USB999";
  bool chosen = false;
  CSelectPortDlg confirmed(2, nullptr);
  // RunPortDialog's bool becomes the modal result, and chosen records it as well.
  RunDriven([&] { return static_cast<INT_PTR>(chosen = RunPortDialog(confirmed, nullptr, port)); },
            [&](HWND dialog) {
              Select(List(dialog), usbRow);
              Click(dialog, IDOK);
            });
  EXPECT_TRUE(chosen);
  EXPECT_STREQ("USB001", port);

  // The buffer is reset so the cancelled run can be shown to leave USB999 in place.
  std::strcpy(port, "USB999");
  CSelectPortDlg cancelled(2, nullptr);
  RunDriven([&] { return static_cast<INT_PTR>(chosen = RunPortDialog(cancelled, nullptr, port)); },
            [&](HWND dialog) {
              Select(List(dialog), usbRow);
              Click(dialog, IDCANCEL);
            });
  EXPECT_FALSE(chosen);
  EXPECT_STREQ("USB999", port);
}

// With an owner the dialog is modal to it: the owner takes no input while it is open,
// and the dialog opens over the owner's middle rather than at the screen's corner.
TEST_F(PortDialog, OwnedDialogDisablesAndCentresOnItsOwner) {
  // The owner sits at 300,200 with a size of 520 by 390, so its centre is at 560,395, the point
  // the dialog's centre is later compared with.
  HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 300, 200, 520, 390, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, owner);
  bool ownerEnabled = true;
  HWND ownerOfDialog = nullptr;
  RECT dialogRect{};
  char port[256] = "";
  CSelectPortDlg dlg(2, nullptr);
  RunDriven([&] { return static_cast<INT_PTR>(RunPortDialog(dlg, owner, port)); },
            [&](HWND dialog) {
              // The owner's state is read while the dialog is still open, before the cancel.
              ownerEnabled = IsWindowEnabled(owner) != FALSE;
              ownerOfDialog = GetWindow(dialog, GW_OWNER);
              GetWindowRect(dialog, &dialogRect);
              Click(dialog, IDCANCEL);
            });
  EXPECT_FALSE(ownerEnabled);
  EXPECT_EQ(owner, ownerOfDialog);
  EXPECT_TRUE(IsWindowEnabled(owner)) << "the owner stays disabled after the dialog";
  // The dialog's centre is taken from its rectangle. The 2-pixel tolerance allows for halving odd
  // sizes.
  const int cx = (dialogRect.left + dialogRect.right) / 2, cy = (dialogRect.top + dialogRect.bottom) / 2;
  EXPECT_NEAR(300 + 520 / 2, cx, 2);
  EXPECT_NEAR(200 + 390 / 2, cy, 2);
  DestroyWindow(owner);
}

}  // namespace
