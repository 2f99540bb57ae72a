// The uninstaller's run around the removal: command line, question, finishing copy,
// messages, the install log's last line and the exit code.
#pragma once

#include <string>
#include <vector>

// Makes the process load DLLs from the system folder only, never from its own.
void LoadLibrariesFromSystemOnly();

// args are the arguments after the program name; answers the exit code.
int RunUninstaller(const std::vector<std::wstring>& args);
