/*
 * Answers whether a print queue of a given name is installed: the spooler's queue names are listed
 * once, and then only the queues whose ANSI name matches are opened. InstalledQueues keeps that
 * list and each name's answer until they reach the age limit or Invalidate is called.
 */
#include "detect/installed_queues.h"

#include "fw/fw.h"

namespace {

constexpr DWORD kLocalAndConnections = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
// Level 4 carries the names only: the spooler need not build each queue's details.
constexpr DWORD kNamesLevel = 4;
constexpr int kNameSize = 256;

}  // namespace

QueueCalls SystemQueueCalls() { return QueueCalls{&::EnumPrintersW, &::OpenPrinterW}; }

std::vector<std::wstring> ListQueueNames(const QueueCalls& calls) {
  std::vector<std::wstring> names;
  wchar_t noServer[] = L"";
  DWORD needed = 0, returned = 0;
  calls.pEnumPrintersW(kLocalAndConnections, noServer, kNamesLevel, nullptr, 0, &needed, &returned);
  // When the buffer cannot be allocated or the second call fails, the list comes back empty.
  fw::ScopedLocal buffer(LocalAlloc(LMEM_ZEROINIT, needed + 4));
  if (!buffer) return names;
  if (!calls.pEnumPrintersW(kLocalAndConnections, noServer, kNamesLevel, static_cast<LPBYTE>(buffer.get()),
                            needed + 4, &needed, &returned))
    return names;
  const auto* printers = static_cast<const PRINTER_INFO_4W*>(buffer.get());
  for (DWORD i = 0; i < returned; ++i)
    if (printers[i].pPrinterName != nullptr) names.push_back(printers[i].pPrinterName);
  return names;
}

bool OpenableQueueNamed(const std::vector<std::wstring>& queues, const char* name, const QueueCalls& calls) {
  for (const std::wstring& queue : queues) {
    char ansiName[kNameSize];
    fw::WideToAnsiBuffer(ansiName, sizeof(ansiName), queue.c_str());
    if (_stricmp(ansiName, name) != 0) continue;
    // A queue that exists but cannot be opened with full access does not count.
    std::wstring writable = queue;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    // A matching queue that fails to open does not end the search, so a later queue of the same
    // name can still answer true.
    if (!calls.pOpenPrinterW(&writable[0], &printer, &defaults)) continue;
    ClosePrinter(printer);
    return true;
  }
  return false;
}

InstalledQueues::InstalledQueues(DWORD maxAgeMs, QueueCalls calls) : m_nMaxAgeMs(maxAgeMs), m_calls(calls) {}

bool InstalledQueues::IsInstalled(const char* name) {
  const DWORD now = GetTickCount();
  // Unsigned subtraction keeps the age right across a tick-count wraparound: listed at 0xFFFFFF00
  // and asked at 0x100, the age is 0x200, which is 512 ms.
  if (!m_bValid || now - m_nListedAt >= m_nMaxAgeMs) {
    m_queues = ListQueueNames(m_calls);
    m_answers.clear();
    m_nListedAt = now;
    m_bValid = true;
  }
  // The match is exact and case-sensitive, so "Label" and "label" get separate cache entries.
  for (const Answer& a : m_answers)
    if (a.name == name) return a.installed;
  const bool installed = OpenableQueueNamed(m_queues, name, m_calls);
  m_answers.push_back({name, installed});
  return installed;
}
