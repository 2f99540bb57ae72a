// The start-up timing's yardsticks: the least a Win32 program does to show a window of
// the wizard's size and shape (borderless, centred) and paint it once. Built twice:
// plain, painting with GDI (white); and with WITH_GDIPLUS, starting GDI+ and painting
// with it as the wizard does, one PNG decoded, one line of text and a fill in the blue
// of the wizard's background: what the platform's GDI+ alone adds.
#include <windows.h>

#ifdef WITH_GDIPLUS
#include <objidl.h>

#include <gdiplus.h>

namespace gp = Gdiplus::DllExports;
#endif

namespace {

#ifdef WITH_GDIPLUS
// A 2 x 2 RGBA PNG.
const unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00, 0x11, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xd0, 0x5b, 0xf0, 0xff, 0x3f, 0x08, 0x33, 0xc0, 0x18, 0x00, 0x5f, 0x1e, 0x0b,
    0x31, 0x94, 0x20, 0xd9, 0x24, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

void Paint(HDC dc, int width, int height) {
  Gdiplus::GpGraphics* g = nullptr;
  if (gp::GdipCreateFromHDC(dc, &g) != Gdiplus::Ok) return;
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, sizeof(kPng));
  IStream* stream = nullptr;
  if (block != nullptr) {
    CopyMemory(block, kPng, sizeof(kPng));
    if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream))) GlobalFree(block);
  }
  Gdiplus::GpImage* image = nullptr;
  if (stream != nullptr && gp::GdipLoadImageFromStream(stream, &image) == Gdiplus::Ok) {
    gp::GdipDrawImageRectI(g, image, 0, 0, 20, 20);
    gp::GdipDisposeImage(image);
  }
  if (stream != nullptr) stream->Release();
  Gdiplus::GpFontFamily* family = nullptr;
  Gdiplus::GpFont* font = nullptr;
  Gdiplus::GpSolidFill* brush = nullptr;
  gp::GdipCreateSolidFill(0xFF2EA0FF, &brush);
  if (gp::GdipCreateFontFamilyFromName(L"Microsoft Sans Serif", nullptr, &family) == Gdiplus::Ok &&
      gp::GdipCreateFont(family, 9, 1, Gdiplus::UnitPoint, &font) == Gdiplus::Ok) {
    const Gdiplus::RectF box(24, 0, 300, 20);
    gp::GdipDrawString(g, L"Printer driver installation", -1, font, &box, nullptr, brush);
  }
  gp::GdipFillRectangleI(g, brush, 0, 40, width, height - 40);
  if (font != nullptr) gp::GdipDeleteFont(font);
  if (family != nullptr) gp::GdipDeleteFontFamily(family);
  if (brush != nullptr) gp::GdipDeleteBrush(brush);
  gp::GdipDeleteGraphics(g);
}
#else
void Paint(HDC dc, int width, int height) {
  RECT all = {0, 0, width, height};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}
#endif

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT client;
      GetClientRect(hwnd, &client);
      Paint(dc, client.right, client.bottom);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
#ifdef WITH_GDIPLUS
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
#endif
  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  wc.lpszClassName = L"BareWindow";
  RegisterClassW(&wc);
  const int width = 520, height = 390;
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"Bare window", WS_POPUP,
                              work.left + (work.right - work.left - width) / 2,
                              work.top + (work.bottom - work.top - height) / 2, width, height, nullptr, nullptr,
                              instance, nullptr);
  ShowWindow(hwnd, show);
  UpdateWindow(hwnd);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
