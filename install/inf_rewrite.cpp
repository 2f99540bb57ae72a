#include "install/inf_rewrite.h"

#include <cstdio>
#include <cstring>

#include "payload/scoped_file.h"

namespace {

constexpr char kPlaceholder[] = "PrinterName";
constexpr size_t kPlaceholderLength = sizeof(kPlaceholder) - 1;
constexpr int kLineBufferSize = 1024;

// Bytes fgets just read. The stream is binary, so the position difference is exact
// and a zero byte inside the line does not cut it short.
size_t PieceLength(const char* piece, long before, long after) {
  if (before >= 0 && after >= before && after - before < kLineBufferSize) {
    return static_cast<size_t>(after - before);
  }
  return std::strlen(piece);
}

}  // namespace

bool RewriteInf(const char* sourcePath, const char* targetPath, const char* modelName) {
  ScopedFile source(std::fopen(sourcePath, "rb"));
  if (!source.f) return false;
  ScopedFile target(std::fopen(targetPath, "wb"));
  if (!target.f) return false;

  const size_t modelLength = std::strlen(modelName);
  char piece[kLineBufferSize];
  // A line longer than the read buffer arrives in pieces; the few bytes at the end of a
  // piece that could start a placeholder are held back and scanned with the next piece.
  char work[kPlaceholderLength - 1 + kLineBufferSize];
  size_t held = 0;

  long before = std::ftell(source.f);
  while (std::fgets(piece, sizeof(piece), source.f) != nullptr) {
    const long after = std::ftell(source.f);
    const size_t length = PieceLength(piece, before, after);
    before = after;

    std::memcpy(work + held, piece, length);
    const size_t total = held + length;
    const bool lineGoesOn = length == sizeof(piece) - 1 && piece[length - 1] != '\n';

    size_t copyFrom = 0;
    size_t i = 0;
    while (i < total) {
      const size_t left = total - i;
      if (left < kPlaceholderLength && lineGoesOn) break;
      if (left >= kPlaceholderLength && std::memcmp(work + i, kPlaceholder, kPlaceholderLength) == 0) {
        std::fwrite(work + copyFrom, 1, i - copyFrom, target.f);
        std::fwrite(modelName, 1, modelLength, target.f);
        i += kPlaceholderLength;
        copyFrom = i;
      } else {
        ++i;
      }
    }
    std::fwrite(work + copyFrom, 1, i - copyFrom, target.f);
    held = total - i;
    std::memmove(work, work + i, held);
  }
  std::fwrite(work, 1, held, target.f);
  return true;
}
