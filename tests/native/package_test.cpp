// Package reading: InflateToFile, InflateToMemory, the walk, and the early collection.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "payload/package.h"

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

namespace {

// Compresses text into one complete zlib stream at the default level. compressBound sizes the
// buffer for the worst case, compress2 writes the real length back into n, and the vector is cut
// to that length. The return code is not checked.
Bytes Deflate(const std::string& text) {
  uLongf n = compressBound(text.size());
  Bytes out(n);
  compress2(out.data(), &n, reinterpret_cast<const Bytef*>(text.data()), text.size(), Z_DEFAULT_COMPRESSION);
  out.resize(n);
  return out;
}

// A zlib stream that asks for a preset dictionary.
Bytes DeflateWithDictionary(const std::string& text) {
  // The braces zero zalloc, zfree and opaque, so zlib uses its default allocator.
  z_stream zs{};
  deflateInit(&zs, Z_DEFAULT_COMPRESSION);
  const char dict[] = "dictionary";
  // sizeof(dict) - 1 keeps the closing NUL out of the dictionary. A stream made with a dictionary
  // marks its header as needing one, so an inflater given no dictionary cannot decode it.
  deflateSetDictionary(&zs, reinterpret_cast<const Bytef*>(dict), sizeof(dict) - 1);
  // The 64 extra bytes above the bound give slack, so a single Z_FINISH call can write the whole
  // stream.
  Bytes out(compressBound(text.size()) + 64);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  zs.avail_in = static_cast<uInt>(text.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  // total_out is the number of bytes deflate wrote, so the vector ends up holding exactly the
  // stream.
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// Fills n bytes from a linear congruential sequence with a fixed seed, so every run builds the
// same data. Taking the top byte of each state gives bytes with little repetition.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  uint32_t x = 12345;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s[i] = static_cast<char>(x >> 24);  // poorly compressible: several input chunks
  }
  return s;
}

// Reads a whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Appends v little-endian, lowest byte first.
void PutU32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

struct Entry {
  std::string name;
  std::string content;
};

// Lays out a package as these tests feed it to the reader: a 4-byte entry count, then for each
// entry the name length, the compressed size, the name without a terminator, and its zlib stream.
// So the first entry's name length sits at bytes 4 to 7 and its compressed size at bytes 8 to 11,
// and the walk tests patch those offsets directly.
Bytes BuildPackage(const std::vector<Entry>& entries) {
  Bytes pkg;
  PutU32(pkg, static_cast<uint32_t>(entries.size()));
  for (const Entry& e : entries) {
    Bytes z = Deflate(e.content);
    PutU32(pkg, static_cast<uint32_t>(e.name.size()));
    PutU32(pkg, static_cast<uint32_t>(z.size()));
    pkg.insert(pkg.end(), e.name.begin(), e.name.end());
    pkg.insert(pkg.end(), z.begin(), z.end());
  }
  return pkg;
}

class PackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name joins the process id and the test name, so separate processes and separate
    // tests do not share files. Any folder of the same name left from before is removed first.
    dir_ = fs::temp_directory_path() / ("pkgtest_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

}  // namespace

TEST_F(PackageTest, InflateToFileCases) {
  const std::string small = "hello, label printer\r\n";
  // Three full chunks plus 1000 bytes make the inflate loop run several times and end on a partial
  // chunk.
  const std::string big = Pattern(3 * kInflateChunk + 1000);
  const std::string exact(2 * kInflateChunk, 'x');  // inflated size a multiple of the window

  Bytes bigZ = Deflate(big);
  // A stored block of good data spanning several input chunks, then a block of the reserved type.
  const std::string good = Pattern(40000);
  // 0x78 0x01 is a zlib header, and 0x00 opens a stored block that is not the last one. The
  // block's length follows, then its one's complement, each low byte first, and then the raw
  // bytes.
  Bytes damaged = {0x78, 0x01, 0x00};
  // 40000 fits in the 16-bit length that a stored block allows, so the cast loses nothing.
  const uint16_t len = static_cast<uint16_t>(good.size());
  damaged.insert(damaged.end(), {static_cast<unsigned char>(len), static_cast<unsigned char>(len >> 8),
                                 static_cast<unsigned char>(~len), static_cast<unsigned char>(~len >> 8)});
  damaged.insert(damaged.end(), good.begin(), good.end());
  // 0x07 sets the last-block bit together with the reserved block type. Inflate rejects it only
  // after it has already produced all of good.
  damaged.push_back(0x07);
  Bytes trailing = Deflate(small);
  // Four bytes after the stream's end marker; the case below expects them to be ignored, not
  // reported.
  trailing.insert(trailing.end(), {'j', 'u', 'n', 'k'});
  Bytes shortened = Deflate(big);
  // Halving the stream cuts it in the middle of the data. The case below expects success, with
  // only a leading part written.
  shortened.resize(shortened.size() / 2);

  struct Case {
    const char* name;
    Bytes stream;
    int32_t size;       // -1: the stream's whole length
    int expected;
    std::string expectedContent;  // checked unless prefixOnly
    bool prefixOnly;              // the file holds a leading part of expectedContent
  };
  const Case cases[] = {
      {"small", Deflate(small), -1, kInflateOk, small, false},
      {"several chunks", bigZ, -1, kInflateOk, big, false},
      {"exact multiple of the window", Deflate(exact), -1, kInflateOk, exact, false},
      {"no compressed bytes", Deflate(small), 0, kInflateDataError, "", false},
      {"damaged stream", damaged, -1, kInflateDataError, good, true},
      {"preset dictionary", DeflateWithDictionary(small), -1, kInflateDataError, "", false},
      {"bytes after the stream end", trailing, -1, kInflateOk, small, false},
      {"size ends before the stream", shortened, -1, kInflateOk, big, true},
  };
  // Both inflaters give the same result and the same bytes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = dir_ / "out.bin";
    // A size of -1 in the table means the stream's full length, while 0 passes the pointer with no
    // bytes.
    const int32_t size = c.size < 0 ? static_cast<int32_t>(c.stream.size()) : c.size;
    EXPECT_EQ(c.expected, InflateToFile(out.string().c_str(), c.stream.data(), size));
    // The target file must exist after every call, failures included, and it holds whatever was
    // written before an error.
    ASSERT_TRUE(fs::exists(out));
    const std::string got = Slurp(out);
    if (c.prefixOnly) {
      // More than one chunk must have reached the file, but not all of the content. So output is
      // written chunk by chunk before the stream fails or ends early.
      EXPECT_GT(got.size(), static_cast<size_t>(kInflateChunk));
      EXPECT_LT(got.size(), c.expectedContent.size());
      EXPECT_EQ(c.expectedContent.substr(0, got.size()), got);
    } else {
      EXPECT_EQ(c.expectedContent, got);
    }

    // Starting with "old" shows that InflateToMemory replaces the vector's contents rather than
    // appending to them. Comparing with the file checks that both inflaters give the same bytes,
    // even on failure.
    Bytes memory = {'o', 'l', 'd'};
    EXPECT_EQ(c.expected, InflateToMemory(c.stream.data(), size, kMaxLanguageFileSize, memory));
    EXPECT_EQ(got, std::string(memory.begin(), memory.end()));
  }
}

// A limit equal to the inflated size passes; a limit one byte short already fails.
TEST_F(PackageTest, InflateToMemoryStopsAtItsLimit) {
  const std::string big = Pattern(3 * kInflateChunk + 1000);
  const Bytes z = Deflate(big);
  const int32_t size = static_cast<int32_t>(z.size());
  struct Case {
    size_t limit;
    int expected;
  } const cases[] = {
      {big.size(), kInflateOk},
      {big.size() - 1, kInflateTooLarge},
      {kInflateChunk, kInflateTooLarge},
      {0, kInflateTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    Bytes out;
    // With a limit of 0 the output stays empty. With big.size() - 1 it holds everything but the
    // last byte.
    EXPECT_EQ(c.expected, InflateToMemory(z.data(), size, c.limit, out));
    // What fitted is kept: the first bytes up to the limit.
    EXPECT_EQ(big.substr(0, c.limit), std::string(out.begin(), out.end()));
  }
}

// Extraction keeps one window for all entries: whatever came before, each file is what
// the entry inflates to, as with a window of its own.
TEST_F(PackageTest, OneWindowServesEntriesOfEverySize) {
  // A stream one window plus 1000 bytes long comes first, so the small entry after it would show
  // any bytes left over in the shared window.
  const std::string larger = Pattern(kFileInflateWindow + 1000);
  const std::string exact(kFileInflateWindow, 'y');
  const std::string good = Pattern(40000);
  Bytes damaged = Deflate(good);
  // XOR with 0x55 in the middle corrupts the compressed data past the header, so decoding fails
  // partway through.
  damaged[damaged.size() / 2] ^= 0x55;
  const Bytes dictionary = DeflateWithDictionary("abc");
  struct Case {
    const char* name;
    Bytes stream;
    int expected;
    std::string content;  // "": compared with a window of its own only
  } const cases[] = {
      {"larger than the window", Deflate(larger), kInflateOk, larger},
      {"small after a large one", Deflate("label"), kInflateOk, "label"},
      {"damaged", damaged, kInflateDataError, ""},
      {"exactly the window", Deflate(exact), kInflateOk, exact},
      {"preset dictionary", dictionary, kInflateDataError, ""},
      {"after a damaged one", Deflate(good), kInflateOk, good},
  };
  // The same InflateWindow serves every case in table order, and that order matters: "after a
  // damaged one" checks that the window still works after a failure.
  InflateWindow kept;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = dir_ / "kept.bin", own = dir_ / "own.bin";
    const int32_t size = static_cast<int32_t>(c.stream.size());
    EXPECT_EQ(c.expected, InflateToFile(out.string().c_str(), c.stream.data(), size, kept));
    // The call without a window is the reference; each shared-window call must match it in both
    // return code and file bytes.
    EXPECT_EQ(c.expected, InflateToFile(own.string().c_str(), c.stream.data(), size));
    EXPECT_EQ(Slurp(own), Slurp(out));
    // Cases with empty content are checked only against the reference file.
    if (!std::string(c.content).empty()) EXPECT_EQ(c.content, Slurp(out));
  }
}

TEST_F(PackageTest, InflateToFileUnwritableTarget) {
  Bytes z = Deflate("abc");
  // The parent folder is never created, so opening the target fails.
  const fs::path out = dir_ / "no such folder" / "out.bin";
  EXPECT_EQ(kInflateFileError, InflateToFile(out.string().c_str(), z.data(), static_cast<int32_t>(z.size())));
  // The failed call leaves no file behind.
  EXPECT_FALSE(fs::exists(out));
}

// Copies a record's bytes into a string so it can be compared with text.
std::string Text(const LanguageFile& file) { return std::string(file.Bytes.begin(), file.Bytes.end()); }

TEST_F(PackageTest, CollectLanguageFilesPicksTheModesSet) {
  // The names mix letter case, include a .x64 twin and leave out Logo.bmp, so one package covers
  // case folding, the twin and an absent file.
  const Bytes pkg = BuildPackage({
      {"CHISMPL.DLL", "simplified module"},
      {"chitrad.dll", "traditional module"},
      {"CHITRAD.DLL.x64", "64-bit module"},
      {"InstallConfig_cn.txt", "cn config"},
      {"InstallConfig_en.txt", "en config"},
      {"InstallConfig_tn.txt", "tn config"},
      {"License_cn.txt", "cn licence"},
      {"License_en.txt", "en licence"},
      {"PrinterName.txt", "models"},
  });
  struct Case {
    int mode;
    const char* config;
    const char* licence;
  };
  // Mode 0 takes the _cn files. Mode 1 takes the _tn config and, with no License_tn.txt in the
  // package, the _en licence. Mode 2 and the other modes 7 and -1 take the _en files.
  const Case cases[] = {{0, "cn config", "cn licence"},
                        {1, "tn config", "en licence"},
                        {2, "en config", "en licence"},
                        {7, "en config", "en licence"},
                        {-1, "en config", "en licence"}};
  // Each record's Target is fixed by its index, whatever the mode.
  const char* const targets[kLanguageFileCount] = {"InstallConfig.txt", "License.txt", "Logo.bmp",
                                                   "PrinterName.txt", "Language.dll"};
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    LanguageFiles files;
    CollectLanguageFiles(c.mode, pkg.data(), pkg.size(), files);
    for (int id = 0; id < kLanguageFileCount; ++id) {
      EXPECT_STREQ(targets[id], files.File[id].Target);
      // Only the logo is absent, and an absent file still reports kInflateOk.
      EXPECT_EQ(id != kLogoFile, files.File[id].Present) << targets[id];
      EXPECT_EQ(kInflateOk, files.File[id].Result) << targets[id];
    }
    EXPECT_EQ(c.config, Text(files.File[kConfigFile]));
    EXPECT_EQ(c.licence, Text(files.File[kLicenceFile]));
    EXPECT_EQ("models", Text(files.File[kModelTableFile]));
    // The letter case of the name does not matter; the 64-bit twin is not the module.
    EXPECT_EQ("traditional module", Text(files.File[kLanguageModule]));
    EXPECT_TRUE(files.File[kLogoFile].Bytes.empty());
  }
}

TEST_F(PackageTest, CollectLanguageFilesLaterEntryReplaces) {
  // The two names differ only in case, so they name the same file and the later entry wins.
  const Bytes pkg = BuildPackage({{"PrinterName.txt", "first"}, {"PRINTERNAME.TXT", "second"},
                                  {"License_en.txt", "licence"}});
  LanguageFiles files;
  // A record that held something before is cleared first.
  files.File[kLogoFile].Present = true;
  files.File[kLogoFile].Bytes = {'x'};
  CollectLanguageFiles(2, pkg.data(), pkg.size(), files);
  EXPECT_EQ("second", Text(files.File[kModelTableFile]));
  EXPECT_FALSE(files.File[kLogoFile].Present);
  EXPECT_TRUE(files.File[kLogoFile].Bytes.empty());

  // A damaged later entry replaces a good earlier one; its result says so.
  Bytes withDamage = BuildPackage({{"InstallConfig_en.txt", "good"}});
  // This second one-entry package only supplies an entry to append; its first 4 bytes are its
  // count and are skipped.
  const Bytes tail = BuildPackage({{"InstallConfig_en.txt", "x"}});
  // The count's low byte becomes 2, so the appended entry is walked too.
  withDamage[0] = 2;
  const size_t entryStart = withDamage.size();
  withDamage.insert(withDamage.end(), tail.begin() + 4, tail.end());
  // The offset 8 covers the entry's two length fields, and 20 is the length of
  // InstallConfig_en.txt.
  withDamage[entryStart + 8 + 20] ^= 0xFF;  // first byte of the second stream
  // files still holds the first call's results, so this call must also reset them.
  CollectLanguageFiles(2, withDamage.data(), withDamage.size(), files);
  EXPECT_TRUE(files.File[kConfigFile].Present);
  EXPECT_EQ(kInflateDataError, files.File[kConfigFile].Result);
  // A failed entry keeps Present set but holds no bytes.
  EXPECT_TRUE(files.File[kConfigFile].Bytes.empty());
}

TEST_F(PackageTest, WalkStopsAtTheEndOfTheData) {
  const Bytes full = BuildPackage({{"PrinterName.txt", "models"}, {"InstallConfig_en.txt", "config"}});
  // Collects, in order, the names that WalkPackage hands to its callback.
  auto names = [](const Bytes& pkg) {
    std::vector<std::string> seen;
    WalkPackage(pkg.data(), pkg.size(), [&](const PackageEntry& e) { seen.push_back(e.szName); });
    return seen;
  };
  EXPECT_EQ((std::vector<std::string>{"PrinterName.txt", "InstallConfig_en.txt"}), names(full));

  // Truncated inside the second entry's stream: only the first entry is handled.
  Bytes truncated(full.begin(), full.end() - 3);
  EXPECT_EQ((std::vector<std::string>{"PrinterName.txt"}), names(truncated));

  // FileCount promises more entries than the data holds.
  Bytes overlong = full;
  // Only the low byte of the count changes, so the count becomes 200 against two real entries.
  overlong[0] = 200;
  EXPECT_EQ(2u, names(overlong).size());

  // A name length of 256 or more, or 0, ends the walk.
  for (uint32_t badLength : {0u, 256u, 0xFFFFFFFFu}) {
    Bytes bad = full;
    // Bytes 4 to 7 are the first entry's name length, written low byte first. A bad first length
    // stops the walk before any entry.
    bad[4] = static_cast<unsigned char>(badLength);
    bad[5] = static_cast<unsigned char>(badLength >> 8);
    bad[6] = static_cast<unsigned char>(badLength >> 16);
    bad[7] = static_cast<unsigned char>(badLength >> 24);
    EXPECT_TRUE(names(bad).empty()) << badLength;
  }

  // A compressed size far past the end.
  Bytes huge = full;
  // Bytes 8 to 11 become 0x7FFFFFFF, the largest positive 32-bit value, as the first entry's
  // compressed size.
  huge[8] = huge[9] = huge[10] = 0xFF;
  huge[11] = 0x7F;
  EXPECT_TRUE(names(huge).empty());

  // Too short to hold a count; an empty package.
  EXPECT_TRUE(names(Bytes{1, 0}).empty());
  EXPECT_TRUE(names(Bytes{0, 0, 0, 0}).empty());
}

TEST_F(PackageTest, CollectFromATruncatedPackageTakesTheWholeEntriesOnly) {
  Bytes pkg = BuildPackage({{"PrinterName.txt", "models"}, {"CHITRAD.DLL", "module"}});
  // Removing the last byte cuts the final entry's stream, so only the first entry is complete.
  pkg.resize(pkg.size() - 1);
  LanguageFiles files;
  CollectLanguageFiles(2, pkg.data(), pkg.size(), files);
  EXPECT_EQ("models", Text(files.File[kModelTableFile]));
  EXPECT_FALSE(files.File[kLanguageModule].Present);
}
