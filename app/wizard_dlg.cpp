#include "app/wizard_dlg.h"

#include <cstdio>
#include <cstring>

#include "install/uninstall.h"
#include "resource.h"

CBrevikPrinterSetupDlg* WizardDialog = nullptr;
char SelectedModelName[256];
int SelectedModelIndex = 0;
char SelectedDevicePath[128];

void ReadTempDir(char (&tempDir)[256]) {
  std::memset(tempDir, 0, sizeof(tempDir));
  GetTempPathA(sizeof(tempDir), tempDir);
}

namespace {

using Entry = fw::MessageEntry<CBrevikPrinterSetupDlg>;
using Dlg = CBrevikPrinterSetupDlg;

const Entry kMessageMap[] = {
    {WM_PAINT, 0, &Dlg::OnPaint},
    {WM_QUERYDRAGICON, 0, &Dlg::OnQueryDragIcon},
    {WM_ERASEBKGND, 0, &Dlg::OnEraseBkgnd},
    {WM_NCHITTEST, 0, &Dlg::OnNcHitTest},
    {WM_MOUSEMOVE, 0, &Dlg::OnMouseMove},
    {WM_MOUSELEAVE, 0, &Dlg::OnMouseLeave},
    {WM_LBUTTONDOWN, 0, &Dlg::OnLButtonDown},
    {WM_LBUTTONUP, 0, &Dlg::OnLButtonUp},
    {WM_COMMAND, ID_WIZARD_NEXT, &Dlg::OnWizardNext},
    {WM_COMMAND, ID_WIZARD_REFRESH, &Dlg::OnWizardRefresh},
    {WM_TIMER, 0, &Dlg::OnTimer},
    {WM_DESTROY, 0, &Dlg::OnDestroy},
};

}  // namespace

CBrevikPrinterSetupDlg::CBrevikPrinterSetupDlg()
    : fw::Dialog(IDD_WIZARD),
      m_hIcon(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME))),
      m_szInstallDir{},
      m_nMinimizeState(kButtonNormal),
      m_nCloseState(kButtonNormal),
      m_nNextState(kButtonNormal),
      m_nRefreshState(kButtonNormal),
      m_nInstallResult(kInstallPending),
      m_nFinishState(kButtonNormal),
      m_nPage(kPageWelcome),
      m_nProgress(0) {}

CBrevikPrinterSetupDlg::~CBrevikPrinterSetupDlg() {
  if (WizardDialog == this) WizardDialog = nullptr;
}

bool CBrevikPrinterSetupDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  return fw::DispatchMessageTable(this, kMessageMap, message, wParam, lParam, result);
}

BOOL CBrevikPrinterSetupDlg::OnInitDialog() {
  SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
  MoveWindow(m_hWnd, 0, 0, kWizardWidth, kWizardHeight, TRUE);

  // Centre on the work area of the window's monitor.
  RECT window{};
  GetWindowRect(m_hWnd, &window);
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTOPRIMARY), &mi);
  const RECT& area = mi.rcWork;
  const int w = window.right - window.left, h = window.bottom - window.top;
  SetWindowPos(m_hWnd, nullptr, area.left + (area.right - area.left - w) / 2,
               area.top + (area.bottom - area.top - h) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

  // Start-up has read the model table from the package.
  WizardDialog = this;

  char tempDir[256];
  ReadTempDir(tempDir);
  char path[512];

  // The module sits in the user's temporary folder and this process runs elevated:
  // load it for its string table only, so that none of its code ever runs.
  std::snprintf(path, sizeof(path), "%sLanguage.dll", tempDir);
  m_hLangDll = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  return TRUE;
}

bool CBrevikPrinterSetupDlg::OnDestroy(WPARAM, LPARAM, LRESULT&) {
  CleanInstallDirectory(*this);
  return false;
}
