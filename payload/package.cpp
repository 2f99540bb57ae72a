#include "payload/package.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "payload/scoped_file.h"

uint32_t ReadU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

int32_t PackageFileCount(const unsigned char* package, size_t packageSize) {
  if (package == nullptr || packageSize < 4) return 0;
  return static_cast<int32_t>(ReadU32(package));
}

bool NextPackageEntry(const unsigned char* package, size_t packageSize, size_t& position,
                      PackageEntry& entry) {
  if (position > packageSize || packageSize - position < 8) return false;
  const uint32_t nameLength = ReadU32(package + position);
  const uint32_t compressedSize = ReadU32(package + position + 4);
  if (nameLength == 0 || nameLength >= kPackageNameSize) return false;
  const uint64_t end = static_cast<uint64_t>(position) + 8 + nameLength + compressedSize;
  if (end > packageSize) return false;

  std::memset(entry.szName, 0, sizeof(entry.szName));
  std::memcpy(entry.szName, package + position + 8, nameLength);
  entry.pStream = package + position + 8 + nameLength;
  entry.nCompressedSize = static_cast<int32_t>(compressedSize);
  position = static_cast<size_t>(end);
  return true;
}

namespace {

// RunWhole met a zlib error: the stream is to be inflated window by window.
constexpr int kInflateNeedsWindows = -8;

// One zlib stream inflated window by window; each window of output goes to a sink that
// answers kInflateOk or the result to stop with.
class Inflater {
 public:
  Inflater() {
    zs_.zalloc = Z_NULL;
    zs_.zfree = Z_NULL;
    zs_.opaque = Z_NULL;
    zs_.next_in = Z_NULL;
    zs_.avail_in = 0;
  }
  ~Inflater() {
    if (initialised_) inflateEnd(&zs_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Z_OK, or the set-up code of zlib.
  int Init() {
    const int init = inflateInit(&zs_);
    initialised_ = init == Z_OK;
    return init;
  }

  template <class Sink>
  int Run(const unsigned char* stream, int32_t compressedSize, Sink sink) {
    static_assert(kInflateChunk == 16384, "the package reader works in 16 KiB windows");
    unsigned char input[kInflateChunk];
    unsigned char output[kInflateChunk];
    int32_t remaining = compressedSize;
    size_t offset = 0;
    // An entry without any compressed bytes is damaged.
    if (remaining <= 0) return kInflateDataError;
    for (;;) {
      const int32_t chunk = remaining <= kInflateChunk ? remaining : kInflateChunk;
      std::memcpy(input, stream + offset, static_cast<size_t>(chunk));
      offset += static_cast<size_t>(chunk);
      zs_.next_in = input;
      zs_.avail_in = static_cast<uInt>(chunk);

      int ret;
      do {
        zs_.next_out = output;
        zs_.avail_out = kInflateChunk;
        ret = inflate(&zs_, Z_NO_FLUSH);
        if (ret == Z_NEED_DICT) return kInflateDataError;
        if (ret == Z_DATA_ERROR || ret == Z_MEM_ERROR) return ret;
        const int written = sink(output, static_cast<size_t>(kInflateChunk - zs_.avail_out));
        if (written != kInflateOk) return written;
      } while (zs_.avail_out == 0);

      remaining -= chunk;
      if (remaining <= 0 || ret == Z_STREAM_END) return kInflateOk;
    }
  }

  // The whole stream at once, through a large window: for every stream that inflates
  // without a zlib error the same bytes as Run, in fewer and larger pieces. Answers
  // kInflateNeedsWindows on such an error, which Run alone handles as described.
  template <class Sink>
  int RunWhole(const unsigned char* stream, int32_t compressedSize, unsigned char* window, size_t windowSize,
               Sink sink) {
    if (compressedSize <= 0) return kInflateDataError;
    zs_.next_in = const_cast<Bytef*>(stream);
    zs_.avail_in = static_cast<uInt>(compressedSize);
    int ret;
    do {
      zs_.next_out = window;
      zs_.avail_out = static_cast<uInt>(windowSize);
      // All input is at hand: zlib keeps no history of its own for a stream that ends
      // within the window, and a full window only answers Z_BUF_ERROR.
      ret = inflate(&zs_, Z_FINISH);
      if (ret == Z_NEED_DICT || ret == Z_DATA_ERROR || ret == Z_MEM_ERROR) return kInflateNeedsWindows;
      const int written = sink(window, windowSize - zs_.avail_out);
      if (written != kInflateOk) return written;
    } while (zs_.avail_out == 0 && ret != Z_STREAM_END);
    return kInflateOk;
  }

 private:
  z_stream zs_{};
  bool initialised_ = false;
};

}  // namespace

int InflateToFile(const char* outputPath, const unsigned char* stream, int32_t compressedSize) {
  InflateWindow window;
  return InflateToFile(outputPath, stream, compressedSize, window);
}

int InflateToFile(const char* outputPath, const unsigned char* stream, int32_t compressedSize,
                  InflateWindow& window) {
  Inflater inflater;
  const int init = inflater.Init();
  if (init != Z_OK) return init;
  ScopedFile file(std::fopen(outputPath, "wb"));
  if (file.f == nullptr) return kInflateFileError;
  // Each window goes to the file in one write; a stream buffer would split off its tail.
  std::setvbuf(file.f, nullptr, _IONBF, 0);
  const auto write = [&](const unsigned char* bytes, size_t n) {
    if (std::fwrite(bytes, 1, n, file.f) != n || std::ferror(file.f)) return kInflateFileError;
    return kInflateOk;
  };
  // In 16 KiB windows zlib copies most back-references from its own history instead of
  // the output at hand: inflating took twice as long as in large windows.
  // Left uninitialised: a small entry touches only the few pages it needs.
  if (!window.bytes) window.bytes.reset(new (std::nothrow) unsigned char[kFileInflateWindow]);
  const int result = window.bytes ? inflater.RunWhole(stream, compressedSize, window.bytes.get(),
                                                      kFileInflateWindow, write)
                                  : kInflateNeedsWindows;
  if (result != kInflateNeedsWindows) return result;

  // A damaged stream (or no memory for a window): the file holds exactly what inflating
  // window by window writes before the damage is found.
  Inflater again;
  const int reinit = again.Init();
  if (reinit != Z_OK) return reinit;
  file.f = std::freopen(outputPath, "wb", file.f);
  if (file.f == nullptr) return kInflateFileError;
  std::setvbuf(file.f, nullptr, _IONBF, 0);
  return again.Run(stream, compressedSize, write);
}

int InflateToMemory(const unsigned char* stream, int32_t compressedSize, size_t maxSize,
                    std::vector<unsigned char>& out) {
  out.clear();
  Inflater inflater;
  const int init = inflater.Init();
  if (init != Z_OK) return init;
  return inflater.Run(stream, compressedSize, [&](const unsigned char* bytes, size_t n) {
    const size_t room = maxSize - out.size();
    const size_t kept = n < room ? n : room;
    try {
      out.insert(out.end(), bytes, bytes + kept);
    } catch (const std::bad_alloc&) {
      return kInflateMemError;
    }
    return kept < n ? kInflateTooLarge : kInflateOk;
  });
}

namespace {

struct LanguageFileRow {
  const char* entries[3];  // mode 0, 1, 2
  const char* target;
};

// In LanguageFileId order. The wizard's module is the same entry in every mode.
const LanguageFileRow kLanguageFileRows[kLanguageFileCount] = {
    {{"InstallConfig_cn.txt", "InstallConfig_tn.txt", "InstallConfig_en.txt"}, "InstallConfig.txt"},
    {{"License_cn.txt", "License_en.txt", "License_en.txt"}, "License.txt"},
    {{"Logo.bmp", "Logo.bmp", "Logo.bmp"}, "Logo.bmp"},
    {{"PrinterName.txt", "PrinterName.txt", "PrinterName.txt"}, "PrinterName.txt"},
    {{"CHITRAD.DLL", "CHITRAD.DLL", "CHITRAD.DLL"}, "Language.dll"},
};

bool EqualsIgnoringAsciiCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
    if (x == '\0') return true;
  }
}

}  // namespace

void CollectLanguageFiles(int languageMode, const unsigned char* package, size_t packageSize,
                          LanguageFiles& files) {
  for (int id = 0; id < kLanguageFileCount; ++id) {
    LanguageFile& file = files.File[id];
    file.Target = kLanguageFileRows[id].target;
    file.Present = false;
    file.Result = kInflateOk;
    file.Bytes.clear();
  }
  const int column = (languageMode == 0 || languageMode == 1) ? languageMode : 2;
  WalkPackage(package, packageSize, [&](const PackageEntry& entry) {
    for (int id = 0; id < kLanguageFileCount; ++id) {
      if (!EqualsIgnoringAsciiCase(entry.szName, kLanguageFileRows[id].entries[column])) continue;
      LanguageFile& file = files.File[id];
      file.Present = true;
      file.Result = InflateToMemory(entry.pStream, entry.nCompressedSize, kMaxLanguageFileSize, file.Bytes);
      return;
    }
  });
}
