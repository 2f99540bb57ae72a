#include "payload/installer_names.h"

#include <cstdio>
#include <cstring>

InstallerNamesRecord InstallerNames;

namespace {

constexpr int kLineBufferSize = 255;  // fgets keeps at most 254 characters
static_assert(kLineBufferSize <= kNameFieldSize, "every line must fit a field");
constexpr int kSectionsBeforeNames = 6;
const char kSeparatorRun[] = "====================";  // 20: a line holding this divides sections

bool IsSeparator(const char* line) { return std::strstr(line, kSeparatorRun) != nullptr; }

// Reads the next line (or the next piece of a long one) into a cleared buffer.
bool ReadLine(FILE* f, char (&line)[kLineBufferSize]) {
  std::memset(line, 0, sizeof(line));
  return std::fgets(line, kLineBufferSize, f) != nullptr;
}

char* FirstEmptyField() {
  char* const fields[] = {
      InstallerNames.SetupTitle,  InstallerNames.MonitorFilePrefix, InstallerNames.DriverName,
      InstallerNames.MonitorName, InstallerNames.PortName,          InstallerNames.ProgramFolder,
      InstallerNames.LanguageDll,
  };
  for (char* field : fields) {
    if (field[0] == '\0') return field;
  }
  return nullptr;
}

}  // namespace

bool ReadInstallerNames(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;

  char line[kLineBufferSize];
  // The page texts ahead of the names belong to another program; only the separators count.
  int separators = 0;
  while (separators < kSectionsBeforeNames && ReadLine(f, line)) {
    if (IsSeparator(line)) ++separators;
  }

  while (ReadLine(f, line)) {
    if (char* end = std::strstr(line, "\r\n")) *end = '\0';
    if (IsSeparator(line) || line[0] == '\0') continue;
    char* field = FirstEmptyField();
    if (field == nullptr) continue;
    std::memcpy(field, line, std::strlen(line) + 1);
  }

  std::fclose(f);
  return true;
}
