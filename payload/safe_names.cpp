#include "payload/safe_names.h"

#include <cstddef>
#include <cstring>

namespace {

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsIgnoringAsciiCase(const char* text, size_t length, const char* upperName) {
  if (std::strlen(upperName) != length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (UpperAscii(text[i]) != upperName[i]) return false;
  }
  return true;
}

// Windows opens the device whatever extension follows the name, and drops blanks
// before the dot: "nul.txt" and "NUL .log" are both NUL.
bool IsDeviceName(const char* text) {
  size_t base = std::strcspn(text, ".");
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

}  // namespace

bool IsSafePathComponent(const char* text) {
  if (text == nullptr || text[0] == '\0') return false;
  for (const char* p = text; *p != '\0'; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F) return false;
    if (std::strchr("\\/:<>\"|?*", c) != nullptr) return false;
  }
  if (std::strstr(text, "..") != nullptr) return false;
  const char last = text[std::strlen(text) - 1];
  if (last == '.' || last == ' ') return false;
  return !IsDeviceName(text);
}
