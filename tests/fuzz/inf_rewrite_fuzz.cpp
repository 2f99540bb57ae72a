// The INF rewrite on an arbitrary template and model name. Input: the model name up to
// the first zero byte (at most 63 bytes, like a model table name), then the template.
// The target must be the template with every "PrinterName" replaced, scanning left to
// right, whatever the line lengths and the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "install/inf_rewrite.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string Replaced(const std::string& text, const std::string& model) {
  static const std::string kPlaceholder = "PrinterName";
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, kPlaceholder.size(), kPlaceholder) == 0) {
      out += model;
      i += kPlaceholder.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string source = fuzz::ScratchDir() + "/Install.inf";
  static const std::string target = fuzz::ScratchDir() + "/Model.inf";
  const void* zero = std::memchr(data, '\0', size < 64 ? size : 64);
  if (zero == nullptr) return 0;
  const size_t nameLength = static_cast<size_t>(static_cast<const uint8_t*>(zero) - data);
  const std::string model(reinterpret_cast<const char*>(data), nameLength);
  const uint8_t* text = data + nameLength + 1;
  const size_t textSize = size - nameLength - 1;

  fuzz::WriteAll(source, text, textSize);
  FUZZ_CHECK(RewriteInf(source.c_str(), target.c_str(), model.c_str()));
  const std::string expected = Replaced(std::string(reinterpret_cast<const char*>(text), textSize), model);
  FUZZ_CHECK(fuzz::ReadAll(target) == expected);
  // Removed rather than truncated next time: ext4 flushes a file rewritten after truncation.
  std::remove(source.c_str());
  std::remove(target.c_str());
  return 0;
}
