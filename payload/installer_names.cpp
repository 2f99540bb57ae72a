#include "payload/installer_names.h"

#include <cstdio>

InstallerNamesRecord InstallerNames;

bool ReadInstallerNames(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}
