// The installation without any window, for deployment tools and scripts.
#pragma once

#include "app/command_line.h"

// Start-up, detection, the model's installation and the clean-up, as the wizard would
// do them, with nothing shown. Answers the exit code and logs how the run ended.
int RunQuietInstallation(const SetupOptions& options);

// The one install-log line that says how a quiet run ended.
void LogQuietEnd(int exitCode);

// Shows the usage (and the error of a bad command line) where the program was started
// from, a message box only for a run that is not quiet; answers the exit code.
int ShowUsage(const SetupOptions& options);
