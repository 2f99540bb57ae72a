// The check for a text that becomes one part of a path or a spooler name.
#pragma once

// True when text can stand as one file or folder name and means nothing else to
// Windows: not empty, shorter than 256 bytes; no "\", "/", ":", "..", control
// characters or any of <>"|?*; no trailing dot or space; not a device name (CON,
// PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, CONIN$, CONOUT$) in any letter case, also
// with an extension.
bool IsSafeNameComponent(const char* text);
