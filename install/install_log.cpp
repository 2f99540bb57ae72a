#include "install/install_log.h"

void WriteInstallLog(const char* format, ...) { (void)format; }

const char* InstallLogPath() { return "C:\\InstallPrinter.txt"; }
void SetInstallLogPath(const char* path) { (void)path; }
