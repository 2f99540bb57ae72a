/*
 * Drives a modal dialog built from a template. DoModal hands the object's address to
 * DialogBoxParamW. DialogProc stores that address in the window's DWLP_USER slot at WM_INITDIALOG
 * and routes each later message to Handle. Handle offers the message first to the derived class's
 * OnMessage, then maps OK, Cancel and closing to OnOK and OnCancel. m_hWnd is set only from
 * WM_INITDIALOG until WM_NCDESTROY.
 */
#include "fw/fw.h"

namespace fw {

namespace {

// Messages whose result a dialog procedure returns directly instead of through DWLP_MSGRESULT.
bool ReturnsResultDirectly(UINT message) {
  // For these messages the dialog procedure's return value is the result itself; writing it to
  // DWLP_MSGRESULT instead would lose it.
  switch (message) {
    case WM_CHARTOITEM: case WM_COMPAREITEM: case WM_CTLCOLORBTN: case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: case WM_INITDIALOG: case WM_QUERYDRAGICON: case WM_VKEYTOITEM:
      return true;
    default:
      return false;
  }
}

}  // namespace

INT_PTR Dialog::DoModal(HWND parent) {
  return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_nTemplateId), parent,
                         &Dialog::DialogProc, reinterpret_cast<LPARAM>(this));
}

void Dialog::EndDialog(INT_PTR result) {
  if (m_hWnd) ::EndDialog(m_hWnd, result);
}

INT_PTR CALLBACK Dialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Dialog* self;
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<Dialog*>(lParam);
    SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
    self->m_hWnd = hwnd;
  } else {
    self = reinterpret_cast<Dialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  }
  // Messages sent before WM_INITDIALOG, such as WM_SETFONT, find no object here and get the dialog
  // manager's default processing.
  if (self == nullptr) return FALSE;
  const INT_PTR r = self->Handle(message, wParam, lParam);
  // Cleared after the last message, so a later EndDialog does nothing and GetSafeHwnd answers null
  // instead of a destroyed window.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, DWLP_USER, 0);
    self->m_hWnd = nullptr;
  }
  return r;
}

INT_PTR Dialog::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    DoDataExchange();
    return OnInitDialog();
  }
  LRESULT result = 0;
  if (OnMessage(message, wParam, lParam, result)) {
    if (ReturnsResultDirectly(message)) return static_cast<INT_PTR>(result);
    // TRUE tells the dialog manager the message was handled, and it takes the result from
    // DWLP_MSGRESULT.
    SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
    return TRUE;
  }
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        OnOK();
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        OnCancel();
        return TRUE;
      }
      break;
    case WM_CLOSE:
      OnCancel();
      return TRUE;
    default:
      break;
  }
  return FALSE;
}

}  // namespace fw
