// Painting of the wizard window.
#include "app/wizard_dlg.h"

bool CBrevikPrinterSetupDlg::OnPaint(WPARAM, LPARAM, LRESULT& result) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  RECT rc;
  GetClientRect(m_hWnd, &rc);
  SetBkColor(dc, RGB(243, 243, 243));
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
  EndPaint(m_hWnd, &ps);
  result = 0;
  return true;
}

bool CBrevikPrinterSetupDlg::OnEraseBkgnd(WPARAM, LPARAM, LRESULT& result) {
  result = 1;
  return true;
}

bool CBrevikPrinterSetupDlg::OnQueryDragIcon(WPARAM, LPARAM, LRESULT& result) {
  result = reinterpret_cast<LRESULT>(m_hIcon);
  return true;
}
