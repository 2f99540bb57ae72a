/*
 * Starts worker threads through the C runtime, and waits on an object while keeping the calling
 * thread's messages served.
 */
#include "fw/fw.h"

#include <process.h>

namespace fw {

namespace {

struct WorkerStart {
  WorkerProc proc;
  void* param;
};

unsigned __stdcall WorkerEntry(void* p) {
  // The start block is copied and freed before proc runs, so it is freed once whatever proc does.
  WorkerStart start = *static_cast<WorkerStart*>(p);
  delete static_cast<WorkerStart*>(p);
  return start.proc(start.param);
}

}  // namespace

ScopedHandle BeginWorker(WorkerProc proc, void* param, int priority) {
  auto* start = new WorkerStart{proc, param};
  // The thread is created suspended so its priority is set before proc runs. On failure the block
  // never reached a thread and is freed here.
  const uintptr_t h = _beginthreadex(nullptr, 0, &WorkerEntry, start, CREATE_SUSPENDED, nullptr);
  if (h == 0) {
    delete start;
    return ScopedHandle();
  }
  ScopedHandle thread(reinterpret_cast<HANDLE>(h));
  SetThreadPriority(thread.get(), priority);
  ResumeThread(thread.get());
  return thread;
}

bool WaitPumping(HANDLE object, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  bool quit = false;
  WPARAM quitCode = 0;
  bool signalled = false;
  for (;;) {
    // Unsigned subtraction keeps elapsed right across a wrap of GetTickCount.
    const DWORD elapsed = GetTickCount() - start;
    if (elapsed >= timeoutMs) break;
    const DWORD r = MsgWaitForMultipleObjectsEx(1, &object, timeoutMs - elapsed, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (r == WAIT_OBJECT_0) {
      signalled = true;
      break;
    }
    if (r != WAIT_OBJECT_0 + 1) break;  // timed out or failed
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        quit = true;
        quitCode = msg.wParam;
        continue;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  // A quit request belongs to whoever runs the loop around us.
  if (quit) PostQuitMessage(static_cast<int>(quitCode));
  // A signal that arrived during the last round of dispatching still counts after a timeout.
  return signalled || WaitForSingleObject(object, 0) == WAIT_OBJECT_0;
}

}  // namespace fw
