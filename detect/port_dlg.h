// The port check and the port selection dialog.
#pragma once

#include <string>

#include "fw/fw.h"

// True when InstallerNames.PortName names a port the local spooler reports (exact match).
bool PortExists();

class CSelectPortDlg : public fw::Dialog {
 public:
  CSelectPortDlg();
  std::wstring m_strPort;
  int m_nLanguageMode = 2;
  fw::ListView m_listPorts;

 protected:
  void DoDataExchange() override;
  BOOL OnInitDialog() override;
  void OnOK() override;
};

// Runs the dialog; on OK copies the chosen port into InstallerNames.PortName and answers true.
bool ChoosePortWithDialog();
