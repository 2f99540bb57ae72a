// The model table reader on arbitrary bytes: element 0 stays empty, every text stays
// terminated in its buffer, and an element either holds a safe model name or is all zero.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "payload/model_table.h"
#include "payload/safe_names.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

template <size_t N>
bool Terminated(const char (&text)[N]) {
  return std::memchr(text, '\0', N) != nullptr;
}

bool AllZero(const PrinterModel& model) {
  static const PrinterModel kZero{};
  return std::memcmp(&model, &kZero, sizeof(model)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::memset(ModelTable, 0, sizeof(ModelTable));
  LoadModelTable(data, size);
  FUZZ_CHECK(AllZero(ModelTable[0]));
  for (const PrinterModel& model : ModelTable) {
    FUZZ_CHECK(Terminated(model.ModelName) && Terminated(model.CommandSet) && Terminated(model.GpdFile) &&
               Terminated(model.VidPid) && Terminated(model.HardwareID));
    if (model.ModelName[0] == '\0') {
      FUZZ_CHECK(AllZero(model));
    } else {
      FUZZ_CHECK(IsSafePathComponent(model.ModelName));
    }
  }
  return 0;
}
