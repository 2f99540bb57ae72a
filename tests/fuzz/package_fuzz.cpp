// The package walk and both inflaters on arbitrary package bytes. Per entry, the file
// and the memory inflater must agree, and a lower limit must keep a prefix of the same
// output; the early collection must stay within its limit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "payload/package.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void CheckEntry(const PackageEntry& entry, const std::string& scratchFile) {
  FUZZ_CHECK(std::strlen(entry.szName) < sizeof(entry.szName));

  std::vector<unsigned char> whole;
  const int wholeResult = InflateToMemory(entry.pStream, entry.nCompressedSize, kMaxLanguageFileSize, whole);
  FUZZ_CHECK(whole.size() <= kMaxLanguageFileSize);

  const int fileResult = InflateToFile(scratchFile.c_str(), entry.pStream, entry.nCompressedSize);
  if (wholeResult != kInflateTooLarge) {
    FUZZ_CHECK(fileResult == wholeResult);
    const std::string written = fuzz::ReadAll(scratchFile);
    FUZZ_CHECK(written == std::string(whole.begin(), whole.end()));
  }
  // Removed rather than truncated next time: ext4 flushes a file rewritten after truncation.
  std::remove(scratchFile.c_str());

  // Half the output as the limit: the first half, flagged as too large.
  const size_t limit = whole.size() / 2;
  std::vector<unsigned char> part;
  const int partResult = InflateToMemory(entry.pStream, entry.nCompressedSize, limit, part);
  if (whole.size() > limit) {
    FUZZ_CHECK(partResult == kInflateTooLarge);
    FUZZ_CHECK(part.size() == limit);
    FUZZ_CHECK(std::equal(part.begin(), part.end(), whole.begin()));
  } else {
    FUZZ_CHECK(partResult == wholeResult);
    FUZZ_CHECK(part == whole);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string scratchFile = fuzz::ScratchDir() + "/entry.bin";
  WalkPackage(data, size, [&](const PackageEntry& entry) { CheckEntry(entry, scratchFile); });

  for (int mode = 0; mode <= 2; ++mode) {
    LanguageFiles files;
    CollectLanguageFiles(mode, data, size, files);
    for (const LanguageFile& file : files.File) {
      FUZZ_CHECK(file.Target != nullptr);
      FUZZ_CHECK(file.Bytes.size() <= kMaxLanguageFileSize);
      if (!file.Present) FUZZ_CHECK(file.Bytes.empty() && file.Result == kInflateOk);
    }
  }
  return 0;
}
