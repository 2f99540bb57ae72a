/*
 * Gives the Windows-side tests fresh folders below the temporary path, whole-file reads and an
 * existence check, each a thin wrapper over Win32 or C stdio calls.
 */
#include "support/wine_fixture.h"

#include <windows.h>

#include <cstdio>

std::string MakeScratchDir(const char* name) {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  std::string dir = std::string(temp) + name;
  // Start empty: remove what an earlier run left.
  std::string pattern = dir + "\\*";
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(pattern.c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      // Only plain files are removed; subfolders and their contents from an earlier run stay in
      // place.
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((dir + "\\" + fd.cFileName).c_str());
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  // When the folder survives from an earlier run this call fails, and the failure is ignored.
  CreateDirectoryA(dir.c_str(), nullptr);
  return dir + "\\";
}

std::string ReadWholeFile(const std::string& path) {
  std::string data;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return data;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) data.append(buf, n);
  std::fclose(f);
  return data;
}

bool FileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
