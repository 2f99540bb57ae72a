// Package builder: packs every regular file of a folder into the installer's
// package format: FileCount, then per file NameLength, CompressedSize, Name and
// one zlib stream, in ascending order of the upper-cased names.
//
//   pkgbuild <folder> <output file>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each char is converted to unsigned char before std::toupper, because passing a negative char is
// undefined.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Writes v little-endian: 0x0102 becomes 02 01 00 00.
void PutU32(std::vector<unsigned char>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Fails only when the file cannot be opened or the read goes bad; an empty file gives empty data
// and succeeds.
bool ReadFile(const fs::path& p, std::vector<unsigned char>& data) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pkgbuild <folder> <output file>\n");
    return 2;
  }
  std::vector<std::string> names;
  std::error_code ec;
  // Not recursive, so only the folder's own regular files are packed; listing errors land in ec
  // instead of throwing.
  for (const auto& e : fs::directory_iterator(argv[1], ec)) {
    if (e.is_regular_file()) names.push_back(e.path().filename().string());
  }
  if (ec) {
    std::fprintf(stderr, "pkgbuild: cannot list %s: %s\n", argv[1], ec.message().c_str());
    return 1;
  }
  // Case-insensitive order with an exact-byte tie-break: "b", "A", "a" sort as "A", "a", "b".
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string ua = Upper(a), ub = Upper(b);
    return ua != ub ? ua < ub : a < b;
  });

  std::vector<unsigned char> out;
  PutU32(out, static_cast<uint32_t>(names.size()));
  for (const std::string& name : names) {
    // The length must be from 1 to 255 bytes; any other name stops the whole build with exit code
    // 1.
    if (name.empty() || name.size() > 255) {
      std::fprintf(stderr, "pkgbuild: name of %zu bytes cannot be stored: %s\n", name.size(), name.c_str());
      return 1;
    }
    std::vector<unsigned char> data;
    if (!ReadFile(fs::path(argv[1]) / name, data)) {
      std::fprintf(stderr, "pkgbuild: cannot read %s\n", name.c_str());
      return 1;
    }
    // compressBound gives the worst-case size; compress2 then shrinks packedSize to the real
    // stream length, which both the header and the copied bytes use.
    uLongf packedSize = compressBound(static_cast<uLong>(data.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, data.data(), static_cast<uLong>(data.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK) {
      std::fprintf(stderr, "pkgbuild: cannot compress %s\n", name.c_str());
      return 1;
    }
    PutU32(out, static_cast<uint32_t>(name.size()));
    PutU32(out, static_cast<uint32_t>(packedSize));
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), packed.begin(), packed.begin() + packedSize);
  }

  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  // A failed open leaves the stream failed, so this check also catches an output file that could
  // not be created.
  if (!file) {
    std::fprintf(stderr, "pkgbuild: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("pkgbuild: %zu entries, %zu bytes\n", names.size(), out.size());
  return 0;
}
