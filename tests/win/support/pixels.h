// Pixels read back from GDI in one known layout.
#pragma once

#include <windows.h>

// 32 bits per pixel, top row first: one uint32_t per pixel, 0x00RRGGBB.
inline BITMAPINFO TopDown32BitInfo(int width, int height) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  return bi;
}
