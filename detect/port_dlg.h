// The port check and the port selection dialog.
#pragma once

#include <string>

#include "fw/fw.h"

// True when portName names a port the local spooler reports (exact match).
bool PortExists(const char* portName);
// The same for InstallerNames.PortName.
bool PortExists();

class CSelectPortDlg : public fw::Dialog {
 public:
  // The texts follow the wizard's language mode and module.
  CSelectPortDlg(int languageMode, HMODULE langDll);
  std::wstring m_strPort;
  int m_nLanguageMode;
  fw::ListView m_listPorts;

 protected:
  void DoDataExchange() override;
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  HMODULE m_hLangDll;
};

// Runs dlg modally, owned by owner (disabled meanwhile; null for none); on OK copies
// the chosen port into portName (cut to the buffer, terminated) and answers true.
bool RunPortDialog(CSelectPortDlg& dlg, HWND owner, char (&portName)[256]);
