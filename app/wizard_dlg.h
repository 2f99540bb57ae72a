// The wizard window object: the state of the window, its controller and painter.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "app/startup.h"
#include "detect/installed_queues.h"
#include "fw/fw.h"
#include "install/install_request.h"
#include "ui/wizard_view.h"

class CSelectPortDlg;

// Commands the painted buttons post.
constexpr UINT ID_WIZARD_NEXT = 2000;
constexpr UINT ID_WIZARD_REFRESH = 2001;

// Timers
constexpr UINT_PTR IDT_PROGRESS = 1000;
constexpr UINT IDT_PROGRESS_PERIOD = 50;
constexpr UINT_PTR IDT_WAIT_RESULT = 1001;
constexpr UINT IDT_WAIT_RESULT_PERIOD = 500;

// What the installation worker tells the window: its result (wParam), and a request to
// choose a port (lParam: char[256] to fill; the answer is non-zero when one was chosen).
constexpr UINT WM_INSTALL_RESULT = WM_APP + 1;
constexpr UINT WM_CHOOSE_PORT = WM_APP + 2;

constexpr int kWizardWidth = 520;
constexpr int kWizardHeight = 390;

class CBrevikPrinterSetupDlg : public fw::Dialog {
 public:
  CBrevikPrinterSetupDlg();
  ~CBrevikPrinterSetupDlg() override;

  HICON m_hIcon;
  char m_szInstallDir[256];
  int m_nMinimizeState;
  int m_nCloseState;
  int m_nNextState;
  int m_nRefreshState;
  // Set on the window's thread when the worker reports; tests read it from others.
  std::atomic<int32_t> m_nInstallResult;
  int m_nFinishState;
  int m_nPage;
  unsigned char* m_pPackage = nullptr;
  int m_nPackageSize = 0;
  int m_nLanguageMode = 2;
  int m_nProgress;
  HMODULE m_hLangDll = nullptr;
  // A model name given on the command line: preselected after each detection.
  char m_szPreselectModel[256] = {};

  // Message handlers (the table is in wizard_dlg.cpp).
  bool OnPaint(WPARAM, LPARAM, LRESULT&);
  bool OnQueryDragIcon(WPARAM, LPARAM, LRESULT&);
  bool OnEraseBkgnd(WPARAM, LPARAM, LRESULT&);
  bool OnNcHitTest(WPARAM, LPARAM, LRESULT&);
  bool OnMouseMove(WPARAM, LPARAM, LRESULT&);
  bool OnMouseLeave(WPARAM, LPARAM, LRESULT&);
  bool OnLButtonDown(WPARAM, LPARAM, LRESULT&);
  bool OnLButtonUp(WPARAM, LPARAM, LRESULT&);
  bool OnWizardNext(WPARAM, LPARAM, LRESULT&);
  bool OnWizardRefresh(WPARAM, LPARAM, LRESULT&);
  bool OnTimer(WPARAM, LPARAM, LRESULT&);
  bool OnDestroy(WPARAM, LPARAM, LRESULT&);
  bool OnInstallResult(WPARAM, LPARAM, LRESULT&);
  bool OnChoosePort(WPARAM, LPARAM, LRESULT&);

  HWND GetSafeHwnd() const { return m_hWnd; }
  // What the painter draws.
  WizardView View() const;

 private:
  SIZE ClientSize() const;
  void Invalidate(const RECT* area, bool erase);
  void Detect();
  void ShowNoPrinterMessage();
  // The result page with the installation failed, without any installation.
  void ShowFailedResult();
  // Runs the port dialog owned by this window; true with the chosen port in portName.
  bool AskForPort(char (&portName)[256]);
  void StartInstallation();
  // Ends the modal loop; an open port dialog ends as cancelled first.
  void Close(INT_PTR result);

  // The model list's installed marks: fresh for each repaint that follows a change,
  // at most this old for the many repaints the mouse alone causes.
  static constexpr DWORD kInstalledMarksMaxAgeMs = 500;
  mutable InstalledQueues m_installedQueues{kInstalledMarksMaxAgeMs};
  fw::ScopedHandle m_hWorker;                 // the installation worker, once started
  CSelectPortDlg* m_pPortDialog = nullptr;    // the port dialog while it is open
  bool m_bClosing = false;
  bool m_bStarting = false;                   // Next on the model page is being handled

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override { Close(IDOK); }
  void OnCancel() override { Close(IDCANCEL); }
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
};

// The running wizard (null while none runs).
extern CBrevikPrinterSetupDlg* WizardDialog;

// The model being installed, set by the controller when the installation starts.
extern char SelectedModelName[256];
extern int SelectedModelIndex;
// The device path of the detected printer being installed (empty when none), taken
// with the model: the worker must not read the detection list, which Refresh rebuilds.
extern char SelectedDevicePath[128];

// How the wizard starts its worker; tests put in one that fails.
extern fw::ScopedHandle (*StartWorkerThread)(fw::WorkerProc proc, void* param, int priority);
// How long closing waits for a running installation before the process goes on to end.
extern DWORD WorkerWaitBoundMs;
