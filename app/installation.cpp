/*
 * Turns a chosen model into an installation request: finds its ModelTable row, builds its Program
 * Files directory and picks the chosen detected printer. Callers find the row and the directory
 * first, then pass both to MakeInstallRequest. Nothing here keeps state of its own.
 */
#include "app/installation.h"

#include <cstring>

#include "fw/fw.h"
#include "payload/installer_names.h"
#include "payload/model_table.h"

namespace {

const char kDefaultProgramFolder[] = "USB Printer";

// Appends text to a fixed path buffer; false when it would not fit.
bool AppendPath(char (&path)[256], const char* text) {
  const size_t used = std::strlen(path), add = std::strlen(text);
  // The terminator needs a byte too. With 250 bytes used, 5 more end at byte 255 and fit, while 6
  // are refused. A refused append leaves path unchanged.
  if (used + add >= sizeof(path)) return false;
  std::memcpy(path + used, text, add + 1);
  return true;
}

}  // namespace

int FindModelRow(const char* model, bool ignoreCase) {
  for (int row = 0; row < kModelTableSize; ++row) {
    const char* name = ModelTable[row].ModelName;
    if (name[0] == '\0') continue;
    if ((ignoreCase ? _stricmp(name, model) : std::strcmp(name, model)) == 0) return row;
  }
  return -1;
}

bool MakeInstallDir(const char* model, char (&path)[256]) {
  std::memset(path, 0, sizeof(path));
  // The count includes the terminator, so a value above the buffer size means the expansion was
  // cut; 0 means it failed.
  const DWORD expanded = ExpandEnvironmentStringsA("%ProgramFiles%\\", path, sizeof(path));
  const bool fits = expanded > 0 && expanded <= sizeof(path) &&
                    AppendPath(path, InstallerNames.ProgramFolder[0] ? InstallerNames.ProgramFolder
                                                                     : kDefaultProgramFolder) &&
                    AppendPath(path, "\\") && AppendPath(path, model);
  // An empty path stops any caller from using a half-built one.
  if (!fits) path[0] = '\0';
  return fits;
}

const DetectedPrinter& ChosenPrinter() {
  for (const DetectedPrinter& p : DetectedPrinterList) {
    // The list ends at the first empty name; selection flags after it are ignored.
    if (p.szModelName[0] == '\0') break;
    if (p.nSelected) return p;
  }
  return DetectedPrinterList[0];
}

InstallRequest MakeInstallRequest(const char* model, int row, const char* devicePath, const char* installDir,
                                  int languageMode, HMODULE langDll, const unsigned char* package,
                                  int packageSize) {
  InstallRequest request{};
  fw::CopyText(request.szModelName, sizeof(request.szModelName), model);
  // Element 0 stays empty: a stray index installs nothing of another model.
  request.Model = ModelTable[(row > 0 && row < kModelTableSize) ? row : 0];
  fw::CopyText(request.szDevicePath, sizeof(request.szDevicePath), devicePath);
  fw::CopyText(request.szInstallDir, sizeof(request.szInstallDir), installDir);
  request.nLanguageMode = languageMode;
  request.hLangDll = langDll;
  request.pPackage = package;
  // A null package or a size of zero or less becomes 0.
  request.nPackageSize = package != nullptr && packageSize > 0 ? static_cast<size_t>(packageSize) : 0;
  request.Names = InstallerNames;
  return request;
}
