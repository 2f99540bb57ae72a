#include "payload/safe_names.h"

#include <cstddef>

namespace {

template <class Char>
size_t Length(const Char* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

template <class Char>
Char UpperAscii(Char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<Char>(c - 'a' + 'A') : c;
}

template <class Char>
bool EqualsIgnoringAsciiCase(const Char* text, size_t length, const char* upperName) {
  size_t i = 0;
  for (; i < length && upperName[i] != '\0'; ++i) {
    if (UpperAscii(text[i]) != static_cast<Char>(static_cast<unsigned char>(upperName[i]))) return false;
  }
  return i == length && upperName[i] == '\0';
}

// Windows opens the device whatever extension follows the name, and drops blanks
// before the dot: "nul.txt" and "NUL .log" are both NUL.
template <class Char>
bool IsDeviceName(const Char* text) {
  size_t base = 0;
  while (text[base] != 0 && text[base] != '.') ++base;
  while (base > 0 && text[base - 1] == ' ') --base;
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* device : kDevices) {
    if (EqualsIgnoringAsciiCase(text, base, device)) return true;
  }
  if (base == 4 && text[3] >= '1' && text[3] <= '9') {
    return EqualsIgnoringAsciiCase(text, 3, "COM") || EqualsIgnoringAsciiCase(text, 3, "LPT");
  }
  return false;
}

// A character's code, whichever way the compiler signs char and wchar_t: the bytes of a
// multi-byte code page stay above 0x7F.
unsigned Code(char c) { return static_cast<unsigned char>(c); }
unsigned Code(wchar_t c) { return static_cast<unsigned>(c); }

bool IsForbidden(unsigned c) {
  for (const char* p = "\\/:<>\"|?*"; *p != '\0'; ++p)
    if (c == static_cast<unsigned char>(*p)) return true;
  return c < 0x20 || c == 0x7F;
}

template <class Char>
bool IsSafe(const Char* text) {
  if (text == nullptr || text[0] == 0) return false;
  for (const Char* p = text; *p != 0; ++p) {
    if (IsForbidden(Code(*p))) return false;
    if (*p == '.' && p[1] == '.') return false;
  }
  const Char last = text[Length(text) - 1];
  if (last == '.' || last == ' ') return false;
  return !IsDeviceName(text);
}

}  // namespace

bool IsSafePathComponent(const char* text) { return IsSafe(text); }
bool IsSafePathComponent(const wchar_t* text) { return IsSafe(text); }
