#include "payload/installer_names.h"

#include <cstring>
#include <vector>

#include "payload/package.h"
#include "payload/safe_names.h"
#include "payload/text_lines.h"

InstallerNamesRecord InstallerNames;

namespace {

static_assert(kTextLineBufferSize <= kNameFieldSize, "every line must fit a field");
constexpr int kSectionsBeforeNames = 6;
const char kSeparatorRun[] = "====================";  // 20: a line holding this divides sections

bool IsSeparator(const char* line) { return std::strstr(line, kSeparatorRun) != nullptr; }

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

// These fields name files and folders that the elevated program writes, copies and
// deletes. Emptied only after the whole read, so that no later line moves into them.
void EmptyUnsafePathFields() {
  char* const pathFields[] = {InstallerNames.MonitorFilePrefix, InstallerNames.ProgramFolder,
                              InstallerNames.LanguageDll};
  for (char* field : pathFields) {
    if (!IsSafePathComponent(field)) std::memset(field, 0, kNameFieldSize);
  }
}

}  // namespace

void ReadInstallerNames(const unsigned char* data, size_t size) {
  TextLineReader text(data, size);
  char line[kTextLineBufferSize];
  // The page texts ahead of the names belong to another program; only the separators count.
  int separators = 0;
  while (separators < kSectionsBeforeNames && text.Next(line)) {
    if (IsSeparator(line)) ++separators;
  }

  while (text.Next(line)) {
    if (char* end = std::strstr(line, "\r\n")) *end = '\0';
    if (IsSeparator(line) || line[0] == '\0') continue;
    char* field = FirstEmptyField();
    if (field == nullptr) continue;
    std::memcpy(field, line, std::strlen(line) + 1);
  }

  EmptyUnsafePathFields();
}

bool ReadInstallerNames(const char* path) {
  std::vector<unsigned char> bytes;
  if (!ReadFileBytes(path, kMaxLanguageFileSize, bytes)) return false;
  ReadInstallerNames(bytes.data(), bytes.size());
  return true;
}
