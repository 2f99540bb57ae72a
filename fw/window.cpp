/*
 * Centres a window over its owner's window rectangle, or else over the work area of its monitor.
 */
#include "fw/fw.h"

namespace fw {

void CentreOnOwner(HWND hwnd) {
  RECT window{};
  GetWindowRect(hwnd, &window);
  RECT area{};
  const HWND owner = GetWindow(hwnd, GW_OWNER);
  if (owner != nullptr) {
    GetWindowRect(owner, &area);
  } else {
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), &mi);
    area = mi.rcWork;
  }
  // A window larger than the area gets a negative offset and overhangs both sides equally.
  const int w = window.right - window.left, h = window.bottom - window.top;
  SetWindowPos(hwnd, nullptr, area.left + (area.right - area.left - w) / 2,
               area.top + (area.bottom - area.top - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace fw
