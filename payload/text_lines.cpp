/*
 * TextLineReader cuts bytes held in memory into fgets-sized pieces, keeping its place across
 * calls; ReadFileBytes loads at most a given number of a file's leading bytes.
 */
#include "payload/text_lines.h"

#include <cstdio>
#include <cstring>

#include "payload/scoped_file.h"

bool TextLineReader::Next(char (&line)[kTextLineBufferSize]) {
  // Clearing all of line leaves every piece terminated, since at most 254 bytes are copied.
  std::memset(line, 0, sizeof(line));
  if (position_ >= size_) return false;
  size_t length = 0;
  while (length < kTextLineBufferSize - 1 && position_ < size_) {
    const unsigned char c = data_[position_++];
    line[length++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  return true;
}

bool ReadFileBytes(const char* path, size_t maxSize, std::vector<unsigned char>& out) {
  out.clear();
  ScopedFile file(std::fopen(path, "rb"));
  if (file.f == nullptr) return false;
  unsigned char block[16384];
  while (out.size() < maxSize) {
    // Each read asks for one block or what is left of maxSize, so out never grows past it: with
    // maxSize 20000, 16384 bytes, then 3616.
    const size_t wanted = maxSize - out.size() < sizeof(block) ? maxSize - out.size() : sizeof(block);
    const size_t got = std::fread(block, 1, wanted, file.f);
    out.insert(out.end(), block, block + got);
    if (got < wanted) break;  // end of file, or a read error: what was read counts
  }
  return true;
}
