// The wizard's behaviour: button areas, clicks, commands and timers.
#include "app/wizard_dlg.h"

bool CBrevikPrinterSetupDlg::OnNcHitTest(WPARAM, LPARAM, LRESULT&) { return false; }
bool CBrevikPrinterSetupDlg::OnMouseMove(WPARAM, LPARAM, LRESULT&) { return false; }
bool CBrevikPrinterSetupDlg::OnMouseLeave(WPARAM, LPARAM, LRESULT&) { return false; }
bool CBrevikPrinterSetupDlg::OnLButtonDown(WPARAM, LPARAM, LRESULT&) { return false; }
bool CBrevikPrinterSetupDlg::OnLButtonUp(WPARAM, LPARAM, LRESULT&) { return false; }
bool CBrevikPrinterSetupDlg::OnWizardNext(WPARAM, LPARAM, LRESULT&) { return false; }
bool CBrevikPrinterSetupDlg::OnWizardRefresh(WPARAM, LPARAM, LRESULT&) { return false; }
bool CBrevikPrinterSetupDlg::OnTimer(WPARAM, LPARAM, LRESULT&) { return false; }
