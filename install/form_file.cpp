#include "install/form_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Layout of the file: the PLOTGPC header, then the pens, then the forms.
constexpr size_t kHeaderSize = 256;
constexpr size_t kPenSize = 2;
constexpr size_t kPenCount = 2;
constexpr size_t kFormSize = 56;
constexpr size_t kFormCount = 1;
constexpr size_t kPensOffset = kHeaderSize;
constexpr size_t kFormsOffset = kPensOffset + kPenCount * kPenSize;
static_assert(kFormsOffset + kFormCount * kFormSize == kFormFileSize, "form file layout");

constexpr size_t kDeviceNameSize = 32;
constexpr size_t kFormNameSize = 32;
constexpr char kDeviceName[] = "Dorvik Printer Driver";
constexpr char kFormName[] = "Custom";
constexpr int32_t kFormUnitsPerTableUnit = 100;  // tenths of a millimetre -> micrometres

// COLORINFO: six colours and the white point as (x, y, Y), then gammas and dye mixes.
constexpr int32_t kColorInfo[30] = {
    6810, 3050, 0,      // Red
    2260, 6550, 0,      // Green
    1810, 500,  0,      // Blue
    2000, 2450, 0,      // Cyan
    5210, 2100, 0,      // Magenta
    4750, 5100, 0,      // Yellow
    3324, 3474, 10000,  // AlignmentWhite
    10000, 10000, 10000,  // Red, Green, Blue gamma
    1422, 952,          // Magenta, Yellow in cyan dye
    787,  495,          // Cyan, Yellow in magenta dye
    324,  248,          // Cyan, Magenta in yellow dye
};

// Writes little-endian fields into a fixed buffer regardless of the host's layout.
// Bytes past the end of the buffer are dropped.
class ByteWriter {
 public:
  ByteWriter(unsigned char* out, size_t size) : out_(out), size_(size) {}
  void U16(uint32_t v) {
    for (int i = 0; i < 2; ++i) Put(static_cast<unsigned char>(v >> (8 * i)));
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) Put(static_cast<unsigned char>(v >> (8 * i)));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  // Text zero-padded (or cut) to size bytes.
  void Text(const char* text, size_t size) {
    const size_t n = std::strlen(text);
    for (size_t i = 0; i < size; ++i) Put(i < n ? static_cast<unsigned char>(text[i]) : 0);
  }
  // True when exactly the whole buffer was written.
  bool Complete() const { return pos_ == size_; }

 private:
  void Put(unsigned char b) {
    if (pos_ < size_) out_[pos_] = b;
    ++pos_;
  }
  unsigned char* out_;
  size_t size_;
  size_t pos_ = 0;
};

// Signed 32-bit multiplication that wraps instead of overflowing.
int32_t ScaleToFormUnits(int32_t tableValue) {
  return static_cast<int32_t>(static_cast<uint32_t>(tableValue) *
                              static_cast<uint32_t>(kFormUnitsPerTableUnit));
}

bool BuildFormFile(const PrinterModel& model, unsigned char (&bytes)[kFormFileSize]) {
  ByteWriter w(bytes, sizeof(bytes));
  // PLOTGPC header
  w.Text("Plot", 4);                 // ID
  w.U32(0x10A);                      // Version
  w.U16(kHeaderSize);                // cjThis
  w.U16(kPenCount * kPenSize + kFormCount * kFormSize);  // SizeExtra
  w.Text(kDeviceName, kDeviceNameSize);
  w.I32(1000000);                    // DeviceSize cx
  w.I32(1000000);                    // DeviceSize cy
  for (int i = 0; i < 4; ++i) w.I32(0);  // DeviceMargin
  w.U32(1);                          // Flags
  w.I32(203);                        // PlotXDPI
  w.I32(203);                        // PlotYDPI
  w.U16(203);                        // RasterXDPI
  w.U16(203);                        // RasterYDPI
  w.U16(0);                          // ROPLevel
  w.U16(100);                        // MaxScale
  w.U16(8);                          // MaxPens
  w.U16(9999);                       // MaxCopies
  w.U16(128);                        // MaxPolygonPts
  w.U16(4);                          // MaxQuality
  w.I32(-1);                         // PaperTraySize cx
  w.I32(-1);                         // PaperTraySize cy
  for (int32_t v : kColorInfo) w.I32(v);
  w.U32(0);                          // DevicePelsDPI
  w.I32(-1);                         // HTPatternSize
  w.U16(0); w.U16(0); w.U32(0);      // InitString: none
  w.U16(kFormCount); w.U16(kFormSize); w.U32(kFormsOffset);  // Forms
  w.U16(kPenCount); w.U16(kPenSize); w.U32(kPensOffset);     // Pens
  // PENDATA: colour indices 0 and 1
  for (size_t i = 0; i < kPenCount; ++i) w.U16(static_cast<uint32_t>(i));
  // FORMSRC
  w.Text(kFormName, kFormNameSize);
  w.I32(ScaleToFormUnits(model.PageWidth));
  w.I32(ScaleToFormUnits(model.PageHeight));
  for (int i = 0; i < 4; ++i) w.I32(0);  // Margin
  return w.Complete();
}

}  // namespace

void WriteFormFile(const char* driverDir, const char* modelName, const PrinterModel& model) {
  char path[256];
  const int n = std::snprintf(path, sizeof(path), "%s\\%sGPC.pcd", driverDir, modelName);
  // A cut path would name some other file: leave the form file out instead.
  if (n < 0 || static_cast<size_t>(n) >= sizeof(path)) return;

  unsigned char bytes[kFormFileSize];
  if (!BuildFormFile(model, bytes)) return;

  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return;
  std::fwrite(bytes, 1, sizeof(bytes), file);
  std::fclose(file);
}
