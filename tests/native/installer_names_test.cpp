// ReadInstallerNames: the shipped configuration texts and a table of hand-made files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "payload/installer_names.h"

namespace fs = std::filesystem;

namespace {

using Names = std::array<std::string, 7>;

// Copies the seven record fields into an array in the order SetupTitle, MonitorFilePrefix,
// DriverName, MonitorName, PortName, ProgramFolder, LanguageDll, so a whole record compares in one
// EXPECT_EQ.
Names Current() {
  const InstallerNamesRecord& n = InstallerNames;
  return {n.SetupTitle, n.MonitorFilePrefix, n.DriverName, n.MonitorName,
          n.PortName,   n.ProgramFolder,     n.LanguageDll};
}

// Fifty '=' make a separator. The cases show that twenty in a line already count as one, while a
// line of nineteen is ordinary text.
const std::string kSeparator(50, '=');
const std::string kNineteen(19, '=');

// Every line, the last one included, gets the line end.
std::string Lines(const std::vector<std::string>& lines, const std::string& eol = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + eol;
  return text;
}

// Six page sections of one text line each, every one closed by a separator.
std::string Pages(const std::string& eol = "\r\n") {
  std::string text;
  for (int i = 1; i <= 6; ++i) text += Lines({"Page text " + std::to_string(i), kSeparator}, eol);
  return text;
}

// The six name lines that follow the title, in field order after SetupTitle.
const std::vector<std::string> kNameLines = {
    "Label Printer",       "Label Printer Driver", "Label USB Printer Monitor", "Label USB Printer Monitor:",
    "MerrowPrinterDriver", "CHITRAD.DLL"};
const Names kTypical = {"Title",
                        "Label Printer",
                        "Label Printer Driver",
                        "Label USB Printer Monitor",
                        "Label USB Printer Monitor:",
                        "MerrowPrinterDriver",
                        "CHITRAD.DLL"};

// Six pages, a title section closed by a separator, then the names, all built with the same line
// end.
std::string Typical(const std::string& eol = "\r\n") {
  return Pages(eol) + Lines({"Title", kSeparator}, eol) + Lines(kNameLines, eol);
}

class InstallerNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ReadInstallerNames fills only fields that are still empty, so the global record is reset
    // before each test and each case.
    InstallerNames = InstallerNamesRecord{};
    dir_ = fs::temp_directory_path() / ("namestest_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    fs::remove_all(dir_, ec);
  }
  std::string Write(const std::string& content) {
    const fs::path p = dir_ / "InstallConfig.txt";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned.
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
  fs::path dir_;
};

TEST_F(InstallerNamesTest, ShippedFilesFillEveryField) {
  struct Case {
    const char* file;
    const char* languageDll;
  } const cases[] = {
      {"InstallConfig_cn.txt", "CHISMPL.DLL"},
      {"InstallConfig_tn.txt", "CHITRAD.DLL"},
      {"InstallConfig_en.txt", "ENGLISH.DLL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    InstallerNames = InstallerNamesRecord{};
    // ASSERT ends the whole test if any shipped file fails to read.
    ASSERT_TRUE(ReadInstallerNames((std::string(SOURCE_DIR) + "/package/files/" + c.file).c_str()));
    const Names n = Current();
    EXPECT_FALSE(n[0].empty());
    // The title must be a single line holding no '='.
    EXPECT_EQ(std::string::npos, n[0].find_first_of("\r\n="));
    const Names expected = {n[0],
                            "Label Printer",
                            "Label Printer Driver",
                            "Label USB Printer Monitor",
                            "Label USB Printer Monitor:",
                            "MerrowPrinterDriver",
                            c.languageDll};
    EXPECT_EQ(expected, n);
  }
  InstallerNames = InstallerNamesRecord{};
  ASSERT_TRUE(ReadInstallerNames((std::string(SOURCE_DIR) + "/package/files/InstallConfig_en.txt").c_str()));
  EXPECT_STREQ("Label Printer Driver Installer", InstallerNames.SetupTitle);
}

// The rows set out the reader's rules. Six separator-closed page sections are skipped. After them,
// each line that is neither blank nor a separator fills the next empty field, and lines beyond the
// seventh field are dropped. A CR LF end is removed, but a lone LF stays in the value. With fewer
// than six separators, every field stays empty. MonitorFilePrefix, ProgramFolder and LanguageDll
// are emptied after reading when, as the rows show, they hold a backslash path, a colon, a tab, a
// line end, a trailing blank, or a name like "nul.dll".
TEST_F(InstallerNamesTest, FileCases) {
  // a254 and a46 are the two pieces a 300-character line is read in. After b253 there is room for
  // only the CR, so the LF arrives as its own value "\n".
  const std::string a254(254, 'A'), a46(46, 'A'), b253(253, 'B');
  struct Case {
    const char* name;
    std::string content;
    Names expected;
  } const cases[] = {
      {"typical", Typical(), kTypical},
      {"19 '=' in the pages is text, 19 after them a value",
       Lines({kNineteen}) + Pages() + Lines({kNineteen, "Title", kSeparator}) + Lines(kNameLines),
       {kNineteen, "Title", "Label Printer", "Label Printer Driver", "Label USB Printer Monitor", "",
        "MerrowPrinterDriver"}},
      {"20 '=' inside text lines are separators",
       Lines({"a", "x" + std::string(20, '=') + "y", "b", "c" + std::string(20, '='), "d", kSeparator, "e",
              kSeparator, "f", kSeparator, "g", kSeparator, "Title",
              "note " + std::string(20, '=') + " note"}) +
           Lines(kNameLines),
       kTypical},
      {"blank lines among title and names",
       Pages() + Lines({"", "Title", "", kSeparator, "", kNameLines[0], "", "", kNameLines[1], kNameLines[2],
                        "", kNameLines[3], kNameLines[4], "", kNameLines[5], ""}),
       kTypical},
      {"an extra line before the names shifts them",
       Pages() + Lines({"Title", "Second title", kSeparator}) + Lines(kNameLines),
       {"Title", "Second title", "Label Printer", "Label Printer Driver", "Label USB Printer Monitor", "",
        "MerrowPrinterDriver"}},
      {"LF line ends stay in the values; path fields ending in one are emptied",
       Typical("\n"),
       {"Title\n", "", "Label Printer Driver\n", "Label USB Printer Monitor\n", "Label USB Printer Monitor:\n",
        "", ""}},
      {"no line end after the last name", Typical().substr(0, Typical().size() - 2), kTypical},
      {"blanks and other characters kept; path fields with a tab or a trailing blank are emptied",
       Pages() +
           Lines({" Title ", kSeparator, "  Label Printer\t", "a,b;c", "x", "y", " z", "\tCHITRAD.DLL "}),
       {" Title ", "", "a,b;c", "x", "y", " z", ""}},
      {"unsafe path fields are emptied after the read, so nothing shifts into them",
       Pages() + Lines({"Title", kSeparator, "..\\..\\Windows\\System32", "Driver", "Monitor", "Port:",
                        "C:\\Program Files", "nul.dll"}),
       {"Title", "", "Driver", "Monitor", "Port:", "", ""}},
      {"a line over 254 characters is read in pieces",
       Pages() + Lines({"Title", kSeparator, a254 + a46, b253, "next"}),
       {"Title", a254, a46, b253 + "\r", "\n", "next", ""}},
      {"five separators: nothing is read",
       Lines({"a", kSeparator, "b", kSeparator, "c", kSeparator, "d", kSeparator, "e", kSeparator, "f",
              "Title"}) +
           Lines(kNameLines),
       {}},
      {"no title section: the first name goes into SetupTitle",
       Pages() + Lines(kNameLines) + Lines({"seventh", "eighth"}),
       {"Label Printer", "Label Printer Driver", "Label USB Printer Monitor",
        "Label USB Printer Monitor:", "MerrowPrinterDriver", "CHITRAD.DLL", "seventh"}},
      {"a zero byte ends the line's text",
       Pages() + Lines({"Title", kSeparator, std::string("Label\0Printer", 13)}) + Lines(kNameLines),
       {"Title", "Label", "Label Printer", "Label Printer Driver", "Label USB Printer Monitor", "",
        "MerrowPrinterDriver"}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset per case, since fields filled by the previous case would otherwise be kept.
    InstallerNames = InstallerNamesRecord{};
    EXPECT_TRUE(ReadInstallerNames(Write(c.content).c_str()));
    EXPECT_EQ(c.expected, Current());
  }
}

TEST_F(InstallerNamesTest, FilledFieldsAreKept) {
  // DriverName is filled before reading, so the reader skips it and each following name moves one
  // field later.
  std::snprintf(InstallerNames.DriverName, kNameFieldSize, "%s", "Kept");
  ASSERT_TRUE(ReadInstallerNames(Write(Typical()).c_str()));
  // The shift puts the port name, with its colon, into ProgramFolder, which is emptied.
  const Names expected = {"Title",
                          "Label Printer",
                          "Kept",
                          "Label Printer Driver",
                          "Label USB Printer Monitor",
                          "",
                          "MerrowPrinterDriver"};
  EXPECT_EQ(expected, Current());
}

TEST_F(InstallerNamesTest, FromMemoryTheDataEndsTheLastLine) {
  // Exactly the text's bytes, without a terminator after them: ASan sees any read past.
  const std::string text = Typical().substr(0, Typical().size() - 2);
  const std::vector<unsigned char> bytes(text.begin(), text.end());
  ReadInstallerNames(bytes.data(), bytes.size());
  EXPECT_EQ(kTypical, Current());

  InstallerNames = InstallerNamesRecord{};
  // A null pointer with size zero reads nothing and leaves every field empty.
  ReadInstallerNames(nullptr, 0);
  EXPECT_EQ(Names{}, Current());
}

TEST_F(InstallerNamesTest, MissingFileLeavesTheFieldsEmpty) {
  // A missing file returns false and leaves the record as it was reset.
  EXPECT_FALSE(ReadInstallerNames((dir_ / "absent.txt").string().c_str()));
  EXPECT_EQ(Names{}, Current());
}

}  // namespace
