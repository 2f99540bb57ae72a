#include "app/quiet.h"

#include <windows.h>

#include <string>

#include "app/startup.h"
#include "app/installation.h"
#include "detect/port_dlg.h"
#include "detect/usb_detect.h"
#include "fw/console.h"
#include "install/install_log.h"
#include "install/staging.h"
#include "install/uninstall.h"
#include "install/worker.h"
#include "payload/installer_names.h"
#include "payload/model_table.h"
#include "ui/catalogue.h"

namespace {

struct QuietEnd {
  int code;
  const char* format;
};
const QuietEnd kQuietEnds[] = {
    {kExitInstalled, "**** Quiet Install=%d installed\r\n"},
    {kExitInstallFailed, "**** Quiet Install=%d installation failed\r\n"},
    {kExitBadCommandLine, "**** Quiet Install=%d bad command line\r\n"},
    {kExitNoPrinter, "**** Quiet Install=%d no supported printer connected\r\n"},
    {kExitUnknownModel, "**** Quiet Install=%d model not in the model table\r\n"},
    {kExitBadPort, "**** Quiet Install=%d port does not exist\r\n"},
    {kExitSeveralPrinters, "**** Quiet Install=%d several supported printers connected\r\n"},
};

// Nobody is asked anything: the port was confirmed before the installation started.
class QuietObserver : public InstallObserver {
 public:
  int result = kInstallPending;
  void OnInstallResult(int r) override { result = r; }
  bool ChoosePort(char (&)[kInstallTextSize]) override { return false; }
};

// The model, its row and the printer to install, as the wizard would choose them, or
// the model asked for. Answers 0 or the exit code that refuses the run.
int ChooseModel(const SetupOptions& options, char (&model)[256], int& row, const DetectedPrinter*& printer) {
  char paths[kDevicePathListSize] = {};
  const int count = DetectUsbPrinters(paths);
  printer = nullptr;
  if (options.model.empty()) {
    if (count == 0) return kExitNoPrinter;
    if (count > 1) return kExitSeveralPrinters;
    printer = &DetectedPrinterList[0];
    fw::CopyText(model, sizeof(model), printer->szModelName);
    row = FindModelRow(model, false);
    return 0;
  }
  char asked[256];
  fw::WideToAnsiBuffer(asked, sizeof(asked), options.model.c_str());
  row = FindModelRow(asked, true);
  if (row < 0) return kExitUnknownModel;
  fw::CopyText(model, sizeof(model), ModelTable[row].ModelName);
  // A connected printer of the model is used as the wizard would use it.
  for (int i = 0; i < count && printer == nullptr; ++i)
    if (_stricmp(DetectedPrinterList[i].szModelName, model) == 0) printer = &DetectedPrinterList[i];
  return 0;
}

int InstallQuietly(const SetupOptions& options) {
  StartupState startup;
  PrepareStartup(startup, GetUserDefaultUILanguage());
  const HMODULE langDll = LoadModelTableAndLanguageModule();

  char model[256] = {};
  int row = -1;
  const DetectedPrinter* printer = nullptr;
  if (const int refused = ChooseModel(options, model, row, printer)) return refused;
  // Taken before the port search runs detection again and rebuilds the list.
  char devicePath[sizeof(DetectedPrinter::szDevicePath)] = {};
  if (printer != nullptr) {
    fw::CopyText(devicePath, sizeof(devicePath), printer->szDevicePath);
    if (row >= 0) ResolveUsbPort(ModelTable[row].VidPid, ModelTable[row].HardwareID);
  }

  if (!options.port.empty()) {
    char port[256];
    fw::WideToAnsiBuffer(port, sizeof(port), options.port.c_str());
    if (!PortExists(port)) return kExitBadPort;
    fw::CopyText(InstallerNames.PortName, sizeof(InstallerNames.PortName), port);
  } else if (devicePath[0] == '\0') {
    // Ahead of its printer, a model needs the port named.
    return kExitBadPort;
  }
  // Where the wizard would ask for a port, nobody can answer.
  if (!PortExists()) return kExitBadPort;

  char installDir[256];
  if (!MakeInstallDir(model, installDir)) return kExitInstallFailed;
  CreateDirectoryPath(installDir);

  InstallRequest request = MakeInstallRequest(model, row, devicePath, installDir,
                                              startup.nLanguageMode, langDll, startup.pPackage,
                                              startup.nPackageSize);
  QuietObserver observer;
  const int result = InstallPrinter(request, observer);
  CleanInstallDirectory(installDir);
  return result == kInstallSucceeded ? kExitInstalled : kExitInstallFailed;
}

}  // namespace

void LogQuietEnd(int exitCode) {
  for (const QuietEnd& end : kQuietEnds)
    if (end.code == exitCode) WriteInstallLog(end.format, exitCode);
}

int RunQuietInstallation(const SetupOptions& options) {
  const int code = InstallQuietly(options);
  LogQuietEnd(code);
  return code;
}

int ShowUsage(const SetupOptions& options) {
  const std::wstring caption = GetText(2, nullptr, TextKey::TextTitle);
  fw::ShowText(UsageMessage(options), caption.c_str(), options.ok ? MB_ICONINFORMATION : MB_ICONERROR,
               !options.quiet);
  const int code = UsageExitCode(options);
  if (options.quiet) LogQuietEnd(code);
  return code;
}
