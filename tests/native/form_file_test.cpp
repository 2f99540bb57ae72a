// The form data file against a fixture written out field by field from the layout tables.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "install/form_file.h"

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

namespace {

// Hex bytes separated by blanks; "#" starts a comment.
Bytes ReadHexFixture(const std::string& path) {
  Bytes bytes;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    // Everything from '#' on is dropped before the tokens are read; with no '#', find gives npos
    // and substr keeps the whole line. Each token is parsed as base 16, and std::stoul throws on a
    // token that is not hex, which fails the test.
    std::istringstream fields(line.substr(0, line.find('#')));
    std::string hex;
    while (fields >> hex) bytes.push_back(static_cast<unsigned char>(std::stoul(hex, nullptr, 16)));
  }
  return bytes;
}

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty vector.
Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Assembles four bytes little-endian, lowest first, through uint32_t so that the shift into bit 31
// stays defined. For example, the hex bytes 10 27 00 00 give 10000.
int32_t I32At(const Bytes& b, size_t offset) {
  return static_cast<int32_t>(static_cast<uint32_t>(b[offset]) | static_cast<uint32_t>(b[offset + 1]) << 8 |
                              static_cast<uint32_t>(b[offset + 2]) << 16 |
                              static_cast<uint32_t>(b[offset + 3]) << 24);
}

// The record is value-initialised, so every field not set here is zero. The name is always "LP
// 72", matching the name passed to WriteFormFile and the expected file name.
PrinterModel Model(int32_t width, int32_t height) {
  PrinterModel m{};
  std::snprintf(m.ModelName, sizeof(m.ModelName), "%s", "LP 72");
  m.PageWidth = width;
  m.PageHeight = height;
  m.Resolution = 203;
  return m;
}

class FormFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrent runs of this test apart; remove_all then clears anything an
    // interrupted earlier run left behind.
    root_ = fs::temp_directory_path() / ("form_file_test_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    driverDir_ = (root_ / "drivers").string();
    // The file name is joined with a backslash; on this host that is part of one name.
    formPath_ = driverDir_ + "\\LP 72GPC.pcd";
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
  std::string driverDir_;
  std::string formPath_;
};

// SOURCE_DIR is a string literal from the build, joined to the rest of the path by literal
// concatenation.
const char kFixture[] = SOURCE_DIR "/tests/native/fixtures/form_file_720x1500.hex";

}  // namespace

TEST_F(FormFileTest, MatchesTheFixtureByteForByte) {
  const Bytes expected = ReadHexFixture(kFixture);
  // Checks the fixture first, so a short or overlong fixture is reported as such rather than as a
  // difference in the written file.
  ASSERT_EQ(static_cast<size_t>(kFormFileSize), expected.size()) << "fixture " << kFixture;

  WriteFormFile(driverDir_.c_str(), "LP 72", Model(720, 1500));
  const Bytes actual = ReadBytes(formPath_);
  ASSERT_EQ(expected.size(), actual.size());
  // Compares one byte at a time so that a failure names every differing offset.
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(expected[i], actual[i]) << "byte at offset " << i;
  }
}

TEST_F(FormFileTest, RewritingGivesIdenticalBytesAndReplacesALongerFile) {
  const Bytes expected = ReadHexFixture(kFixture);
  {
    // The inner scope closes the stream, so the 1000 bytes of 0xAA are on disk before
    // WriteFormFile runs. An equal result then shows the file was cut to the new length, not
    // overwritten in place.
    std::ofstream old(formPath_, std::ios::binary);
    old << std::string(1000, '\xAA');
  }
  WriteFormFile(driverDir_.c_str(), "LP 72", Model(720, 1500));
  EXPECT_EQ(expected, ReadBytes(formPath_)) << "over a 1000-byte file";
  WriteFormFile(driverDir_.c_str(), "LP 72", Model(720, 1500));
  EXPECT_EQ(expected, ReadBytes(formPath_)) << "second write";
}

// The values at offsets 292 and 296 are the table width and height times 100, as signed 32-bit
// numbers. For example, 30000000 times 100 is 3000000000, which wraps to 3000000000 minus
// 4294967296, that is -1294967296.
TEST_F(FormFileTest, FormSizeIsTheTableSizeTimesHundredIn32Bits) {
  struct Case {
    const char* name;
    int32_t width, height;
    int32_t cx, cy;
  } const cases[] = {
      {"100 mm label", 1000, 300, 100000, 30000},
      {"zero height", 580, 0, 58000, 0},
      {"negative width", -10, 1, -1000, 100},
      {"wraps like a signed 32-bit product", 30000000, 21474837, -1294967296, -2147483596},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFormFile(driverDir_.c_str(), "LP 72", Model(c.width, c.height));
    const Bytes b = ReadBytes(formPath_);
    ASSERT_EQ(static_cast<size_t>(kFormFileSize), b.size());
    EXPECT_EQ(c.cx, I32At(b, 292));
    EXPECT_EQ(c.cy, I32At(b, 296));
  }
}

TEST_F(FormFileTest, MissingDirectoryWritesNothing) {
  const std::string missing = (root_ / "no" / "such").string();
  WriteFormFile(missing.c_str(), "LP 72", Model(720, 1500));
  // The expected name is built the way the writer builds it, with a backslash.
  EXPECT_FALSE(fs::exists(missing + "\\LP 72GPC.pcd"));
  // An empty root shows that WriteFormFile created neither the missing directories nor a file
  // elsewhere.
  EXPECT_TRUE(fs::is_empty(root_));
}
