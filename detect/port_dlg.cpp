#include "detect/port_dlg.h"

#include "resource.h"

bool PortExists() { return false; }

CSelectPortDlg::CSelectPortDlg() : fw::Dialog(IDD_SELECT_PORT) {}
void CSelectPortDlg::DoDataExchange() {}
BOOL CSelectPortDlg::OnInitDialog() { return TRUE; }
void CSelectPortDlg::OnOK() {}
bool ChoosePortWithDialog() { return false; }
