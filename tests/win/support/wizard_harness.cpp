/*
 * Runs the wizard dialog modally on its own thread, with a message hook that records WM_COMMAND,
 * WM_CLOSE and WM_SYSCOMMAND into a mutex-guarded list that TakePosted empties; Settle round-trips
 * WM_NULL so that pending messages are handled before a test looks.
 */
#include "support/wizard_harness.h"

#include <mutex>

namespace {

std::mutex g_postedLock;
std::vector<PostedMessage> g_posted;

LRESULT CALLBACK RecordPosted(int code, WPARAM wParam, LPARAM lParam) {
  // Only messages removed from the queue count, so a peek that leaves a message in place does not
  // record it twice.
  if (code == HC_ACTION && wParam == PM_REMOVE) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (msg->message == WM_COMMAND || msg->message == WM_CLOSE || msg->message == WM_SYSCOMMAND) {
      std::lock_guard<std::mutex> lock(g_postedLock);
      g_posted.push_back({msg->message, msg->wParam});
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

WizardHarness::WizardHarness(const std::function<void(CBrevikPrinterSetupDlg&)>& prepare) {
  // Set before prepare runs, so prepare may override it.
  dlg.m_nLanguageMode = 2;
  if (prepare) prepare(dlg);
  running_ = true;
  ui_ = std::thread([this] {
    HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, &RecordPosted, nullptr, GetCurrentThreadId());
    dlg.DoModal();
    UnhookWindowsHookEx(hook);
    running_ = false;
  });
  // Polls up to 500 times at 10 ms each; hwnd stays null if no window appears.
  for (int i = 0; i < 500 && (hwnd = dlg.GetSafeHwnd()) == nullptr; ++i) Sleep(10);
  Settle();
  // Discards what the window posted to itself while starting up.
  TakePosted();
}

WizardHarness::~WizardHarness() {
  if (running_) PostMessageW(hwnd, WM_CLOSE, 0, 0);
  ui_.join();
}

std::vector<PostedMessage> WizardHarness::TakePosted() {
  Settle();
  std::lock_guard<std::mutex> lock(g_postedLock);
  std::vector<PostedMessage> taken;
  taken.swap(g_posted);
  return taken;
}

void WizardHarness::Settle() {
  // A posted marker comes back only after every message posted before it.
  for (int round = 0; round < 3 && running_; ++round) {
    SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_BLOCK, 2000, nullptr);
    Sleep(20);
  }
}

HWND WaitForDialog(const wchar_t* caption, DWORD timeoutMs) {
  for (DWORD waited = 0; waited < timeoutMs; waited += 20) {
    if (HWND h = FindWindowW(L"#32770", caption)) {
      if (IsWindowVisible(h)) return h;
    }
    Sleep(20);
  }
  return nullptr;
}
