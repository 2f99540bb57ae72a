#include "app/app.h"

#include <commctrl.h>
#include <gdiplus.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/wizard_dlg.h"
#include "payload/installer_names.h"
#include "payload/model_table.h"
#include "payload/package.h"
#include "resource.h"

CBrevikPrinterSetupApp theApp;
ULONG_PTR GdiplusToken = 0;

int LanguageModeFor(LANGID uiLanguage) {
  switch (uiLanguage) {
    case 0x0804: return 0;
    case 0x0412: return 1;
    default: return 2;
  }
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

BOOL CBrevikPrinterSetupApp::InitInstance() {
  INITCOMMONCONTROLSEX icc{};
  icc.dwSize = sizeof(icc);
  icc.dwICC = ICC_WIN95_CLASSES;
  InitCommonControlsEx(&icc);

  // Without GDI+ the pages show images-free, text-free fills; the wizard still works.
  Gdiplus::GdiplusStartupInput gdiplusInput;
  Gdiplus::GdiplusStartup(&GdiplusToken, &gdiplusInput, nullptr);

  CBrevikPrinterSetupDlg dlg;
  PrepareRun(dlg, GetUserDefaultUILanguage());
  dlg.DoModal();
  return FALSE;
}

void PrepareRun(CBrevikPrinterSetupDlg& dlg, LANGID uiLanguage) {
  // The package copy stays for the whole run: the worker unpacks from it.
  LoadPackage(dlg.m_pPackage, dlg.m_nPackageSize);
  dlg.m_nLanguageMode = LanguageModeFor(uiLanguage);

  char tempDir[256];
  ReadTempDir(tempDir);
  char path[512];
  std::snprintf(path, sizeof(path), "%sLogo.bmp", tempDir);
  DeleteFileA(path);

  if (dlg.m_pPackage != nullptr) {
    LanguageFiles files;
    CollectLanguageFiles(dlg.m_nLanguageMode, dlg.m_pPackage, static_cast<size_t>(dlg.m_nPackageSize),
                         files);
    WriteLanguageFiles(files, tempDir);
    // Read from the bytes just inflated: anyone can replace the files in the user's
    // temporary folder, and this process runs elevated.
    const LanguageFile& config = files.File[kConfigFile];
    ReadInstallerNames(config.Bytes.data(), config.Bytes.size());
    const LanguageFile& table = files.File[kModelTableFile];
    LoadModelTable(table.Bytes.data(), table.Bytes.size());
  }

  std::snprintf(path, sizeof(path), "%sInstallConfig.txt", tempDir);
  DeleteFileA(path);
}

void WriteLanguageFiles(const LanguageFiles& files, const char* dir) {
  for (const LanguageFile& file : files.File) {
    if (!file.Present) continue;
    char path[512];
    std::snprintf(path, sizeof(path), "%s%s", dir, file.Target);
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr) continue;
    std::fwrite(file.Bytes.data(), 1, file.Bytes.size(), f);
    std::fclose(f);
  }
}
