#include "install/install_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kDefaultLogPath[] = "C:\\InstallPrinter.txt";
constexpr size_t kMessageSize = 1024;
constexpr size_t kPathSize = 256;

char g_logPath[kPathSize] = "C:\\InstallPrinter.txt";

}  // namespace

void WriteInstallLog(const char* format, ...) {
  char message[kMessageSize] = {};
  va_list args;
  va_start(args, format);
  // vsnprintf always terminates, so an over-long message is cut, never left open.
  std::vsnprintf(message, sizeof(message), format, args);
  va_end(args);

  // Opened per message so the log is complete on disk even if the process dies.
  // Text mode: on Windows every "\n" is written as "\r\n".
  FILE* file = std::fopen(g_logPath, "a+t");
  if (file == nullptr) return;
  std::fputs(message, file);
  std::fclose(file);
}

const char* InstallLogPath() { return g_logPath; }

void SetInstallLogPath(const char* path) {
  const char* source = (path != nullptr && path[0] != '\0') ? path : kDefaultLogPath;
  std::strncpy(g_logPath, source, sizeof(g_logPath) - 1);
  g_logPath[sizeof(g_logPath) - 1] = '\0';
}
