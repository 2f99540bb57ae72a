// The configuration text reader on arbitrary bytes. The line reader must cut the bytes
// exactly as fgets cuts a file; every field stays terminated, and each path field is
// empty or a safe path component.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "payload/installer_names.h"
#include "payload/safe_names.h"
#include "payload/text_lines.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void CompareWithFgets(const uint8_t* data, size_t size) {
  if (size == 0) return;  // fmemopen takes no empty buffer
  FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  FUZZ_CHECK(f != nullptr);
  TextLineReader reader(data, size);
  for (;;) {
    char piece[kTextLineBufferSize];
    char expected[kTextLineBufferSize];
    std::memset(expected, 0, sizeof(expected));
    const bool got = reader.Next(piece);
    const bool fgot = std::fgets(expected, sizeof(expected), f) != nullptr;
    FUZZ_CHECK(got == fgot);
    if (!got) break;
    FUZZ_CHECK(std::memcmp(piece, expected, sizeof(piece)) == 0);
  }
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CompareWithFgets(data, size);

  InstallerNames = InstallerNamesRecord{};
  ReadInstallerNames(data, size);
  const char* const fields[] = {InstallerNames.SetupTitle,  InstallerNames.MonitorFilePrefix,
                                InstallerNames.DriverName,  InstallerNames.MonitorName,
                                InstallerNames.PortName,    InstallerNames.ProgramFolder,
                                InstallerNames.LanguageDll};
  for (const char* field : fields) FUZZ_CHECK(std::memchr(field, '\0', kNameFieldSize) != nullptr);
  for (const char* field : {InstallerNames.MonitorFilePrefix, InstallerNames.ProgramFolder,
                            InstallerNames.LanguageDll}) {
    FUZZ_CHECK(field[0] == '\0' || IsSafePathComponent(field));
  }
  return 0;
}
