// Client-pixel rectangles shared by the painter and the controller (left, top, right, bottom).
// Fixed rectangles take W and H too (ignored) so every call reads alike.
// W and H are the client right and bottom as GetClientRect answers at the time of use.
#pragma once

#include <windows.h>

namespace layout {

// Number of rows DetectedPrinterList can hold; also the most rows the list paints.
constexpr int kMaxRows = 32;
constexpr int kRowHeight = 40;

inline RECT MakeRect(int left, int top, int right, int bottom) {
  RECT r = {left, top, right, bottom};
  return r;
}

// A point is inside when left <= x < right and top <= y < bottom.
inline bool Contains(const RECT& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

inline RECT MinimizeRect(int W, int /*H*/) { return MakeRect(W - 63, 2, W - 37, 28); }
inline RECT CloseRect(int W, int /*H*/) { return MakeRect(W - 34, 2, W - 8, 28); }
// Next on pages 0 and 1, Cancel on page 2.
inline RECT NextRect(int W, int H) { return MakeRect(W - 107, H - 40, W - 17, H - 16); }
inline RECT RefreshRect(int W, int H) { return MakeRect(W - 213, H - 40, W - 123, H - 16); }
inline RECT FinishRect(int /*W*/ = 0, int /*H*/ = 0) { return MakeRect(172, 282, 348, 328); }
inline RECT ModelListRect(int /*W*/ = 0, int /*H*/ = 0) { return MakeRect(34, 62, 486, 270); }
inline RECT ModelHeaderRect(int /*W*/ = 0, int /*H*/ = 0) { return MakeRect(34, 62, 486, 102); }
// Row i of the model list; rows past the fourth lie below the list area.
inline RECT ModelRowRect(int i) {
  return MakeRect(34, 102 + kRowHeight * i, 486, 102 + kRowHeight * (i + 1));
}
// Dragging here moves the frameless window (the controller also requires y > 2).
inline RECT DragStripRect(int W, int /*H*/) { return MakeRect(0, 0, W - 102, 40); }
// What each progress tick repaints.
inline RECT ProgressInvalidRect(int /*W*/ = 0, int /*H*/ = 0) { return MakeRect(40, 300, 490, 400); }

}  // namespace layout
