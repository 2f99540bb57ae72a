// The wizard's behaviour: painted button areas, clicks, the two commands and the timers.
#include <windowsx.h>

#include <cstdio>
#include <cstring>

#include <memory>

#include "app/app.h"
#include "app/installation.h"
#include "app/wizard_dlg.h"
#include "detect/port_dlg.h"
#include "detect/usb_detect.h"
#include "install/install_log.h"
#include "install/staging.h"
#include "install/uninstall.h"
#include "install/worker.h"
#include "payload/installer_names.h"
#include "payload/model_table.h"
#include "ui/catalogue.h"
#include "ui/layout.h"

fw::ScopedHandle (*StartWorkerThread)(fw::WorkerProc proc, void* param, int priority) = &fw::BeginWorker;
// Generous: a spooler call can take long, and the window is already gone meanwhile.
DWORD WorkerWaitBoundMs = 3 * 60 * 1000;

namespace {

constexpr int kProgressStep = 2;
constexpr int kProgressFull = 100;

POINT PointFrom(LPARAM lParam) {
  POINT p = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  return p;
}

int DetectedCount() {
  int n = 0;
  while (n < kDetectedPrinterCount && DetectedPrinterList[n].szModelName[0] != '\0') ++n;
  return n;
}

// The installation on the wizard's worker thread. The thread owns its copy of the
// request; the result and any question for a port reach the window by message, so the
// worker never touches the window object, which may be gone before the worker is.
struct WizardInstallJob : InstallObserver {
  InstallRequest request;
  HWND wizard = nullptr;

  void OnInstallResult(int result) override {
    PostMessageW(wizard, WM_INSTALL_RESULT, static_cast<WPARAM>(result), 0);
  }
  bool ChoosePort(char (&portName)[kInstallTextSize]) override {
    // Answered on the window's thread; a window that is gone answers 0, cancelled.
    return SendMessageW(wizard, WM_CHOOSE_PORT, 0, reinterpret_cast<LPARAM>(&portName)) != 0;
  }
};

UINT InstallWorker(void* param) {
  const std::unique_ptr<WizardInstallJob> job(static_cast<WizardInstallJob*>(param));
  InstallPrinter(job->request, *job);
  return 0;
}

}  // namespace

SIZE CBrevikPrinterSetupDlg::ClientSize() const {
  RECT rc{};
  GetClientRect(m_hWnd, &rc);
  SIZE s = {rc.right, rc.bottom};
  return s;
}

void CBrevikPrinterSetupDlg::Invalidate(const RECT* area, bool erase) {
  // Without a window there is nothing to repaint (and a null window would mean the whole desktop).
  if (m_hWnd) InvalidateRect(m_hWnd, area, erase ? TRUE : FALSE);
}

bool CBrevikPrinterSetupDlg::OnNcHitTest(WPARAM, LPARAM lParam, LRESULT& result) {
  POINT p = PointFrom(lParam);
  ScreenToClient(m_hWnd, &p);
  const SIZE c = ClientSize();
  if (layout::Contains(layout::DragStripRect(c.cx, c.cy), p.x, p.y) && p.y > 2) {
    result = HTCAPTION;
    return true;
  }
  return false;
}

bool CBrevikPrinterSetupDlg::OnMouseMove(WPARAM, LPARAM lParam, LRESULT&) {
  const POINT p = PointFrom(lParam);
  const SIZE c = ClientSize();
  struct Button {
    RECT area;
    int* state;
  } const buttons[] = {
      {layout::FinishRect(), &m_nFinishState},
      {layout::MinimizeRect(c.cx, c.cy), &m_nMinimizeState},
      {layout::CloseRect(c.cx, c.cy), &m_nCloseState},
      {layout::NextRect(c.cx, c.cy), &m_nNextState},
      {layout::RefreshRect(c.cx, c.cy), &m_nRefreshState},
  };
  for (const Button& b : buttons) {
    *b.state = layout::Contains(b.area, p.x, p.y) ? kButtonHover : kButtonNormal;
    Invalidate(&b.area, true);
  }
  return false;
}

bool CBrevikPrinterSetupDlg::OnMouseLeave(WPARAM, LPARAM, LRESULT&) { return false; }

bool CBrevikPrinterSetupDlg::OnLButtonDown(WPARAM, LPARAM lParam, LRESULT&) {
  const POINT p = PointFrom(lParam);
  const SIZE c = ClientSize();
  const RECT finish = layout::FinishRect(), refresh = layout::RefreshRect(c.cx, c.cy);
  const RECT minimize = layout::MinimizeRect(c.cx, c.cy), close = layout::CloseRect(c.cx, c.cy);
  const RECT next = layout::NextRect(c.cx, c.cy);

  if (layout::Contains(finish, p.x, p.y)) {
    m_nFinishState = kButtonPressed;
    Invalidate(&finish, true);
  }
  if (layout::Contains(refresh, p.x, p.y)) {
    m_nRefreshState = kButtonPressed;
    Invalidate(&refresh, true);
  }
  if (layout::Contains(minimize, p.x, p.y)) {
    m_nMinimizeState = kButtonPressed;
    Invalidate(&minimize, true);
  } else if (layout::Contains(close, p.x, p.y)) {
    m_nCloseState = kButtonPressed;
    Invalidate(&close, true);
  } else if (layout::Contains(next, p.x, p.y)) {
    m_nNextState = kButtonPressed;
    Invalidate(&next, true);
  }

  if (layout::Contains(layout::ModelListRect(), p.x, p.y)) {
    const int count = DetectedCount();
    for (int i = 0; i < count; ++i) {
      const RECT row = layout::ModelRowRect(i);
      DetectedPrinterList[i].nSelected = layout::Contains(row, p.x, p.y) ? 1 : 0;
      Invalidate(&row, false);
    }
  }
  return false;
}

bool CBrevikPrinterSetupDlg::OnLButtonUp(WPARAM, LPARAM lParam, LRESULT&) {
  const POINT p = PointFrom(lParam);
  const SIZE c = ClientSize();
  if (layout::Contains(layout::FinishRect(), p.x, p.y)) {
    m_nFinishState = kButtonNormal;
    PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
  }
  if (layout::Contains(layout::MinimizeRect(c.cx, c.cy), p.x, p.y)) {
    m_nMinimizeState = kButtonNormal;
    PostMessageW(m_hWnd, WM_SYSCOMMAND, SC_MINIMIZE, MAKELPARAM(p.x, p.y));
  } else if (layout::Contains(layout::CloseRect(c.cx, c.cy), p.x, p.y)) {
    m_nCloseState = kButtonNormal;
    PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
  } else if (layout::Contains(layout::NextRect(c.cx, c.cy), p.x, p.y)) {
    m_nNextState = kButtonNormal;
    PostMessageW(m_hWnd, WM_COMMAND, ID_WIZARD_NEXT, 0);
  } else if (layout::Contains(layout::RefreshRect(c.cx, c.cy), p.x, p.y)) {
    m_nRefreshState = kButtonNormal;
    PostMessageW(m_hWnd, WM_COMMAND, ID_WIZARD_REFRESH, 0);
  }
  return false;
}

void CBrevikPrinterSetupDlg::ShowNoPrinterMessage() {
  const std::wstring text = GetText(m_nLanguageMode, m_hLangDll, TextKey::TextNoPrinter);
  const std::wstring caption = GetText(m_nLanguageMode, m_hLangDll, TextKey::TextNoPrinterCaption);
  MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_ICONERROR);
}

void CBrevikPrinterSetupDlg::ShowFailedResult() {
  m_nPage = kPageResult;
  m_nInstallResult.store(kInstallFailed);
  Invalidate(nullptr, false);
}

void CBrevikPrinterSetupDlg::Detect() {
  char paths[kDevicePathListSize] = {};
  DetectUsbPrinters(paths);
  m_installedQueues.Invalidate();
  if (m_szPreselectModel[0] == '\0') return;
  // The model asked for on the command line is the choice, when it is connected.
  const int count = DetectedCount();
  int chosen = -1;
  for (int i = 0; i < count && chosen < 0; ++i)
    if (_stricmp(DetectedPrinterList[i].szModelName, m_szPreselectModel) == 0) chosen = i;
  if (chosen < 0) return;
  for (int i = 0; i < count; ++i) DetectedPrinterList[i].nSelected = i == chosen ? 1 : 0;
}

bool CBrevikPrinterSetupDlg::AskForPort(char (&portName)[256]) {
  StartCommonControls();  // its list is a common control
  CSelectPortDlg dlg(m_nLanguageMode, m_hLangDll);
  m_pPortDialog = &dlg;
  const bool chosen = !m_bClosing && RunPortDialog(dlg, m_hWnd, portName);
  m_pPortDialog = nullptr;
  return chosen && !m_bClosing;
}

bool CBrevikPrinterSetupDlg::OnWizardNext(WPARAM, LPARAM, LRESULT& result) {
  result = 0;
  if (m_nPage == kPageWelcome) {
    Detect();
    if (DetectedCount() >= 1) {
      m_nPage = kPageModels;
      Invalidate(nullptr, false);
    } else {
      ShowNoPrinterMessage();
    }
    return true;
  }
  // A Next already being handled (its port dialog is open) starts nothing more.
  if (m_nPage != kPageModels || m_bStarting) return true;
  m_bStarting = true;
  StartInstallation();
  m_bStarting = false;
  return true;
}

void CBrevikPrinterSetupDlg::StartInstallation() {
  // Nothing listed (a Refresh found no printer): there is no model to install.
  if (DetectedCount() == 0) {
    ShowNoPrinterMessage();
    return;
  }

  const DetectedPrinter& chosen = ChosenPrinter();
  fw::CopyText(SelectedModelName, sizeof(SelectedModelName), chosen.szModelName);
  fw::CopyText(SelectedDevicePath, sizeof(SelectedDevicePath), chosen.szDevicePath);

  const int row = FindModelRow(SelectedModelName, false);
  if (row >= 0) {
    ResolveUsbPort(ModelTable[row].VidPid, ModelTable[row].HardwareID);
    SelectedModelIndex = row;
  }

  char path[256];
  // A path that does not fit would install somewhere else than named: fail instead of cutting it.
  if (!MakeInstallDir(SelectedModelName, path)) {
    ShowFailedResult();
    return;
  }

  if (!PortExists() && !AskForPort(InstallerNames.PortName)) {
    ShowFailedResult();
    return;
  }

  CreateDirectoryPath(path);
  fw::CopyText(m_szInstallDir, sizeof(m_szInstallDir), path);

  auto* job = new WizardInstallJob;
  job->request = MakeInstallRequest(SelectedModelName, SelectedModelIndex, SelectedDevicePath, m_szInstallDir,
                                    m_nLanguageMode, m_hLangDll, m_pPackage, m_nPackageSize);
  job->wizard = m_hWnd;
  m_hWorker = StartWorkerThread(&InstallWorker, job, THREAD_PRIORITY_NORMAL);
  if (!m_hWorker) {
    // No worker, no installation: say so at once instead of waiting for a result.
    delete job;
    ShowFailedResult();
    return;
  }

  m_nPage = kPageProgress;
  Invalidate(nullptr, false);
  SetTimer(m_hWnd, IDT_PROGRESS, IDT_PROGRESS_PERIOD, nullptr);
}

bool CBrevikPrinterSetupDlg::OnWizardRefresh(WPARAM, LPARAM, LRESULT& result) {
  Detect();
  const RECT list = layout::ModelListRect();
  Invalidate(&list, false);
  result = 0;
  return true;
}

bool CBrevikPrinterSetupDlg::OnTimer(WPARAM wParam, LPARAM, LRESULT&) {
  if (wParam == IDT_PROGRESS) {
    m_nProgress += kProgressStep;
    if (m_nProgress >= kProgressFull) {
      KillTimer(m_hWnd, IDT_PROGRESS);
      SetTimer(m_hWnd, IDT_WAIT_RESULT, IDT_WAIT_RESULT_PERIOD, nullptr);
    }
    const RECT area = layout::ProgressInvalidRect();
    Invalidate(&area, false);
  } else if (wParam == IDT_WAIT_RESULT) {
    if (m_nInstallResult.load() != kInstallPending) {
      KillTimer(m_hWnd, IDT_WAIT_RESULT);
      // The result page follows the progress page, and nothing follows the result page.
      if (m_nPage == kPageProgress) m_nPage = kPageResult;
      Invalidate(nullptr, false);
    }
  }
  return false;
}

bool CBrevikPrinterSetupDlg::OnInstallResult(WPARAM wParam, LPARAM, LRESULT& result) {
  m_nInstallResult.store(static_cast<int32_t>(wParam));
  result = 0;
  return true;
}

bool CBrevikPrinterSetupDlg::OnChoosePort(WPARAM, LPARAM lParam, LRESULT& result) {
  auto* portName = reinterpret_cast<char(*)[kInstallTextSize]>(lParam);
  result = (!m_bClosing && portName != nullptr && AskForPort(*portName)) ? 1 : 0;
  return true;
}

void CBrevikPrinterSetupDlg::Close(INT_PTR result) {
  m_bClosing = true;
  if (m_pPortDialog != nullptr) m_pPortDialog->EndDialog(IDCANCEL);
  EndDialog(result);
}

bool CBrevikPrinterSetupDlg::OnDestroy(WPARAM, LPARAM, LRESULT&) {
  m_bClosing = true;
  KillTimer(m_hWnd, IDT_PROGRESS);
  KillTimer(m_hWnd, IDT_WAIT_RESULT);
  // The clean-up and the end of the process wait for every step of a running
  // installation, its uninstall information included. Messages are served meanwhile:
  // the worker may still report or ask for a port (it is told no).
  if (m_hWorker && !fw::WaitPumping(m_hWorker.get(), WorkerWaitBoundMs))
    WriteInstallLog("Installation still running after %d s, not waited for\r\n",
                    static_cast<int>(WorkerWaitBoundMs / 1000));
  CleanInstallDirectory(m_szInstallDir);
  return false;
}
