#include "payload/package.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <strings.h>

uint32_t ReadU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

int32_t PackageFileCount(const unsigned char* package, size_t packageSize) {
  if (package == nullptr || packageSize < 4) return 0;
  return static_cast<int32_t>(ReadU32(package));
}

bool NextPackageEntry(const unsigned char* package, size_t packageSize, size_t& position,
                      PackageEntry& entry) {
  if (position > packageSize || packageSize - position < 8) return false;
  const uint32_t nameLength = ReadU32(package + position);
  const uint32_t compressedSize = ReadU32(package + position + 4);
  if (nameLength == 0 || nameLength >= kPackageNameSize) return false;
  const uint64_t end = static_cast<uint64_t>(position) + 8 + nameLength + compressedSize;
  if (end > packageSize) return false;

  std::memset(entry.szName, 0, sizeof(entry.szName));
  std::memcpy(entry.szName, package + position + 8, nameLength);
  entry.pStream = package + position + 8 + nameLength;
  entry.nCompressedSize = static_cast<int32_t>(compressedSize);
  position = static_cast<size_t>(end);
  return true;
}

namespace {

// Owns the inflater and the output file for one InflateToFile call.
struct Inflation {
  z_stream zs{};
  bool initialised = false;
  FILE* file = nullptr;
  ~Inflation() {
    if (file) std::fclose(file);
    if (initialised) inflateEnd(&zs);
  }
};

}  // namespace

int InflateToFile(const char* outputPath, const unsigned char* stream, int32_t compressedSize) {
  Inflation job;
  job.zs.zalloc = Z_NULL;
  job.zs.zfree = Z_NULL;
  job.zs.opaque = Z_NULL;
  job.zs.next_in = Z_NULL;
  job.zs.avail_in = 0;
  const int init = inflateInit(&job.zs);
  if (init != Z_OK) return init;
  job.initialised = true;

  job.file = std::fopen(outputPath, "wb");
  if (job.file == nullptr) return kInflateFileError;

  static_assert(kInflateChunk == 16384, "the package reader works in 16 KiB windows");
  unsigned char input[kInflateChunk];
  unsigned char output[kInflateChunk];
  int32_t remaining = compressedSize;
  size_t offset = 0;
  bool first = true;
  for (;;) {
    const int32_t chunk = remaining <= kInflateChunk ? remaining : kInflateChunk;
    if (chunk <= 0) {
      // Nothing (more) to read: an entry without any compressed bytes is damaged.
      if (first) return kInflateDataError;
      return kInflateOk;
    }
    first = false;
    std::memcpy(input, stream + offset, static_cast<size_t>(chunk));
    offset += static_cast<size_t>(chunk);
    job.zs.next_in = input;
    job.zs.avail_in = static_cast<uInt>(chunk);

    int ret;
    do {
      job.zs.next_out = output;
      job.zs.avail_out = kInflateChunk;
      ret = inflate(&job.zs, Z_NO_FLUSH);
      if (ret == Z_NEED_DICT) return kInflateDataError;
      if (ret == Z_DATA_ERROR || ret == Z_MEM_ERROR) return ret;
      const size_t produced = kInflateChunk - job.zs.avail_out;
      if (std::fwrite(output, 1, produced, job.file) != produced || std::ferror(job.file)) {
        return kInflateFileError;
      }
    } while (job.zs.avail_out == 0);

    remaining -= chunk;
    if (remaining <= 0 || ret == Z_STREAM_END) return kInflateOk;
  }
}

namespace {

struct NameSetRow {
  const char* entries[3];  // mode 0, 1, 2
  const char* target;
};

const NameSetRow kLanguageFiles[] = {
    {{"InstallConfig_cn.txt", "InstallConfig_tn.txt", "InstallConfig_en.txt"}, "InstallConfig.txt"},
    {{"License_cn.txt", "License_en.txt", "License_en.txt"}, "License.txt"},
    {{"Logo.bmp", "Logo.bmp", "Logo.bmp"}, "Logo.bmp"},
    {{"PrinterName.txt", "PrinterName.txt", "PrinterName.txt"}, "PrinterName.txt"},
};

const char kWizardLanguageEntry[] = "CHITRAD.DLL";
const char kWizardLanguageFile[] = "Language.dll";

void InflateInto(const char* dir, const char* name, const PackageEntry& entry) {
  char path[512];
  std::snprintf(path, sizeof(path), "%s%s", dir, name);
  InflateToFile(path, entry.pStream, entry.nCompressedSize);
}

}  // namespace

void ExtractLanguageFiles(int languageMode, const unsigned char* package, size_t packageSize,
                          const char* tempDir) {
  const int column = (languageMode == 0 || languageMode == 1) ? languageMode : 2;
  WalkPackage(package, packageSize, [&](const PackageEntry& entry) {
    if (strcasecmp(entry.szName, kWizardLanguageEntry) == 0) {
      InflateInto(tempDir, kWizardLanguageFile, entry);
      return;
    }
    for (const NameSetRow& row : kLanguageFiles) {
      if (strcasecmp(entry.szName, row.entries[column]) == 0) {
        InflateInto(tempDir, row.target, entry);
        return;
      }
    }
  });
}
