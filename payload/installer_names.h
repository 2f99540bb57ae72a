// Names that configure the installation, read once from the configuration text.
#pragma once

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

// Fills the fields of InstallerNames that are still empty from the file at path.
// Answers whether the file could be opened (the caller deletes it then).
bool ReadInstallerNames(const char* path);
