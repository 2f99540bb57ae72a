// The wizard's behaviour: painted button areas, clicks, the two commands and the timers.
#include <windowsx.h>

#include <cstdio>
#include <cstring>

#include "app/wizard_dlg.h"
#include "detect/port_dlg.h"
#include "detect/usb_detect.h"
#include "install/registration.h"
#include "install/staging.h"
#include "install/worker.h"
#include "payload/installer_names.h"
#include "payload/model_table.h"
#include "ui/catalogue.h"
#include "ui/layout.h"

namespace {

const char kDefaultProgramFolder[] = "USB Printer";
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

// Appends text to a fixed path buffer; false when it would not fit.
bool AppendPath(char (&path)[256], const char* text) {
  const size_t used = std::strlen(path), add = std::strlen(text);
  if (used + add >= sizeof(path)) return false;
  std::memcpy(path + used, text, add + 1);
  return true;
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

bool CBrevikPrinterSetupDlg::OnWizardNext(WPARAM, LPARAM, LRESULT& result) {
  result = 0;
  if (m_nPage == kPageWelcome) {
    char paths[kDevicePathListSize] = {};
    if (DetectUsbPrinters(paths) >= 1) {
      m_nPage = kPageModels;
      Invalidate(nullptr, false);
    } else {
      ShowNoPrinterMessage();
    }
    return true;
  }
  if (m_nPage != kPageModels) return true;

  // Nothing listed (a Refresh found no printer): there is no model to install.
  if (DetectedCount() == 0) {
    ShowNoPrinterMessage();
    return true;
  }

  char path[256] = {};
  const DWORD expanded = ExpandEnvironmentStringsA("%ProgramFiles%\\", path, sizeof(path));
  bool fits = expanded > 0 && expanded <= sizeof(path);
  fits = fits && AppendPath(path, InstallerNames.ProgramFolder[0] ? InstallerNames.ProgramFolder
                                                                  : kDefaultProgramFolder);

  const DetectedPrinter* chosen = &DetectedPrinterList[0];
  for (int i = 0; i < kDetectedPrinterCount && DetectedPrinterList[i].szModelName[0]; ++i) {
    if (DetectedPrinterList[i].nSelected) {
      chosen = &DetectedPrinterList[i];
      break;
    }
  }
  fw::CopyText(SelectedModelName, sizeof(SelectedModelName), chosen->szModelName);
  fw::CopyText(SelectedDevicePath, sizeof(SelectedDevicePath), ChosenDevicePath().c_str());

  for (int row = 0; row < kModelTableSize; ++row) {
    if (std::strcmp(ModelTable[row].ModelName, SelectedModelName) == 0) {
      ResolveUsbPort(ModelTable[row].VidPid, ModelTable[row].HardwareID);
      SelectedModelIndex = row;
      break;
    }
  }

  fits = fits && AppendPath(path, "\\") && AppendPath(path, SelectedModelName);
  // A path that does not fit would install somewhere else than named: fail instead of cutting it.
  if (!fits) {
    ShowFailedResult();
    return true;
  }

  if (!PortExists() && !ChoosePortWithDialog()) {
    ShowFailedResult();
    return true;
  }

  CreateDirectoryPath(path);
  fw::CopyText(m_szInstallDir, sizeof(m_szInstallDir), path);
  fw::BeginWorker(&InstallWorker, this, THREAD_PRIORITY_NORMAL);

  m_nPage = kPageProgress;
  Invalidate(nullptr, false);
  SetTimer(m_hWnd, IDT_PROGRESS, IDT_PROGRESS_PERIOD, nullptr);
  return true;
}

bool CBrevikPrinterSetupDlg::OnWizardRefresh(WPARAM, LPARAM, LRESULT& result) {
  char paths[kDevicePathListSize] = {};
  DetectUsbPrinters(paths);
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
      m_nPage += 1;
      Invalidate(nullptr, false);
    }
  }
  return false;
}
