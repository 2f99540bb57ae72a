// Text read line by line from memory, in the pieces fgets would give for a file.
#pragma once

#include <cstddef>
#include <vector>

constexpr int kTextLineBufferSize = 255;  // a piece holds at most 254 bytes and a zero

class TextLineReader {
 public:
  TextLineReader(const unsigned char* data, size_t size) : data_(data), size_(size) {}
  // Clears line and copies the next piece into it: the bytes up to and including the
  // next '\n', at most kTextLineBufferSize - 1 of them, taken as they are (a zero byte
  // ends the text as strlen sees it). False when the data is used up.
  bool Next(char (&line)[kTextLineBufferSize]);

 private:
  const unsigned char* data_;
  size_t size_;
  size_t position_ = 0;
};

// Reads at most maxSize bytes from the start of the file at path into out, as
// fgets would until the end of the file or a read error. False when it cannot be opened.
bool ReadFileBytes(const char* path, size_t maxSize, std::vector<unsigned char>& out);
