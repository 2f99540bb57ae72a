/*
 * Converts between the ANSI code page and UTF-16, and copies text into fixed buffers by cutting it
 * rather than overflowing them.
 */
#include "fw/fw.h"

#include <cstring>
#include <vector>

namespace fw {

std::wstring ToWide(const char* ansi) {
  if (ansi == nullptr || *ansi == '\0') return std::wstring();
  // With length -1 the count includes the terminator. The zero-filled buffer therefore ends in
  // zero, and the string is built up to it even if the second call fails.
  const int n = MultiByteToWideChar(CP_ACP, 0, ansi, -1, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::vector<wchar_t> buf(static_cast<size_t>(n));
  MultiByteToWideChar(CP_ACP, 0, ansi, -1, buf.data(), n);
  return std::wstring(buf.data());
}

std::string ToAnsi(const wchar_t* wide) {
  if (wide == nullptr || *wide == L'\0') return std::string();
  const int n = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::vector<char> buf(static_cast<size_t>(n));
  WideCharToMultiByte(CP_ACP, 0, wide, -1, buf.data(), n, nullptr, nullptr);
  return std::string(buf.data());
}

void CopyText(char* dest, size_t destSize, const char* src) {
  if (destSize == 0) return;
  size_t n = src ? std::strlen(src) : 0;
  // For example, a 10-character text in a 4-byte buffer keeps 3 characters and the terminator.
  if (n >= destSize) n = destSize - 1;
  if (n) std::memcpy(dest, src, n);
  dest[n] = '\0';
}

void WideToAnsiBuffer(char* dest, int destSize, const wchar_t* wide) {
  if (destSize <= 0) return;
  std::memset(dest, 0, static_cast<size_t>(destSize));
  // Leave room for the terminator: a text that does not fit is cut.
  const std::string ansi = ToAnsi(wide);
  CopyText(dest, static_cast<size_t>(destSize), ansi.c_str());
}

std::wstring LoadText(HMODULE module, UINT id) {
  wchar_t buf[255] = {};
  // n counts the copied characters without the terminator, at most 254 for this buffer.
  const int n = LoadStringW(module, id, buf, 255);
  return n > 0 ? std::wstring(buf, static_cast<size_t>(n)) : std::wstring();
}

}  // namespace fw
