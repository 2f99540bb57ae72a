// Names that configure the installation, read once from the configuration text.
#pragma once

#include <cstddef>

constexpr int kNameFieldSize = 256;

struct InstallerNamesRecord {
  char SetupTitle[kNameFieldSize];
  char MonitorFilePrefix[kNameFieldSize];
  char DriverName[kNameFieldSize];
  char MonitorName[kNameFieldSize];
  char PortName[kNameFieldSize];
  char ProgramFolder[kNameFieldSize];
  char LanguageDll[kNameFieldSize];
};

extern InstallerNamesRecord InstallerNames;

// Fills the fields of InstallerNames that are still empty from the configuration text
// in data. Afterwards MonitorFilePrefix, ProgramFolder and LanguageDll, which become
// parts of paths, are emptied unless each is a safe path component.
void ReadInstallerNames(const unsigned char* data, size_t size);
// The same for the text in the file at path. Answers whether the file could be opened.
bool ReadInstallerNames(const char* path);
