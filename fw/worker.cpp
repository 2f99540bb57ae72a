#include "fw/fw.h"

#include <process.h>

namespace fw {

namespace {

struct WorkerStart {
  WorkerProc proc;
  void* param;
};

unsigned __stdcall WorkerEntry(void* p) {
  WorkerStart start = *static_cast<WorkerStart*>(p);
  delete static_cast<WorkerStart*>(p);
  return start.proc(start.param);
}

}  // namespace

bool BeginWorker(WorkerProc proc, void* param, int priority) {
  auto* start = new WorkerStart{proc, param};
  const uintptr_t h = _beginthreadex(nullptr, 0, &WorkerEntry, start, CREATE_SUSPENDED, nullptr);
  if (h == 0) {
    delete start;
    return false;
  }
  ScopedHandle thread(reinterpret_cast<HANDLE>(h));
  SetThreadPriority(thread.get(), priority);
  ResumeThread(thread.get());
  return true;
}

}  // namespace fw
