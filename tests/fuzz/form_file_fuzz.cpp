// The form file writer fed arbitrary model rows. Input: PageWidth and PageHeight as
// little-endian 32-bit values, one byte that picks the model name, then a candidate name
// that is used only when it passes the path check (as the model table would) and
// otherwise replaced by a fixed one. The file must be the fixed layout with the sizes
// times 100, wrapped to 32 bits.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "install/form_file.h"
#include "payload/safe_names.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr size_t kFormSizeOffset = 292;  // Size cx, then Size cy, in the form record

int32_t I32At(const std::string& b, size_t offset) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[offset + i]);
  return static_cast<int32_t>(v);
}

uint32_t U32From(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  static const std::string driverDir = fuzz::ScratchDir() + "/drivers";
  PrinterModel model{};
  model.PageWidth = static_cast<int32_t>(U32From(data));
  model.PageHeight = static_cast<int32_t>(U32From(data + 4));
  const bool takeName = data[8] & 1;
  const size_t nameLength = size - 9 < sizeof(model.ModelName) - 1 ? size - 9 : sizeof(model.ModelName) - 1;
  std::memcpy(model.ModelName, data + 9, nameLength);
  if (!takeName || !IsSafePathComponent(model.ModelName)) std::snprintf(model.ModelName, sizeof(model.ModelName), "LP 72");

  // The name is joined with a backslash; on this host that stays part of one file name.
  const std::string path = driverDir + "\\" + model.ModelName + "GPC.pcd";
  WriteFormFile(driverDir.c_str(), model.ModelName, model);
  const std::string bytes = fuzz::ReadAll(path);
  std::remove(path.c_str());
  if (path.size() >= 256) {
    FUZZ_CHECK(bytes.empty());  // a cut path is never written
    return 0;
  }

  // Everything but the form size is the same for every model.
  static const std::string reference = bytes;
  FUZZ_CHECK(bytes.size() == static_cast<size_t>(kFormFileSize));
  FUZZ_CHECK(bytes.compare(0, kFormSizeOffset, reference, 0, kFormSizeOffset) == 0);
  FUZZ_CHECK(bytes.compare(kFormSizeOffset + 8, std::string::npos, reference, kFormSizeOffset + 8,
                           std::string::npos) == 0);
  FUZZ_CHECK(I32At(bytes, kFormSizeOffset) ==
             static_cast<int32_t>(static_cast<uint32_t>(model.PageWidth) * 100u));
  FUZZ_CHECK(I32At(bytes, kFormSizeOffset + 4) ==
             static_cast<int32_t>(static_cast<uint32_t>(model.PageHeight) * 100u));
  return 0;
}
