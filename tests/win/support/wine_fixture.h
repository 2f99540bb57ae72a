// Helpers shared by the Windows-side tests.
#pragma once

#include <string>

// The path of a fresh, empty folder below the user's temporary folder, with a trailing backslash.
std::string MakeScratchDir(const char* name);
// Reads a whole file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);
bool FileExists(const std::string& path);
