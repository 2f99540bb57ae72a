// Process entry of the uninstaller.
#include <windows.h>

#include "fw/console.h"
#include "uninstaller/program.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  LoadLibrariesFromSystemOnly();
  return RunUninstaller(fw::ProgramArguments());
}
