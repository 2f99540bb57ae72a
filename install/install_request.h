// What one installation needs, as a plain record, and what it reports back. The
// wizard and the quiet command line both fill a request and run the same core.
#pragma once

#include <windows.h>

#include <cstddef>

#include "payload/installer_names.h"
#include "payload/model_table.h"

// InstallResult
constexpr int kInstallPending = -1;
constexpr int kInstallFailed = 0;
constexpr int kInstallSucceeded = 1;

constexpr int kInstallTextSize = 256;

struct InstallRequest {
  char szModelName[kInstallTextSize];  // names the driver, queue, files and keys
  PrinterModel Model;                  // its row of the model table
  char szDevicePath[128];              // the connected printer's device path; empty when none
  char szInstallDir[kInstallTextSize];  // Program Files, the folder and the model, joined by backslashes
  int nLanguageMode;
  HMODULE hLangDll;                    // mode-1 texts
  const unsigned char* pPackage;       // the embedded package; null when there is none
  size_t nPackageSize;
  // The configuration names. PortName is the port to install on; the installation
  // sets DriverName and may change PortName when it has to ask for a port.
  InstallerNamesRecord Names;
};

class InstallObserver {
 public:
  virtual ~InstallObserver() = default;
  // Once per installation, kInstallFailed or kInstallSucceeded. It comes before the
  // default printer, the shortcut and the uninstall information are written.
  virtual void OnInstallResult(int result) = 0;
  // The port is not usable: answers true with the port to use instead.
  virtual bool ChoosePort(char (&portName)[kInstallTextSize]) = 0;
};
