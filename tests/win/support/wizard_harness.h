// Runs the wizard window modally on a thread of its own, so that a test can send it
// messages as the user's actions would, and records what the window posts to itself.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "app/wizard_dlg.h"

struct PostedMessage {
  UINT message;
  WPARAM wParam;
};

class WizardHarness {
 public:
  // prepare runs on the test's thread before the window is made (start-up's part).
  explicit WizardHarness(const std::function<void(CBrevikPrinterSetupDlg&)>& prepare = nullptr);
  ~WizardHarness();  // closes the window and joins its thread

  CBrevikPrinterSetupDlg dlg;
  HWND hwnd = nullptr;

  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendMessageW(hwnd, message, wParam, lParam);
  }
  LRESULT Mouse(UINT message, int x, int y) { return Send(message, 0, MAKELPARAM(x, y)); }
  // The posted messages the window has taken from its queue since the last call.
  std::vector<PostedMessage> TakePosted();
  // Waits until no sent or posted message is pending on the window's thread.
  void Settle();
  bool Running() const { return running_.load(); }

 private:
  std::thread ui_;
  std::atomic<bool> running_{false};
};

// Finds a top-level dialog window with that caption, waiting up to timeoutMs.
HWND WaitForDialog(const wchar_t* caption, DWORD timeoutMs = 5000);
