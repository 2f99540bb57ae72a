#include "app/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "payload/installer_names.h"
#include "payload/model_table.h"
#include "payload/package.h"
#include "resource.h"
#include "ui/catalogue.h"

void ReadTempDir(char (&tempDir)[256]) {
  std::memset(tempDir, 0, sizeof(tempDir));
  GetTempPathA(sizeof(tempDir), tempDir);
}

void LoadPackage(unsigned char*& package, int& packageSize) {
  package = nullptr;
  packageSize = 0;
  HMODULE self = GetModuleHandleW(nullptr);
  HRSRC info = FindResourceW(self, MAKEINTRESOURCEW(IDR_INSTALL_PACKAGE), L"INSTALL");
  if (info == nullptr) return;
  HGLOBAL loaded = LoadResource(self, info);
  if (loaded == nullptr) return;
  const void* bytes = LockResource(loaded);
  const DWORD size = SizeofResource(self, info);
  if (bytes == nullptr || size == 0) return;
  auto* copy = static_cast<unsigned char*>(std::malloc(size));
  if (copy == nullptr) return;
  std::memcpy(copy, bytes, size);
  package = copy;
  packageSize = static_cast<int>(size);
}

void PrepareStartup(StartupState& state, LANGID uiLanguage) {
  // The package copy stays for the whole run: the worker unpacks from it.
  LoadPackage(state.pPackage, state.nPackageSize);
  state.nLanguageMode = LanguageModeFor(uiLanguage);

  char tempDir[256];
  ReadTempDir(tempDir);
  char path[512];
  std::snprintf(path, sizeof(path), "%sLogo.bmp", tempDir);
  DeleteFileA(path);

  if (state.pPackage != nullptr) {
    ExtractLanguageFiles(state.nLanguageMode, state.pPackage, static_cast<size_t>(state.nPackageSize), tempDir);
  }

  std::snprintf(path, sizeof(path), "%sInstallConfig.txt", tempDir);
  if (ReadInstallerNames(path)) DeleteFileA(path);
}

HMODULE LoadModelTableAndLanguageModule() {
  char tempDir[256];
  ReadTempDir(tempDir);
  char path[512];
  std::snprintf(path, sizeof(path), "%sPrinterName.txt", tempDir);
  LoadModelTable(path);

  // The module sits in the user's temporary folder and this process runs elevated:
  // load it for its string table only, so that none of its code ever runs.
  std::snprintf(path, sizeof(path), "%sLanguage.dll", tempDir);
  return LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
}
