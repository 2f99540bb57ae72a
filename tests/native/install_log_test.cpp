// The install log's formatting and appending. On this host the C library has no
// text mode ("t" changes nothing), so the bytes are the formatted messages as they
// are; the Windows-side test checks the CR CR LF endings that text mode produces there.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "install/install_log.h"

namespace fs = std::filesystem;

namespace {

// Binary read, so the log's bytes are compared exactly as written.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class InstallLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("install_log_test_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    log_ = root_ / "InstallPrinter.txt";
    // Points the log at the temp directory for each test; TearDown passes nullptr so that later
    // tests see the default path again.
    SetInstallLogPath(log_.c_str());
  }
  void TearDown() override {
    SetInstallLogPath(nullptr);
    fs::remove_all(root_);
  }

  fs::path root_;
  fs::path log_;
};

}  // namespace

// The earlier line must survive, so each write appends rather than truncates.
TEST_F(InstallLogTest, AppendsEachMessageAsFormatted) {
  {
    std::ofstream earlier(log_, std::ios::binary);
    earlier << "earlier run\r\n";
  }
  WriteInstallLog("**** FileCount=%d\r\n", 35);
  WriteInstallLog("**** Retrace Finish\r\n");
  WriteInstallLog("GetPrinterDriverDirectory = %d\r\n", 1801);
  WriteInstallLog("AddPrinterDriver = %d\r\n", -5);
  WriteInstallLog("AddPrinter = %d\r\n", 1796);
  // %x prints lowercase hex without a prefix, giving 1a2bc0.
  WriteInstallLog("AddPrinter hPrinter = %x\r\n", 0x1A2bC0u);
  EXPECT_EQ(
      "earlier run\r\n"
      "**** FileCount=35\r\n"
      "**** Retrace Finish\r\n"
      "GetPrinterDriverDirectory = 1801\r\n"
      "AddPrinterDriver = -5\r\n"
      "AddPrinter = 1796\r\n"
      "AddPrinter hPrinter = 1a2bc0\r\n",
      Slurp(log_));
}

TEST_F(InstallLogTest, LongMessageIsCutAndUnopenableFileIsSkipped) {
  // 3000 characters pass through a 1024-byte buffer, so 1023 remain after room for the terminator.
  WriteInstallLog("%s", std::string(3000, 'L').c_str());
  EXPECT_EQ(std::string(1023, 'L'), Slurp(log_)) << "cut to the 1024-byte buffer";

  const fs::path unreachable = root_ / "no" / "such" / "log.txt";
  // A path whose directories are missing turns the write into a silent no-op: no file and no
  // directories appear.
  SetInstallLogPath(unreachable.c_str());
  WriteInstallLog("**** FileCount=%d\r\n", 1);
  EXPECT_FALSE(fs::exists(unreachable));
}

// Both nullptr and an empty string select the default path; any other text is used as given.
TEST(InstallLogPath, DefaultsToTheRootOfDriveC) {
  SetInstallLogPath(nullptr);
  EXPECT_STREQ("C:\\InstallPrinter.txt", InstallLogPath());
  SetInstallLogPath("x.txt");
  EXPECT_STREQ("x.txt", InstallLogPath());
  SetInstallLogPath("");
  EXPECT_STREQ("C:\\InstallPrinter.txt", InstallLogPath());
}
