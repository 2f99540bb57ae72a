// Owns one stdio stream: closed on every path out of its scope.
#pragma once

#include <cstdio>

struct ScopedFile {
  FILE* f;
  explicit ScopedFile(FILE* file) : f(file) {}
  ~ScopedFile() {
    if (f) std::fclose(f);
  }
  ScopedFile(const ScopedFile&) = delete;
  ScopedFile& operator=(const ScopedFile&) = delete;
};
