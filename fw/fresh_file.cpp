#include "fw/fw.h"

#include <cstring>
#include <vector>

namespace fw {

namespace {

bool Exists(DWORD attributes) { return attributes != INVALID_FILE_ATTRIBUTES; }

// Removes what stands under path: a file, a link or a junction (the link itself, never
// what it points at), or an empty folder.
bool RemoveWhateverIsThere(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (!Exists(attributes)) return true;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    if (RemoveDirectoryA(path)) return true;
  } else if (attributes & FILE_ATTRIBUTE_READONLY) {
    SetFileAttributesA(path, attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  // A link to a folder can also go as a file.
  return DeleteFileA(path) || !Exists(GetFileAttributesA(path));
}

bool IsPlainFile(HANDLE file, BY_HANDLE_FILE_INFORMATION& info) {
  return GetFileInformationByHandle(file, &info) &&
         (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

}  // namespace

bool WriteFreshFile(const char* path, const void* data, size_t size) {
  if (!RemoveWhateverIsThere(path)) return false;
  // CREATE_NEW: should anything appear under the name meanwhile, nothing is written.
  ScopedHandle file(CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    file.release();
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info;
  bool written = IsPlainFile(file.get(), info);
  const auto* bytes = static_cast<const BYTE*>(data);
  for (size_t done = 0; written && done < size;) {
    const DWORD chunk = size - done > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size - done);
    DWORD n = 0;
    written = WriteFile(file.get(), bytes + done, chunk, &n, nullptr) && n == chunk;
    done += n;
  }
  file.reset();
  if (!written) DeleteFileA(path);
  return written;
}

ScopedHandle OpenFileHolding(const char* path, const void* data, size_t size) {
  // Shared for reading only: while the handle is open nobody can change or replace it.
  ScopedHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    file.release();
    return ScopedHandle();
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!IsPlainFile(file.get(), info) || info.nFileSizeHigh != 0 || info.nFileSizeLow != size) return ScopedHandle();
  std::vector<BYTE> held(size);
  DWORD n = 0;
  if (size != 0 && (!ReadFile(file.get(), held.data(), static_cast<DWORD>(size), &n, nullptr) || n != size))
    return ScopedHandle();
  if (size != 0 && std::memcmp(held.data(), data, size) != 0) return ScopedHandle();
  return file;
}

}  // namespace fw
