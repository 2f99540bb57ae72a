#include "payload/model_table.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "payload/package.h"
#include "payload/safe_names.h"
#include "payload/text_lines.h"

PrinterModel ModelTable[kModelTableSize];

namespace {

constexpr int kFieldCount = 14;

using Fields = char[kFieldCount][kTextLineBufferSize];

// Fields are runs of non-commas between single commas; the scan ends at the first empty
// field, which leaves it and every later field empty.
void SplitFields(const char* line, Fields& fields) {
  std::memset(fields, 0, sizeof(Fields));
  const char* p = line;
  for (int i = 0; i < kFieldCount; ++i) {
    const size_t length = std::strcspn(p, ",");
    if (length == 0) return;
    std::memcpy(fields[i], p, length);  // length < kTextLineBufferSize: it comes from the line
    p += length;
    if (*p != ',') return;
    ++p;
  }
}

// Drops the padding after a comma; a field of spaces only is kept as it is.
const char* SkipLeadingSpaces(const char* field) {
  const char* p = field;
  while (*p == ' ') ++p;
  return *p == '\0' ? field : p;
}

// Decimal integer: leading white space, one optional sign, then digits up to the first
// other character. No digits give 0; values beyond 32 bits stop at the nearest limit.
int32_t ParseNumber(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  const long long limit = negative ? 2147483648LL : 2147483647LL;
  long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > limit) value = limit;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

// Copies as much of text as fits, always terminated.
template <size_t N>
void CopyText(char (&buffer)[N], const char* text) {
  const size_t length = std::strlen(text);
  const size_t kept = length < N ? length : N - 1;
  std::memcpy(buffer, text, kept);
  std::memset(buffer + kept, 0, N - kept);
}

void StoreModel(const Fields& raw, PrinterModel& model) {
  const char* f[kFieldCount];
  for (int i = 0; i < kFieldCount; ++i) f[i] = SkipLeadingSpaces(raw[i]);
  CopyText(model.ModelName, f[0]);
  model.HasCutter = ParseNumber(f[1]);
  CopyText(model.CommandSet, f[2]);
  CopyText(model.GpdFile, f[3]);
  CopyText(model.VidPid, f[4]);
  model.Resolution = ParseNumber(f[5]);
  CopyText(model.HardwareID, f[6]);
  model.PageWidth = ParseNumber(f[7]);
  model.PageHeight = ParseNumber(f[8]);
  model.SpeedMin = ParseNumber(f[9]);
  model.SpeedMax = ParseNumber(f[10]);
  model.Speed = ParseNumber(f[11]);
  model.PrintMode = ParseNumber(f[12]);
  model.Media = ParseNumber(f[13]);
}

}  // namespace

void LoadModelTable(const unsigned char* data, size_t size) {
  TextLineReader text(data, size);
  char line[kTextLineBufferSize];
  Fields fields;
  // Element 0 stays empty; the table has room for 31 models and later rows are ignored.
  int next = 1;
  while (next < kModelTableSize && text.Next(line)) {
    // Cuts a CR LF ending; a lone LF stays (the numeric last field ignores it).
    const size_t length = std::strlen(line);
    if (length >= 2 && (line[length - 2] == '\r' || line[length - 2] == '\n')) line[length - 2] = '\0';
    if (std::strstr(line, "//") != nullptr) continue;
    SplitFields(line, fields);
    PrinterModel& model = ModelTable[next];
    StoreModel(fields, model);
    // The model name becomes part of the folders and files the installation writes and
    // deletes: a row without a safe one holds no model, yet keeps its element.
    if (!IsSafePathComponent(model.ModelName)) std::memset(&model, 0, sizeof(model));
    ++next;
  }
}

void LoadModelTable(const char* path) {
  std::vector<unsigned char> bytes;
  if (!ReadFileBytes(path, kMaxLanguageFileSize, bytes)) return;
  LoadModelTable(bytes.data(), bytes.size());
}
