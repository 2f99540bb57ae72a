// Checks for texts that become one part of a path.
#pragma once

// True when text can stand as one file or folder name and means nothing else to
// Windows: not empty; no "\", "/", ":", "..", control characters or any of <>"|?*;
// no trailing dot or space; not a device name (CON, PRN, AUX, NUL, COM1-COM9,
// LPT1-LPT9, CONIN$, CONOUT$), in any letter case, also with an extension.
bool IsSafePathComponent(const char* text);
// The same for a UTF-16 text.
bool IsSafePathComponent(const wchar_t* text);
