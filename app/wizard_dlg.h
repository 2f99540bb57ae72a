// The wizard window object: the whole state of a run that more than one part needs.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "fw/fw.h"

// ButtonState
constexpr int kButtonNormal = 0;
constexpr int kButtonHover = 1;
constexpr int kButtonPressed = 2;

// WizardPage
constexpr int kPageWelcome = 0;
constexpr int kPageModels = 1;
constexpr int kPageProgress = 2;
constexpr int kPageResult = 3;

// InstallResult
constexpr int kInstallPending = -1;
constexpr int kInstallFailed = 0;
constexpr int kInstallSucceeded = 1;

// Commands the painted buttons post.
constexpr UINT ID_WIZARD_NEXT = 2000;
constexpr UINT ID_WIZARD_REFRESH = 2001;

// Timers
constexpr UINT_PTR IDT_PROGRESS = 1000;
constexpr UINT IDT_PROGRESS_PERIOD = 50;
constexpr UINT_PTR IDT_WAIT_RESULT = 1001;
constexpr UINT IDT_WAIT_RESULT_PERIOD = 500;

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
  // Written once by the installation worker, polled by the window's timer.
  std::atomic<int32_t> m_nInstallResult;
  int m_nFinishState;
  int m_nPage;
  unsigned char* m_pPackage = nullptr;
  int m_nPackageSize = 0;
  int m_nLanguageMode = 2;
  int m_nProgress;
  HMODULE m_hLangDll = nullptr;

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

  HWND GetSafeHwnd() const { return m_hWnd; }

 private:
  SIZE ClientSize() const;
  void Invalidate(const RECT* area, bool erase);
  void ShowNoPrinterMessage();
  // The result page with the installation failed, without any installation.
  void ShowFailedResult();

 protected:
  BOOL OnInitDialog() override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
};

// The running wizard; the port dialog and the worker reach its language settings through it.
extern CBrevikPrinterSetupDlg* WizardDialog;

// The model being installed, set by the controller when the installation starts.
extern char SelectedModelName[256];
extern int SelectedModelIndex;
// The device path of the detected printer being installed (empty when none), taken
// with the model: the worker must not read the detection list, which Refresh rebuilds.
extern char SelectedDevicePath[128];

// TempDir: the user's temporary folder as GetTempPathA answers it, with its trailing backslash.
void ReadTempDir(char (&tempDir)[256]);
