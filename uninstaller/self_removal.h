// The running program's own file. A program cannot delete its own file while it runs:
// a copy of it, started from a fresh folder that only administrators can write to,
// waits for this process to end, then deletes the file and the emptied folder.
#pragma once

#include <windows.h>

#include <string>

#include "uninstaller/removal.h"

// Starts the finishing copy for places.ownExe and places.ownFolder. False when it
// could not start; the program's file and folder are then scheduled for removal at
// the next start of Windows.
bool StartFinishingCopy(const RemovalPlaces& places);

// The finishing copy's run: it must run from a folder directly in the Windows folder's
// Temp. Waits for the original process to end, deletes the original's file (named as
// this one) in folder, removes folder when it is then empty, and schedules its own
// file and folder for removal at the next start. Answers the exit code.
int FinishRemoval(HANDLE original, const std::wstring& folder);

// The Windows folder's Temp, canonical; ordinary users cannot change what is in it.
std::wstring SystemTempFolder();
