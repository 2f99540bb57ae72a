// Writes the model's INF from the template: every "PrinterName" becomes the model name.
#pragma once

// Answers false when the source cannot be opened or the target cannot be created.
bool RewriteInf(const char* sourcePath, const char* targetPath, const char* modelName);
