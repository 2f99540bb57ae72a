/*
 * Checks whether the local spooler reports a given port, and runs a dialog that lists the ports so
 * the user can pick one. Both enumerate ports at level 2 through QueryPorts. The dialog fills a
 * three-column list view with each port's name, description and monitor, using texts chosen by
 * language mode. OnOK stores the chosen row's name in m_strPort, and RunPortDialog converts it to
 * ANSI.
 */
#include "detect/port_dlg.h"

#include <winspool.h>

#include <cstring>
#include <vector>

#include "payload/installer_names.h"
#include "resource.h"
#include "ui/catalogue.h"

namespace {

constexpr int kPortNameSize = 256;

// The spooler's ports at level 2, in its order; false when it reports none or fails.
bool QueryPorts(std::vector<BYTE>& buffer, DWORD& count) {
  DWORD needed = 0;
  count = 0;
  // The size query must fail with ERROR_INSUFFICIENT_BUFFER; a success there, or any other error,
  // is treated as no ports.
  if (EnumPortsW(nullptr, 2, nullptr, 0, &needed, &count) || GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    return false;
  // The buffer gets sixteen zeroed bytes beyond what the spooler asked for.
  buffer.assign(needed + 16, 0);
  if (!EnumPortsW(nullptr, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed, &count)) return false;
  return count != 0;
}

const wchar_t* OrEmpty(const wchar_t* text) { return text ? text : L""; }

}  // namespace

bool PortExists() { return PortExists(InstallerNames.PortName); }

bool PortExists(const char* portName) {
  std::vector<BYTE> buffer;
  DWORD count = 0;
  if (!QueryPorts(buffer, count)) return false;
  const auto* ports = reinterpret_cast<const PORT_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    char name[kPortNameSize];
    fw::WideToAnsiBuffer(name, sizeof(name), OrEmpty(ports[i].pPortName));
    // This match is case-sensitive, unlike the queue-name checks, which ignore letter case.
    if (std::strncmp(name, portName, kPortNameSize) == 0) return true;
  }
  return false;
}

CSelectPortDlg::CSelectPortDlg(int languageMode, HMODULE langDll)
    : fw::Dialog(IDD_SELECT_PORT), m_nLanguageMode(languageMode), m_hLangDll(langDll) {}

void CSelectPortDlg::DoDataExchange() { m_listPorts.Attach(GetDlgItem(m_hWnd, IDC_PORT_LIST)); }

BOOL CSelectPortDlg::OnInitDialog() {
  fw::Dialog::OnInitDialog();

  // The client width is taken before the styles and columns are set; with a width of 300, the
  // columns get 100, 100 and 99 pixels.
  const int w = m_listPorts.GetClientRect().right;
  m_listPorts.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT);

  fw::CentreOnOwner(m_hWnd);
  const HMODULE langDll = m_hLangDll;
  SetWindowTextW(m_hWnd, GetText(m_nLanguageMode, langDll, TextKey::TextPortCaption).c_str());
  m_listPorts.InsertColumn(0, GetText(m_nLanguageMode, langDll, TextKey::TextPortColumn).c_str(), w / 3);
  m_listPorts.InsertColumn(1, GetText(m_nLanguageMode, langDll, TextKey::TextDescriptionColumn).c_str(), w / 3);
  m_listPorts.InsertColumn(2, GetText(m_nLanguageMode, langDll, TextKey::TextMonitorColumn).c_str(), w / 3 - 1);
  // In English the template's own button texts stay.
  if (m_nLanguageMode == 0 || m_nLanguageMode == 1) {
    SetDlgItemTextW(m_hWnd, IDOK, GetText(m_nLanguageMode, langDll, TextKey::TextOk).c_str());
    SetDlgItemTextW(m_hWnd, IDCANCEL, GetText(m_nLanguageMode, langDll, TextKey::TextCancel).c_str());
  }

  std::vector<BYTE> buffer;
  DWORD count = 0;
  if (QueryPorts(buffer, count)) {
    const auto* ports = reinterpret_cast<const PORT_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
      const int row = m_listPorts.InsertItem(static_cast<int>(i), OrEmpty(ports[i].pPortName));
      // A row the list view refused is skipped, so its description and monitor are never set.
      if (row < 0) continue;
      m_listPorts.SetItemText(row, 1, OrEmpty(ports[i].pDescription));
      m_listPorts.SetItemText(row, 2, OrEmpty(ports[i].pMonitorName));
    }
  }
  return TRUE;
}

void CSelectPortDlg::OnOK() {
  const int row = m_listPorts.GetNextSelected(-1);
  // With nothing selected, the dialog stays open and m_strPort keeps its earlier value.
  if (row < 0) return;
  m_strPort = m_listPorts.GetItemText(row, 0);
  EndDialog(IDOK);
}

bool RunPortDialog(CSelectPortDlg& dlg, HWND owner, char (&portName)[256]) {
  if (dlg.DoModal(owner) != IDOK) return false;
  fw::WideToAnsiBuffer(portName, sizeof(portName), dlg.m_strPort.c_str());
  return true;
}
