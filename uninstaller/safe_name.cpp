/*
 * Decides whether a byte string can stand as one file or folder name that Windows reads as nothing
 * else. IsSafeNameComponent checks the length, the forbidden bytes, ".." and the last character,
 * then passes the text to IsDeviceName for the reserved device names.
 */
#include "uninstaller/safe_name.h"

#include <cstring>
#include <string>

namespace {

constexpr size_t kMaxName = 255;

const char* const kDeviceNames[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
const char* const kNumberedDevices[] = {"COM", "LPT"};

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperAscii(const std::string& text) {
  std::string upper = text;
  for (char& c : upper) c = Upper(c);
  return upper;
}

// The name before its first dot: Windows treats "NUL.txt" as the device too, and
// trailing spaces before the dot are dropped.
bool IsDeviceName(const char* text) {
  // "nul .txt" gives the stem "nul ", which is trimmed to "nul" and uppercased to "NUL", a device.
  std::string stem(text, std::strcspn(text, "."));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  stem = UpperAscii(stem);
  for (const char* device : kDeviceNames)
    if (stem == device) return true;
  for (const char* device : kNumberedDevices)
    if (stem.size() == 4 && stem.compare(0, 3, device) == 0 && stem[3] >= '1' && stem[3] <= '9') return true;
  return false;
}

}  // namespace

bool IsSafeNameComponent(const char* text) {
  if (text == nullptr || text[0] == '\0') return false;
  // strnlen stops at 256, so an overly long text is not scanned to its end.
  const size_t length = strnlen(text, kMaxName + 1);
  if (length > kMaxName) return false;
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Bytes of 0x80 and above pass, so multibyte ANSI names are allowed.
    if (c < 0x20 || c == 0x7F || std::strchr("\\/:<>\"|?*", c) != nullptr) return false;
  }
  // ".." anywhere is refused, so "a..b" is refused as well.
  if (std::strstr(text, "..") != nullptr) return false;
  const char last = text[length - 1];
  if (last == '.' || last == ' ') return false;
  return !IsDeviceName(text);
}
