// The installation package: a flat archive of zlib-compressed files.
//
//   u32 FileCount, then per entry: u32 NameLength, u32 CompressedSize,
//   Name (NameLength bytes, no terminator), Stream (CompressedSize bytes).
// All integers little-endian, no padding.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kInflateChunk = 16384;
constexpr int kPackageNameSize = 256;

// InflateToFile results besides zlib's own set-up codes.
constexpr int kInflateOk = 0;
constexpr int kInflateFileError = -1;
constexpr int kInflateDataError = -3;  // also: no compressed bytes, preset dictionary
constexpr int kInflateMemError = -4;

// Inflates one entry's zlib stream into outputPath (created or truncated).
int InflateToFile(const char* outputPath, const unsigned char* stream, int32_t compressedSize);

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

// Early extraction into tempDir (ends in a backslash or slash): the mode's
// configuration text, licence, logo and model table, and the wizard's language
// module "Language.dll".
void ExtractLanguageFiles(int languageMode, const unsigned char* package, size_t packageSize,
                          const char* tempDir);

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
