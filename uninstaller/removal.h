// The removal of an installation: what the installer left says what to remove, and
// every step works on that plain record and on the places of this machine.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "install/install_request.h"

// What Uninstall.ini and the model's key HKLM\SOFTWARE\<model> (64-bit view) say.
// Every text here is untrusted: it is checked before it becomes part of a path.
struct UninstallRecord {
  wchar_t szModelName[kInstallTextSize];  // a safe name, or empty
  bool bIniFound;                         // Uninstall.ini beside the program names the model
  bool bKeyFound;                         // the model's key exists
  wchar_t szProgramDirectory[MAX_PATH];   // the key's values, empty when missing
  wchar_t szStartMenuDir[MAX_PATH];
  wchar_t szShortcut[MAX_PATH];
};

// Where this machine keeps what the installer made.
struct RemovalPlaces {
  std::wstring ownExe;                   // the running program, canonical
  std::wstring ownFolder;                // its folder, canonical
  std::wstring programFiles;             // canonical
  std::vector<std::wstring> startMenus;  // the user's and the common one, canonical
  HMODULE textModule;                    // holds the mode-1 Start-menu names (string ids of the catalogue)
};

// The places of the running program.
RemovalPlaces PlacesOfThisRun(HMODULE textModule);

// Reads Uninstall.ini in ownFolder and the model's key. The model comes from the file,
// or without it from the folder's name when the key of that name confirms it. False
// when neither names a model: nothing to remove.
bool ReadUninstallRecord(const RemovalPlaces& places, UninstallRecord& record);

// What the steps did; the counts decide the exit code and the log's last line.
struct RemovalResult {
  int removed = 0;
  int failed = 0;
  bool installationFolder = false;  // ownFolder is the model's installation folder and was emptied
};

// Each step logs what it removes and what fails, and carries on.
// Every queue whose driver is "<model> Driver" (letter case ignored).
void DeleteModelQueues(const wchar_t* model, RemovalResult& result);
// The driver "<model> Driver" in both environments, with the files it alone uses.
void DeleteModelDriver(const wchar_t* model, RemovalResult& result);
// The model-named files in each environment's driver directory; in its version-3
// folder only once the driver is gone there.
void DeleteModelFiles(const wchar_t* model, RemovalResult& result);
// HKLM\SOFTWARE\<model> and the installed-apps entry, 64-bit view.
void DeleteModelKeys(const wchar_t* model, RemovalResult& result);
// The uninstall shortcuts and, when then empty, the Start-menu folders of the model,
// in any language mode, where the installer would have made them.
void DeleteStartMenuEntries(const UninstallRecord& record, const RemovalPlaces& places, RemovalResult& result);

// True when ownFolder is where the installer puts the model: "<Program Files>\<folder>\<model>".
bool IsInstallationFolder(const wchar_t* model, const RemovalPlaces& places);
// True when folder lies directly in one of the Start menus and is named as the
// installer names the model's folder in one of the language modes.
bool IsStartMenuFolder(const std::wstring& folder, const wchar_t* model, const RemovalPlaces& places);
// True when shortcut lies in such a folder and is named as the installer names the
// uninstall shortcut in one of the language modes.
bool IsUninstallShortcut(const std::wstring& shortcut, const wchar_t* model, const RemovalPlaces& places);
// Everything in ownFolder except the running program itself, subfolders included.
void EmptyInstallationFolder(const RemovalPlaces& places, RemovalResult& result);

// All steps in order; the installation folder is emptied when it is one.
RemovalResult RemoveInstallation(const UninstallRecord& record, const RemovalPlaces& places);

// A path as one text to compare: full, long names, no trailing backslash; empty
// when the path is not an absolute drive path.
std::wstring CanonicalPath(const std::wstring& path);
bool SamePath(const std::wstring& a, const std::wstring& b);
// The folder part of a path (empty without a backslash), and its last part.
std::wstring ParentFolder(const std::wstring& path);
std::wstring LastComponent(const std::wstring& path);
