// The model INF written from the template: placeholder replacement and line handling.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "install/inf_rewrite.h"

namespace fs = std::filesystem;

namespace {

// Reads in binary mode so CR LF pairs and zero bytes compare exactly; a missing file reads as
// empty.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes the bytes unchanged, replacing any earlier file.
void Spit(const fs::path& p, const std::string& data) {
  std::ofstream out(p, std::ios::binary);
  out << data;
}

class InfRewriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("inf_rewrite_test_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // Rewrites source text with the model name; answers the target's bytes.
  std::string Rewrite(const std::string& source, const std::string& model) {
    // The source is always Install.inf and the target Model.inf in the test directory; later
    // checks rely on Install.inf still existing after a call.
    Spit(root_ / "Install.inf", source);
    const fs::path target = root_ / "Model.inf";
    // A failed rewrite is recorded, but the target is still read, so the comparison shows whatever
    // was left.
    EXPECT_TRUE(RewriteInf((root_ / "Install.inf").c_str(), target.c_str(), model.c_str()));
    return Slurp(target);
  }

  fs::path root_;
};

// Padding that moves the 11-character placeholder to chosen offsets in the source.
std::string Xs(size_t n) { return std::string(n, 'x'); }

}  // namespace

// Only the exact, case-matched text PrinterName is replaced, and the output is not scanned again,
// so a model name holding the placeholder stays as it is. Line ends and zero bytes pass unchanged.
// The padded rows put the placeholder across, just before and just after a read boundary; for
// example, 1018 x's place it over offsets 1018 to 1028.
TEST_F(InfRewriteTest, ReplacesEveryPlaceholderAndKeepsTheLines) {
  struct Case {
    const char* name;
    std::string source;
    std::string model;
    std::string expected;
  } const cases[] = {
      {"two in one line", "Name=PrinterName,PrinterName\r\n", "LP 72", "Name=LP 72,LP 72\r\n"},
      {"adjacent", "PrinterNamePrinterName\n", "A", "AA\n"},
      {"model name holds the placeholder", "x PrinterName y PrinterName\n", "PrinterName 2",
       "x PrinterName 2 y PrinterName 2\n"},
      {"last line ends in a line break", "[Strings]\r\nModel=\"PrinterName\"\r\n", "LP",
       "[Strings]\r\nModel=\"LP\"\r\n"},
      {"last line without a line break", "[Strings]\nModel=PrinterName", "LP", "[Strings]\nModel=LP"},
      {"case matters", "printername PRINTERNAME Printername\n", "LP", "printername PRINTERNAME Printername\n"},
      {"cut placeholder at the end", "a\nPrinterNam", "LP", "a\nPrinterNam"},
      {"empty lines stay", "\n\r\n\nPrinterName\n\n", "LP", "\n\r\n\nLP\n\n"},
      {"empty file", "", "LP", ""},
      {"zero byte inside a line", std::string("a\0PrinterName\n", 14), "LP", std::string("a\0LP\n", 5)},
      {"longer than one read", Xs(5) + "PrinterName" + Xs(1200) + "PrinterName" + Xs(20) + "\nPrinterName\n", "M",
       Xs(5) + "M" + Xs(1200) + "M" + Xs(20) + "\nM\n"},
      {"placeholder across the read boundary", Xs(1018) + "PrinterName" + Xs(3) + "\n", "M",
       Xs(1018) + "M" + Xs(3) + "\n"},
      {"placeholder ends the first read", Xs(1012) + "PrinterName" + "tail\n", "M", Xs(1012) + "M" + "tail\n"},
      {"placeholder starts the second read", Xs(1023) + "PrinterName\n", "M", Xs(1023) + "M\n"},
      {"exactly one read, no line break", Xs(1013) + "PrinterName", "M", Xs(1013) + "M"},
      {"line of three reads", Xs(3000) + "PrinterName", "Model", Xs(3000) + "Model"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, Rewrite(c.source, c.model));
  }
}

TEST_F(InfRewriteTest, ReplacesTheTargetAndReportsMissingFiles) {
  Spit(root_ / "Model.inf", std::string(5000, 'o'));
  // The 5000-byte target becomes exactly three bytes, so the old file is replaced, not overwritten
  // in place.
  EXPECT_EQ("LP\n", Rewrite("PrinterName\n", "LP")) << "existing target is replaced";

  const fs::path target = root_ / "none.inf";
  // A missing source gives false and leaves no target behind.
  EXPECT_FALSE(RewriteInf((root_ / "missing.inf").c_str(), target.c_str(), "LP")) << "no source";
  EXPECT_FALSE(fs::exists(target)) << "no target without a source";
  // Install.inf still exists from the Rewrite call above, so only the missing target directory
  // makes this call fail.
  EXPECT_FALSE(RewriteInf((root_ / "Install.inf").c_str(), (root_ / "no" / "dir.inf").c_str(), "LP"))
      << "target cannot be created";
}
