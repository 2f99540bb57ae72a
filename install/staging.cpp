#include "install/staging.h"

#include <windows.h>
#include <winspool.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "fw/fw.h"
#include "install/inf_rewrite.h"
#include "install/install_log.h"
#include "payload/package.h"

namespace {

constexpr size_t kPathSize = 256;
using PathBuffer = char[kPathSize];

struct LegacyName {
  const char* entry;
  const char* writtenAs;
};
const LegacyName kLegacyNames[] = {
    {"Vandor.dll", "Quillet.dll"},
    {"Vandor.dll.x64", "Quillet.dll.x64"},
    {"Mirabo.dll", "Tessin.dll"},
    {"Mirabo.dll.x64", "Tessin.dll.x64"},
};

// Driver modules: source in the installation directory -> model-specific name.
constexpr char kUiModuleSource[] = "plotui.dll";
constexpr char kDriverModuleSource[] = "plotter.dll";

// Language resources of the 32-bit driver, staged in this order.
const char* const kLanguageFilesX86[] = {"SMCHISMPL.DLL", "SMCHITRAD.DLL", "SMENGLISH.DLL", "Image.dll"};

struct MonitorFile {
  const char* source;  // 64-bit module in the installation directory
  const char* suffix;  // appended to MonitorFilePrefix
};
const MonitorFile kMonitorFiles[] = {
    {"BrevikPrinterMon.dll.x64", "Mon"},
    {"BrevikPrinterMonUI.dll.x64", "MonUI"},
};

constexpr char kInfFolder[] = "Inf";
constexpr char kInfTemplate[] = "Install.inf";
constexpr char kX64Suffix[] = ".x64";

// Formats into a path buffer; false when the result does not fit (it is then unusable).
bool FormatPath(PathBuffer& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(out, kPathSize, format, args);
  va_end(args);
  if (n < 0 || static_cast<size_t>(n) >= kPathSize) {
    out[0] = '\0';
    return false;
  }
  return true;
}

// dir followed by name, with one backslash between them.
bool JoinPath(PathBuffer& out, const char* dir, const char* name) {
  const size_t n = std::strlen(dir);
  const bool endsInSeparator = n > 0 && dir[n - 1] == '\\';
  return FormatPath(out, endsInSeparator ? "%s%s" : "%s\\%s", dir, name);
}

bool PathExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

bool DirectoryExists(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Copy results are not looked at: a missing file shows up later in the driver registration.
void CopyIfFormed(bool formed, const char* from, const char* to) {
  if (formed) CopyFileA(from, to, FALSE);
}

void DeleteFromDir(const char* dir, const char* name) {
  PathBuffer path;
  if (FormatPath(path, "%s\\%s", dir, name)) DeleteFileA(path);
}

bool GetDriverDirectory(PathBuffer& out, const char* environment) {
  std::memset(out, 0, kPathSize);
  DWORD needed = 0;
  return GetPrinterDriverDirectoryA(nullptr, const_cast<char*>(environment), 1, reinterpret_cast<BYTE*>(out),
                                    kPathSize, &needed) != FALSE;
}

void FormStagedNames(const InstallRequest& request, StagedDriver& staged) {
  JoinPath(staged.szInfDirectory, request.szInstallDir, kInfFolder);
  FormatPath(staged.szUiFile, "%sUI.dll", request.szModelName);
  FormatPath(staged.szDriverFile, "%sDrv.dll", request.szModelName);
  FormatPath(staged.szDataFile, "%sGPC.pcd", request.szModelName);
}

// A staged file into the version-3 folder of the driver directory.
bool VersionThreePath(PathBuffer& out, const StagedDriver& staged, const char* name) {
  return FormatPath(out, "%s\\3\\%s", staged.szDriverDirectory, name);
}

// Copies the UI and driver modules under their model names into the driver and Inf
// directories, then removes both twins of each source.
void StageDriverModules(const char* installDir, const StagedDriver& staged, bool x64Sources) {
  struct Module {
    const char* source;
    const char* target;
  } const modules[] = {
      {kUiModuleSource, staged.szUiFile},
      {kDriverModuleSource, staged.szDriverFile},
  };
  for (const Module& m : modules) {
    PathBuffer source, toDriverDir, toInfDir;
    const bool formed = x64Sources ? FormatPath(source, "%s\\%s%s", installDir, m.source, kX64Suffix)
                                   : FormatPath(source, "%s\\%s", installDir, m.source);
    CopyIfFormed(formed && FormatPath(toDriverDir, "%s\\%s", staged.szDriverDirectory, m.target), source,
                 toDriverDir);
    CopyIfFormed(formed && FormatPath(toInfDir, "%s\\%s", staged.szInfDirectory, m.target), source, toInfDir);

    PathBuffer twin;
    if (FormatPath(twin, "%s%s", m.source, kX64Suffix)) DeleteFromDir(installDir, twin);
    DeleteFromDir(installDir, m.source);
  }
}

// The model's INF in the Inf directory, from the installation directory's template.
void StageInf(const char* installDir, const char* modelName, const StagedDriver& staged) {
  PathBuffer source, target;
  if (!JoinPath(source, installDir, kInfTemplate)) return;
  if (!FormatPath(target, "%s\\%s.inf", staged.szInfDirectory, modelName)) return;
  RewriteInf(source, target, modelName);
}

// Switches file-system redirection off for this thread for its lifetime. When the
// functions are missing or the switch fails there is nothing to restore.
class FsRedirectionOff {
 public:
  FsRedirectionOff(Wow64DisableFsRedirectionFn disable, Wow64RevertFsRedirectionFn revert) : revert_(revert) {
    active_ = disable != nullptr && revert != nullptr && disable(&previous_) != FALSE;
  }
  ~FsRedirectionOff() {
    if (active_) revert_(previous_);
  }
  FsRedirectionOff(const FsRedirectionOff&) = delete;
  FsRedirectionOff& operator=(const FsRedirectionOff&) = delete;

 private:
  Wow64RevertFsRedirectionFn revert_;
  PVOID previous_ = nullptr;
  bool active_ = false;
};

template <class Fn>
Fn LookUp(HMODULE module, const char* name) {
  return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

}  // namespace

bool CreateDirectoryPath(const char* path) {
  if (path == nullptr || path[0] == '\0' || path[1] != ':') return false;
  const size_t length = std::strlen(path);
  if (length >= kPathSize) return false;

  const char root[] = {path[0], ':', '\\', '\0'};
  if (!DirectoryExists(root)) return false;

  // Every level below the drive's root, one backslash at a time.
  PathBuffer level;
  for (size_t i = 3; i < length; ++i) {
    if (path[i] != '\\') continue;
    std::memcpy(level, path, i);
    level[i] = '\0';
    if (!DirectoryExists(level) && !CreateDirectoryA(level, nullptr)) return false;
    if (i + 1 == length) return true;
  }
  if (DirectoryExists(path)) return true;
  return CreateDirectoryA(path, nullptr) != FALSE;
}

void ExtractAllFiles(const InstallRequest& request) {
  WriteInstallLog("**** FileCount=%d\r\n", PackageFileCount(request.pPackage, request.nPackageSize));

  InflateWindow window;
  // Every entry goes into the same folder: it is looked at once, not once per entry.
  PathBuffer present = {};
  WalkPackage(request.pPackage, request.nPackageSize, [&](const PackageEntry& entry) {
    PathBuffer target;
    // A cut path would land somewhere else: such an entry is passed over.
    if (!FormatPath(target, "%s\\%s", request.szInstallDir, entry.szName)) return;

    PathBuffer parent = {};
    if (const char* slash = std::strrchr(target, '\\')) {
      std::memcpy(parent, target, static_cast<size_t>(slash - target));
    }
    if (parent[0] != '\0' && std::strcmp(parent, present) != 0) {
      if (!PathExists(parent)) CreateDirectoryPath(parent);
      std::memcpy(present, parent, sizeof(present));
    }

    for (const LegacyName& legacy : kLegacyNames) {
      if (_stricmp(entry.szName, legacy.entry) == 0) {
        FormatPath(target, "%s\\%s", request.szInstallDir, legacy.writtenAs);
        break;
      }
    }
    if (target[0] != '\0') InflateToFile(target, entry.pStream, entry.nCompressedSize, window);
  });

  WriteInstallLog("**** Retrace Finish\r\n");
}

void StageMonitorFilesX64(const char* installDir, const char* monitorFilePrefix,
                          Wow64DisableFsRedirectionFn disable, Wow64RevertFsRedirectionFn revert) {
  FsRedirectionOff redirectionOff(disable, revert);
  PathBuffer systemDir = {};
  const UINT n = GetSystemDirectoryA(systemDir, kPathSize);
  const bool haveSystemDir = n > 0 && n < kPathSize;
  for (const MonitorFile& m : kMonitorFiles) {
    PathBuffer source, name, target;
    const bool formed = haveSystemDir && FormatPath(source, "%s\\%s", installDir, m.source) &&
                        FormatPath(name, "%s%s.dll", monitorFilePrefix, m.suffix) &&
                        FormatPath(target, "%s\\%s", systemDir, name);
    CopyIfFormed(formed, source, target);
    DeleteFromDir(installDir, m.source);
  }
}

bool StageDriverFilesX64(const InstallRequest& request, StagedDriver& staged) {
  std::memset(&staged, 0, sizeof(staged));
  fw::ScopedModule kernel(LoadLibraryA("Kernel32.dll"));
  const auto disable = LookUp<Wow64DisableFsRedirectionFn>(kernel.get(), "Wow64DisableWow64FsRedirection");
  const auto revert = LookUp<Wow64RevertFsRedirectionFn>(kernel.get(), "Wow64RevertWow64FsRedirection");

  if (!GetDriverDirectory(staged.szDriverDirectory, kDriverEnvironmentX64)) {
    WriteInstallLog("GetPrinterDriverDirectory = %d\r\n", static_cast<int>(GetLastError()));
    return false;
  }
  FormStagedNames(request, staged);
  const char* installDir = request.szInstallDir;
  const char* languageDll = request.Names.LanguageDll;

  // The one language resource, from its 64-bit twin.
  PathBuffer source, target;
  CopyIfFormed(FormatPath(source, "%s\\%s%s", installDir, languageDll, kX64Suffix) &&
                   VersionThreePath(target, staged, languageDll),
               source, target);

  StageDriverModules(installDir, staged, true);
  StageInf(installDir, request.szModelName, staged);
  StageMonitorFilesX64(installDir, request.Names.MonitorFilePrefix, disable, revert);
  return true;
}

bool StageDriverFilesX86(const InstallRequest& request, StagedDriver& staged) {
  std::memset(&staged, 0, sizeof(staged));
  if (!GetDriverDirectory(staged.szDriverDirectory, kDriverEnvironmentX86)) return false;
  FormStagedNames(request, staged);
  const char* installDir = request.szInstallDir;

  for (const char* name : kLanguageFilesX86) {
    PathBuffer source, target;
    if (!FormatPath(source, "%s\\%s", installDir, name)) continue;
    CopyIfFormed(VersionThreePath(target, staged, name), source, target);
    CopyIfFormed(FormatPath(target, "%s\\%s", staged.szInfDirectory, name), source, target);
  }

  StageDriverModules(installDir, staged, false);
  StageInf(installDir, request.szModelName, staged);
  // The 32-bit monitor modules are not placed here; they stay in the installation directory.
  return true;
}
