// Placing an installation's files: the package into the installation directory,
// the driver files into the spooler's driver directory.
#pragma once

#include <windows.h>

#include "install/install_request.h"

// Unpacks every package entry below request.szInstallDir.
void ExtractAllFiles(const InstallRequest& request);

// Creates every missing level of an absolute drive path; true when it exists afterwards.
bool CreateDirectoryPath(const char* path);

// The spooler environments of the two installations. The driver directory is asked
// for by environment: a 32-bit process on 64-bit Windows would otherwise get the
// 32-bit directory for the 64-bit driver's files.
constexpr char kDriverEnvironmentX64[] = "Windows x64";
constexpr char kDriverEnvironmentX86[] = "Windows NT x86";

// What the staging hands to the registration.
struct StagedDriver {
  char szDriverDirectory[256];
  char szInfDirectory[256];
  char szUiFile[256];      // "<model>UI.dll"
  char szDriverFile[256];  // "<model>Drv.dll"
  char szDataFile[256];    // "<model>GPC.pcd"
};

// The staging half of each architecture's installation; false only when the
// driver directory cannot be obtained.
bool StageDriverFilesX64(const InstallRequest& request, StagedDriver& staged);
bool StageDriverFilesX86(const InstallRequest& request, StagedDriver& staged);

// The switch of file-system redirection, as kernel32 exports it on 64-bit Windows.
using Wow64DisableFsRedirectionFn = BOOL(WINAPI*)(PVOID*);
using Wow64RevertFsRedirectionFn = BOOL(WINAPI*)(PVOID);

// The 64-bit port-monitor modules from installDir into the system directory, named
// after monitorFilePrefix, with redirection switched off meanwhile and restored
// afterwards (no switch when either function is null or switching off fails).
void StageMonitorFilesX64(const char* installDir, const char* monitorFilePrefix,
                          Wow64DisableFsRedirectionFn disable, Wow64RevertFsRedirectionFn revert);
