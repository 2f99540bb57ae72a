// The install log: a short trace of the installation steps.
#pragma once

// Appends one formatted message to the install log; dropped when the file cannot be opened.
void WriteInstallLog(const char* format, ...);

// Where the log goes; tests point it elsewhere (null or empty: back to the default).
const char* InstallLogPath();
void SetInstallLogPath(const char* path);
