// A small application layer for Win32: application object, modal dialogs built
// from templates with a message table, a report-mode list view, worker start,
// strings, and scoped owners for handles.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

namespace fw {

// ---------------------------------------------------------------- strings

// ANSI (CP_ACP) to UTF-16 and back.
std::wstring ToWide(const char* ansi);
std::string ToAnsi(const wchar_t* wide);
// Copies into a fixed buffer, always terminated; the text is cut to fit.
void CopyText(char* dest, size_t destSize, const char* src);
// Wide to ANSI into a fixed buffer of destSize bytes (at most destSize - 1 used).
void WideToAnsiBuffer(char* dest, int destSize, const wchar_t* wide);
// LoadStringW into a buffer of 255 characters; empty when the id is missing.
std::wstring LoadText(HMODULE module, UINT id);

// ---------------------------------------------------------------- handle owners

template <class T, class Traits>
class Scoped {
 public:
  Scoped() = default;
  explicit Scoped(T value) : value_(value) {}
  ~Scoped() { reset(); }
  Scoped(const Scoped&) = delete;
  Scoped& operator=(const Scoped&) = delete;
  Scoped(Scoped&& other) noexcept : value_(other.release()) {}
  Scoped& operator=(Scoped&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  T get() const { return value_; }
  explicit operator bool() const { return value_ != Traits::Invalid(); }
  T release() {
    T v = value_;
    value_ = Traits::Invalid();
    return v;
  }
  void reset(T value = Traits::Invalid()) {
    if (value_ != Traits::Invalid()) Traits::Close(value_);
    value_ = value;
  }

 private:
  T value_ = Traits::Invalid();
};

struct KernelHandleTraits {
  static HANDLE Invalid() { return nullptr; }
  static void Close(HANDLE h) { CloseHandle(h); }
};
struct FindHandleTraits {
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { FindClose(h); }
};
struct RegKeyTraits {
  static HKEY Invalid() { return nullptr; }
  static void Close(HKEY h) { RegCloseKey(h); }
};
struct LocalMemTraits {
  static void* Invalid() { return nullptr; }
  static void Close(void* p) { LocalFree(p); }
};
struct GlobalMemTraits {
  static HGLOBAL Invalid() { return nullptr; }
  static void Close(HGLOBAL h) { GlobalFree(h); }
};
struct ModuleTraits {
  static HMODULE Invalid() { return nullptr; }
  static void Close(HMODULE h) { FreeLibrary(h); }
};
struct GdiObjectTraits {
  static HGDIOBJ Invalid() { return nullptr; }
  static void Close(HGDIOBJ h) { DeleteObject(h); }
};
struct MemoryDcTraits {
  static HDC Invalid() { return nullptr; }
  static void Close(HDC h) { DeleteDC(h); }
};

using ScopedHandle = Scoped<HANDLE, KernelHandleTraits>;
using ScopedFind = Scoped<HANDLE, FindHandleTraits>;
using ScopedKey = Scoped<HKEY, RegKeyTraits>;
using ScopedLocal = Scoped<void*, LocalMemTraits>;
using ScopedGlobal = Scoped<HGLOBAL, GlobalMemTraits>;
using ScopedModule = Scoped<HMODULE, ModuleTraits>;
using ScopedGdiObject = Scoped<HGDIOBJ, GdiObjectTraits>;
using ScopedMemoryDc = Scoped<HDC, MemoryDcTraits>;

// Selects an object into a DC for the scope and puts the previous one back.
class ScopedSelect {
 public:
  ScopedSelect(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~ScopedSelect() {
    if (previous_) SelectObject(dc_, previous_);
  }
  ScopedSelect(const ScopedSelect&) = delete;
  ScopedSelect& operator=(const ScopedSelect&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// Releases a COM interface pointer at the end of the scope.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() {
    if (p_) p_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T** put() { return &p_; }
  void** put_void() { return reinterpret_cast<void**>(&p_); }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// ---------------------------------------------------------------- application

// The process's application object. wWinMain runs InitInstance of the one
// instance; the process then ends with exit code 0.
class App {
 public:
  App();
  virtual ~App();
  virtual BOOL InitInstance() = 0;
  static App* Current();
};

// ---------------------------------------------------------------- dialogs

class Dialog;

// One row of a dialog's message table. commandId is only looked at for
// WM_COMMAND. A handler answers true when it produced the message's result,
// false to leave the message to the dialog manager's default processing.
template <class T>
struct MessageEntry {
  UINT message;
  UINT commandId;
  bool (T::*handler)(WPARAM wParam, LPARAM lParam, LRESULT& result);
};

template <class T, size_t N>
bool DispatchMessageTable(T* self, const MessageEntry<T> (&table)[N], UINT message, WPARAM wParam,
                          LPARAM lParam, LRESULT& result) {
  for (const MessageEntry<T>& e : table) {
    if (e.message != message) continue;
    if (message == WM_COMMAND && LOWORD(wParam) != e.commandId) continue;
    return (self->*e.handler)(wParam, lParam, result);
  }
  return false;
}

// A modal dialog on a dialog template of the program's resources.
class Dialog {
 public:
  explicit Dialog(UINT templateId) : m_nTemplateId(templateId) {}
  virtual ~Dialog() = default;
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Runs the dialog; answers what EndDialog was given, or -1 when it could not start.
  INT_PTR DoModal(HWND parent = nullptr);
  void EndDialog(INT_PTR result);
  HWND GetSafeHwnd() const { return m_hWnd; }

 protected:
  // Binds controls to members; runs before OnInitDialog.
  virtual void DoDataExchange() {}
  virtual BOOL OnInitDialog() { return TRUE; }
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }
  // The derived class's message table (DispatchMessageTable).
  virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) { return false; }

  HWND m_hWnd = nullptr;

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
  UINT m_nTemplateId;
};

// ---------------------------------------------------------------- list view

class ListView {
 public:
  void Attach(HWND hwnd) { m_hWnd = hwnd; }
  HWND GetSafeHwnd() const { return m_hWnd; }
  RECT GetClientRect() const;
  void SetExtendedStyle(DWORD styles);
  int InsertColumn(int index, const wchar_t* heading, int width);
  int InsertItem(int index, const wchar_t* text);
  void SetItemText(int item, int subItem, const wchar_t* text);
  std::wstring GetItemText(int item, int subItem) const;
  int GetNextSelected(int start = -1) const;
  int GetItemCount() const;

 private:
  HWND m_hWnd = nullptr;
};

// ---------------------------------------------------------------- worker

using WorkerProc = UINT (*)(void* param);
// Starts a thread running proc(param) at the given priority; answers its handle, empty
// when the thread could not be started.
ScopedHandle BeginWorker(WorkerProc proc, void* param, int priority = THREAD_PRIORITY_NORMAL);

// Waits for object while dispatching this thread's messages, so that its windows and
// messages sent by other threads are served meanwhile. False when timeoutMs passed first.
bool WaitPumping(HANDLE object, DWORD timeoutMs);

// ---------------------------------------------------------------- files

// Makes path a new file holding data. Whatever stood under the name (a file, a link, a
// junction, an empty folder) is removed first, and the file is created new, so the
// data is never written through a name someone else prepared. False when it could
// not be done; nothing is left then.
bool WriteFreshFile(const char* path, const void* data, size_t size);

// Opens path for reading, with nobody else allowed to change or replace it while the
// handle is open, when it is a plain file holding exactly data; else an empty handle.
ScopedHandle OpenFileHolding(const char* path, const void* data, size_t size);

// Runs op (true on success, else the reason in GetLastError) until it succeeds or fails
// for another reason than a handle someone holds for a moment (a shell or a scanner
// looking at a file or folder just made), at most attempts times, waitMs apart.
// Answers ERROR_SUCCESS or the last error.
template <class Op>
DWORD RetryWhileHeld(Op op, int attempts, DWORD waitMs) {
  DWORD error = ERROR_SUCCESS;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (attempt > 0) Sleep(waitMs);
    error = op() ? ERROR_SUCCESS : GetLastError();
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) break;
  }
  return error;
}

// ---------------------------------------------------------------- windows

// Centres a window on its owner; one without an owner on the work area of its monitor.
void CentreOnOwner(HWND hwnd);

}  // namespace fw
