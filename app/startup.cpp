#include "app/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fw/fw.h"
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

namespace {

// The early files as this run inflated them. The program reads these bytes and never
// the files: the user's temporary folder is anybody's of that user, and it runs elevated.
LanguageFiles g_files;

bool TempPath(char (&path)[512], const char* name) {
  char tempDir[256];
  ReadTempDir(tempDir);
  const int n = std::snprintf(path, sizeof(path), "%s%s", tempDir, name);
  return n > 0 && static_cast<size_t>(n) < sizeof(path);
}

}  // namespace

void PrepareStartup(StartupState& state, LANGID uiLanguage) {
  // The package copy stays for the whole run: the worker unpacks from it.
  LoadPackage(state.pPackage, state.nPackageSize);
  state.nLanguageMode = LanguageModeFor(uiLanguage);

  char path[512];
  if (TempPath(path, "Logo.bmp")) DeleteFileA(path);

  g_files = LanguageFiles{};
  if (state.pPackage == nullptr) return;
  CollectLanguageFiles(state.nLanguageMode, state.pPackage, static_cast<size_t>(state.nPackageSize), g_files);
  for (const LanguageFile& file : g_files.File) {
    // Each file made new by this run; one that cannot be is not written at all.
    if (file.Present && TempPath(path, file.Target)) fw::WriteFreshFile(path, file.Bytes.data(), file.Bytes.size());
  }

  const LanguageFile& config = g_files.File[kConfigFile];
  if (config.Present) {
    ReadInstallerNames(config.Bytes.data(), config.Bytes.size());
    if (TempPath(path, config.Target)) DeleteFileA(path);
  }
}

HMODULE LoadModelTableAndLanguageModule() {
  const LanguageFile& table = g_files.File[kModelTableFile];
  if (table.Present) LoadModelTable(table.Bytes.data(), table.Bytes.size());

  // Only the module this run wrote, unchanged, and held so that nobody can swap it
  // while it is mapped. It is loaded for its string table only: none of its code runs.
  const LanguageFile& module = g_files.File[kLanguageModule];
  char path[512];
  if (!module.Present || !TempPath(path, module.Target)) return nullptr;
  const fw::ScopedHandle held = fw::OpenFileHolding(path, module.Bytes.data(), module.Bytes.size());
  if (!held) return nullptr;
  return LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
}
