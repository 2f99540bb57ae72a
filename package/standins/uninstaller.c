/* Stand-in for the uninstaller program: says what it is and ends. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR cmdLine, int show) {
  (void)instance; (void)previous; (void)cmdLine; (void)show;
  MessageBoxW(NULL, L"Uninstaller stand-in", L"Uninstall", MB_OK);
  return 0;
}
