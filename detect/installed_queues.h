// Whether print queues of given names are installed, answered for a whole page of
// names at a cost that does not grow with the number of queues on the machine.
#pragma once

#include <windows.h>
#include <winspool.h>

#include <string>
#include <vector>

// The spooler calls behind the answers; tests count them.
struct QueueCalls {
  BOOL(WINAPI* pEnumPrintersW)(DWORD flags, LPWSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                               LPDWORD returned);
  BOOL(WINAPI* pOpenPrinterW)(LPWSTR name, LPHANDLE printer, LPPRINTER_DEFAULTSW defaults);
};
QueueCalls SystemQueueCalls();

// The names of the local queues and connections; empty when the spooler cannot list them.
std::vector<std::wstring> ListQueueNames(const QueueCalls& calls);

// True when one of the queues is named name (ANSI, letter case ignored) and can be
// opened with full access. Only queues of that name are opened.
bool OpenableQueueNamed(const std::vector<std::wstring>& queues, const char* name, const QueueCalls& calls);

// The same answers as IsPrinterInstalled, kept for maxAgeMs: the queues are listed once
// for all names asked meanwhile and each name's queues opened once, so repaints that
// come from the mouse alone leave the spooler alone. Changes made outside the program
// show once the answers are older than maxAgeMs, or after Invalidate.
class InstalledQueues {
 public:
  explicit InstalledQueues(DWORD maxAgeMs, QueueCalls calls = SystemQueueCalls());
  bool IsInstalled(const char* name);
  void Invalidate() { m_bValid = false; }

 private:
  struct Answer {
    std::string name;
    bool installed;
  };
  DWORD m_nMaxAgeMs;
  QueueCalls m_calls;
  bool m_bValid = false;
  DWORD m_nListedAt = 0;
  std::vector<std::wstring> m_queues;
  std::vector<Answer> m_answers;
};
