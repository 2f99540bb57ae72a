/*
 * Thin wrappers that send list-view messages to the attached control and pass its answers through.
 * Each needs Attach to have been given the control's handle first.
 */
#include "fw/fw.h"

namespace fw {

RECT ListView::GetClientRect() const {
  RECT rc{};
  ::GetClientRect(m_hWnd, &rc);
  return rc;
}

void ListView::SetExtendedStyle(DWORD styles) {
  SendMessageW(m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(styles));
}

int ListView::InsertColumn(int index, const wchar_t* heading, int width) {
  LVCOLUMNW col{};
  // LVCF_SUBITEM with iSubItem equal to index binds the new column to the subitem of the same
  // number.
  col.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  col.fmt = LVCFMT_LEFT;
  col.cx = width;
  col.pszText = const_cast<wchar_t*>(heading);
  col.iSubItem = index;
  return static_cast<int>(SendMessageW(m_hWnd, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index),
                                       reinterpret_cast<LPARAM>(&col)));
}

int ListView::InsertItem(int index, const wchar_t* text) {
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = index;
  item.pszText = const_cast<wchar_t*>(text);
  // Answers the index the control gave the new row, or -1 when the insertion failed.
  return static_cast<int>(SendMessageW(m_hWnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

void ListView::SetItemText(int index, int subItem, const wchar_t* text) {
  LVITEMW item{};
  item.iSubItem = subItem;
  item.pszText = const_cast<wchar_t*>(text);
  SendMessageW(m_hWnd, LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

std::wstring ListView::GetItemText(int index, int subItem) const {
  wchar_t buf[260] = {};
  LVITEMW item{};
  item.iSubItem = subItem;
  item.pszText = buf;
  // A text longer than 259 characters comes back cut to fit the buffer, still terminated.
  item.cchTextMax = static_cast<int>(sizeof(buf) / sizeof(buf[0]));
  SendMessageW(m_hWnd, LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  return buf;
}

int ListView::GetNextSelected(int start) const {
  // The search starts after start, so -1 begins at the first row; the answer is -1 when no further
  // row is selected.
  return static_cast<int>(SendMessageW(m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(start),
                                       MAKELPARAM(LVNI_SELECTED, 0)));
}

int ListView::GetItemCount() const {
  return static_cast<int>(SendMessageW(m_hWnd, LVM_GETITEMCOUNT, 0, 0));
}

}  // namespace fw
