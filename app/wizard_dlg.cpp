/*
 * Runs the wizard window's message dispatch, initialisation and painting. A table sends each
 * message, or each command by its identifier, to a handler. OnInitDialog sizes and centres the
 * window, loads the model table and language module, and publishes the dialog through
 * WizardDialog. Each paint builds a WizardView snapshot of the window's fields and the detected
 * printer list, then hands it with the invalidated region to the painter.
 */
#include "app/wizard_dlg.h"

#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "app/startup.h"
#include "detect/usb_detect.h"
#include "payload/model_table.h"
#include "resource.h"
#include "ui/draw.h"
#include "ui/pages.h"

CBrevikPrinterSetupDlg* WizardDialog = nullptr;
char SelectedModelName[256];
int SelectedModelIndex = 0;
char SelectedDevicePath[128];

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
    {WM_INSTALL_RESULT, 0, &Dlg::OnInstallResult},
    {WM_CHOOSE_PORT, 0, &Dlg::OnChoosePort},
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
  // Only clears the global when it still points at this object, so destroying any other instance
  // leaves the running wizard published.
  if (WizardDialog == this) WizardDialog = nullptr;
}

bool CBrevikPrinterSetupDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  return fw::DispatchMessageTable(this, kMessageMap, message, wParam, lParam, result);
}

BOOL CBrevikPrinterSetupDlg::OnInitDialog() {
  SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
  MoveWindow(m_hWnd, 0, 0, kWizardWidth, kWizardHeight, TRUE);

  // Without an owner: centred on the work area of the window's monitor.
  fw::CentreOnOwner(m_hWnd);

  // The module is loaded before WizardDialog is set, so the global is published only once
  // initialisation has finished.
  const HMODULE langDll = LoadModelTableAndLanguageModule();
  WizardDialog = this;
  m_hLangDll = langDll;
  return TRUE;
}

// The row buffer is one byte longer than the entry's name field, so the full-field memcpy plus the
// terminator below always fit.
static_assert(sizeof(DetectedPrinter::szModelName) + 1 == kRowNameSize, "a row holds any detected name");

WizardView CBrevikPrinterSetupDlg::View() const {
  WizardView v;
  v.nPage = m_nPage;
  v.nMinimizeState = m_nMinimizeState;
  v.nCloseState = m_nCloseState;
  v.nNextState = m_nNextState;
  v.nRefreshState = m_nRefreshState;
  v.nFinishState = m_nFinishState;
  v.nProgress = m_nProgress;
  v.bInstallSucceeded = m_nInstallResult.load() == kInstallSucceeded;
  v.nLanguageMode = m_nLanguageMode;
  v.hLangDll = m_hLangDll;
  for (const DetectedPrinter& p : DetectedPrinterList) {
    // The list is read up to the first empty name or up to kMaxRows rows, whichever comes first,
    // so no entry after an empty one is ever shown.
    if (p.szModelName[0] == '\0' || v.nRows == layout::kMaxRows) break;
    WizardRow& row = v.rows[v.nRows++];
    // The entry's field need not be terminated; the row's always is.
    std::memcpy(row.szModelName, p.szModelName, sizeof(p.szModelName));
    row.szModelName[sizeof(p.szModelName)] = '\0';
    row.bSelected = p.nSelected != 0;
    // The mark follows changes made elsewhere, within the answers' age.
    row.bInstalled = m_nPage == kPageModels && m_installedQueues.IsInstalled(row.szModelName);
  }
  return v;
}

bool CBrevikPrinterSetupDlg::OnPaint(WPARAM, LPARAM, LRESULT& result) {
  WaitForStartedLibraries();
  // What was invalidated is all that must be composed: a progress tick or a hover
  // repaints a small part of the window.
  fw::ScopedGdiObject area(CreateRectRgn(0, 0, 0, 0));
  // GetUpdateRgn must run before BeginPaint, which validates the update region. If the region
  // can't be made or read, null is passed, meaning the whole client.
  const bool known = area && GetUpdateRgn(m_hWnd, static_cast<HRGN>(area.get()), FALSE) != ERROR;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  RECT client;
  GetClientRect(m_hWnd, &client);
  PaintWizardArea(dc, client.right, client.bottom, View(), known ? static_cast<HRGN>(area.get()) : nullptr);
  EndPaint(m_hWnd, &ps);
  result = 0;
  return true;
}

// The buffer covers the whole client on every paint: nothing to erase.
bool CBrevikPrinterSetupDlg::OnEraseBkgnd(WPARAM, LPARAM, LRESULT& result) {
  // Non-zero tells Windows the background is already erased, which avoids a flash before the
  // buffered paint.
  result = 1;
  return true;
}

bool CBrevikPrinterSetupDlg::OnQueryDragIcon(WPARAM, LPARAM, LRESULT& result) {
  result = reinterpret_cast<LRESULT>(m_hIcon);
  return true;
}
