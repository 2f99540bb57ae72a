// The installation package: a flat archive of zlib-compressed files.
//
//   u32 FileCount, then per entry: u32 NameLength, u32 CompressedSize,
//   Name (NameLength bytes, no terminator), Stream (CompressedSize bytes).
// All integers little-endian, no padding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

constexpr int kInflateChunk = 16384;
// InflateToFile inflates an undamaged stream through a window of this size.
constexpr size_t kFileInflateWindow = 4u << 20;
constexpr int kPackageNameSize = 256;

// InflateToFile and InflateToMemory results besides zlib's own set-up codes.
constexpr int kInflateOk = 0;
constexpr int kInflateFileError = -1;
constexpr int kInflateDataError = -3;  // also: no compressed bytes, preset dictionary
constexpr int kInflateMemError = -4;
constexpr int kInflateTooLarge = -7;   // InflateToMemory: the output would pass its limit

// Inflates one entry's zlib stream into outputPath (created or truncated).
int InflateToFile(const char* outputPath, const unsigned char* stream, int32_t compressedSize);
// A window kept for many entries: a fresh large block for each entry costs more than
// inflating a small one.
struct InflateWindow {
  std::unique_ptr<unsigned char[]> bytes;  // kFileInflateWindow bytes once made
};
// The same through a window the caller keeps for many entries.
int InflateToFile(const char* outputPath, const unsigned char* stream, int32_t compressedSize,
                  InflateWindow& window);

// Inflates one entry's zlib stream into out, which is replaced. On an error out keeps
// what was produced before it; with kInflateTooLarge that is the first maxSize bytes.
int InflateToMemory(const unsigned char* stream, int32_t compressedSize, size_t maxSize,
                    std::vector<unsigned char>& out);

struct PackageEntry {
  char szName[kPackageNameSize];  // terminated copy of the entry name
  const unsigned char* pStream;
  int32_t nCompressedSize;
};

// FileCount as stored (0 when the package is too short to hold it).
int32_t PackageFileCount(const unsigned char* package, size_t packageSize);

// Calls visit(const PackageEntry&) for each entry in package order. The walk
// stops at an entry whose header, name or stream would reach past packageSize,
// or whose NameLength is 0 or 256 or more: nothing is read past the package.
template <class Visit>
void WalkPackage(const unsigned char* package, size_t packageSize, Visit visit);

// The files start-up takes out of the package before the wizard is shown: the mode's
// configuration text, licence, logo and model table, and the wizard's language module.
enum LanguageFileId {
  kConfigFile,      // "InstallConfig.txt"
  kLicenceFile,     // "License.txt"
  kLogoFile,        // "Logo.bmp"
  kModelTableFile,  // "PrinterName.txt"
  kLanguageModule,  // "Language.dll"
  kLanguageFileCount
};

// No early file is inflated past this size.
constexpr size_t kMaxLanguageFileSize = 64u << 20;

struct LanguageFile {
  const char* Target;  // the file's name in the temporary folder
  bool Present;        // the package held a matching entry
  int Result;          // InflateToMemory's result for the last matching entry
  std::vector<unsigned char> Bytes;
};

struct LanguageFiles {
  LanguageFile File[kLanguageFileCount];
};

// Fills files from the package: per target, the last entry whose name (compared without
// ASCII letter case) is the languageMode's entry name for it, inflated into memory.
// Any mode other than 0 and 1 counts as 2.
void CollectLanguageFiles(int languageMode, const unsigned char* package, size_t packageSize,
                          LanguageFiles& files);

// ---- implementation of the walk ----
uint32_t ReadU32(const unsigned char* p);
bool NextPackageEntry(const unsigned char* package, size_t packageSize, size_t& position,
                      PackageEntry& entry);

template <class Visit>
void WalkPackage(const unsigned char* package, size_t packageSize, Visit visit) {
  const int32_t count = PackageFileCount(package, packageSize);
  size_t position = 4;
  for (int32_t i = 0; i < count; ++i) {
    PackageEntry entry;
    if (!NextPackageEntry(package, packageSize, position, entry)) return;
    visit(static_cast<const PackageEntry&>(entry));
  }
}
