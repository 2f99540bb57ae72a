// LoadModelTable: the shipped model table and a table of hand-made files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "payload/model_table.h"

namespace fs = std::filesystem;

namespace {

// One line per record, fields in their order, divided by "|".
std::string Describe(const PrinterModel& m) {
  // Joins the fields with "|" in record order. Text fields are read up to their first zero byte
  // and numbers print in decimal, so a zeroed record describes as empty texts and zeros.
  std::string s = m.ModelName;
  auto add = [&s](const std::string& v) { s += "|" + v; };
  add(std::to_string(m.HasCutter));
  add(m.CommandSet);
  add(m.GpdFile);
  add(m.VidPid);
  add(std::to_string(m.Resolution));
  add(m.HardwareID);
  for (int32_t v : {m.PageWidth, m.PageHeight, m.SpeedMin, m.SpeedMax, m.Speed, m.PrintMode, m.Media})
    add(std::to_string(v));
  return s;
}

// The description of an untouched element, used for every slot that a row should not fill.
const std::string kEmpty = Describe(PrinterModel{});

// A full 14-field row with two blanks after each comma; the hardware id is the name plus "_HWID".
std::string Row(const std::string& name, const char* eol = "\r\n") {
  return name + ",  0,  TSC,  TSC.GPD,  vid_3a7c&pid_0001,  203,  " + name +
         "_HWID,  1000,  1500,  2,  6,  4,  1,  2" + eol;
}
// What Row(name) must load to: the blanks after the commas are gone and every field is set.
std::string Model(const std::string& name) {
  return name + "|0|TSC|TSC.GPD|vid_3a7c&pid_0001|203|" + name + "_HWID|1000|1500|2|6|4|1|2";
}

class ModelTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The table is zeroed first, so an empty element in ExpectTable means the load left it
    // untouched.
    std::memset(ModelTable, 0, sizeof(ModelTable));
    dir_ = fs::temp_directory_path() / ("modeltest_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Write(const std::string& content) {
    const fs::path p = dir_ / "PrinterName.txt";
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
  // Elements 1.. hold expected in order; element 0 and the rest are empty.
  static void ExpectTable(const std::vector<std::string>& expected) {
    for (int i = 0; i < kModelTableSize; ++i) {
      // Only elements 1 through expected.size() may hold data. With three expected rows, elements
      // 1 to 3 are compared to them, and element 0 and elements 4 onward to kEmpty.
      const bool used = i >= 1 && i <= static_cast<int>(expected.size());
      EXPECT_EQ(used ? expected[i - 1] : kEmpty, Describe(ModelTable[i])) << "element " << i;
    }
  }
  fs::path dir_;
};

TEST_F(ModelTableTest, ShippedFile) {
  LoadModelTable((std::string(SOURCE_DIR) + "/package/files/PrinterName.txt").c_str());
  EXPECT_EQ("TL420|0|TSC|TSC.GPD|vid_3a7c&pid_0420|203|TL420_USB_Printer|1000|1500|2|6|4|0|0",
            Describe(ModelTable[1]));
  // Models 1 to 11 must have names of 3 to 8 letters or digits, a vid and pid of four lowercase
  // hex digits each, and a hardware id of 13 to 19 characters.
  const std::regex name("[A-Za-z0-9]{3,8}"), vidPid("vid_[0-9a-f]{4}&pid_[0-9a-f]{4}"),
      hardwareId("[A-Za-z0-9_]{13,19}");
  std::set<std::string> vidPids;
  for (int i = 1; i <= 11; ++i) {
    const PrinterModel& m = ModelTable[i];
    SCOPED_TRACE(Describe(m));
    EXPECT_TRUE(std::regex_match(m.ModelName, name));
    EXPECT_TRUE(std::regex_match(m.VidPid, vidPid));
    EXPECT_TRUE(std::regex_match(m.HardwareID, hardwareId));
    // insert reports false for a value already in the set, which catches a repeated vid and pid.
    EXPECT_TRUE(vidPids.insert(m.VidPid).second) << "vid&pid used twice";
    EXPECT_EQ("TSC|TSC.GPD", std::string(m.CommandSet) + "|" + m.GpdFile);
    EXPECT_EQ(0, m.HasCutter);
    EXPECT_EQ(203, m.Resolution);
    EXPECT_TRUE(m.PageWidth >= 720 && m.PageWidth <= 1000);
    EXPECT_TRUE(m.PageHeight == 1350 || m.PageHeight == 1500);
    // The speeds must keep SpeedMin <= Speed <= SpeedMax, with each value inside its own range.
    EXPECT_TRUE(m.SpeedMin >= 1 && m.SpeedMin <= 2 && m.SpeedMin <= m.Speed && m.Speed <= m.SpeedMax &&
                m.SpeedMax <= 10 && m.Speed >= 2 && m.SpeedMax >= 3);
    EXPECT_EQ(0, m.PrintMode);
    EXPECT_EQ(0, m.Media);
  }
  EXPECT_EQ(kEmpty, Describe(ModelTable[0]));
  // No element after the 11th may be filled by the shipped file.
  for (int i = 12; i < kModelTableSize; ++i) EXPECT_EQ(kEmpty, Describe(ModelTable[i])) << "element " << i;
}

// Row n goes to element n, counting from 1. Any line containing "//" uses no element, even when
// the "//" sits inside a field. A blank line uses an element and leaves it empty. Reading a row
// stops at its first empty field, leaving the later fields zero. Leading blanks are dropped, but
// trailing blanks and all-blank fields are kept. A row whose name has trailing blanks, a path, a
// colon, or is "nul.txt" keeps its element empty.
TEST_F(ModelTableTest, FileCases) {
  const std::string n254(254, 'N'), n46(46, 'N');  // the pieces of a 300-character name
  std::string manyRows;
  std::vector<std::string> first31;
  // Forty rows, of which only the first 31 are expected, in elements 1 to 31; rows 32 to 40 must
  // leave no trace.
  for (int i = 1; i <= 40; ++i) {
    manyRows += Row("M" + std::to_string(i));
    if (i <= 31) first31.push_back(Model("M" + std::to_string(i)));
  }
  // A number takes its leading decimal digits after optional white space and a sign. It reads 0
  // when there are none and saturates at 2147483647 and -2147483648, as the TL5 row shows. Texts
  // are cut to their buffers: 63 characters for the name and the vid and pid, 31 for the command
  // set and the hardware id.
  struct Case {
    const char* name;
    std::string content;
    // A 300-character line is read as two rows. The first is a 254-character piece whose name is
    // cut to 63 characters, with nothing else filled. The second is the 46-character rest, which
    // parses as a full row.
    std::vector<std::string> expected;
  } const cases[] = {
      {"rows go to elements 1 on", Row("A") + Row("B"), {Model("A"), Model("B")}},
      {"comments anywhere use no element",
       "// columns\r\n" + Row("A") + "// between\r\n" +
           "C, 0, TSC, TSC//X.GPD, vid_3a7c&pid_0003, 203, C_HWID, 1000, 1500, 2, 6, 4, 0, 0\r\n" + Row("B") +
           "  trailing // note\r\n",
       {Model("A"), Model("B")}},
      {"a blank line uses an element", Row("A") + "\r\n" + Row("B"), {Model("A"), kEmpty, Model("B")}},
      {"the scan stops at the first empty field",
       "TL9,,TSC, TSC.GPD, vid_3a7c&pid_0009, 203, X, 1, 2, 3, 4, 5, 6, 7\r\n"
       ",0,TSC, TSC.GPD, vid_3a7c&pid_0008, 203, X, 1, 2, 3, 4, 5, 6, 7\r\n"
       "TL8, 1, ESC,\r\n",
       {"TL9" + kEmpty, kEmpty, "TL8|1|ESC|||0||0|0|0|0|0|0|0"}},
      {"ten fields",
       "TL7, 1, ESC, E.GPD, vid_3a7c&pid_0007, 300, TL7_HW_ID_000, 800, 1350, 1\r\n",
       {"TL7|1|ESC|E.GPD|vid_3a7c&pid_0007|300|TL7_HW_ID_000|800|1350|1|0|0|0|0"}},
      {"leading spaces go, trailing spaces and all-space fields stay",
       "  TL6,  1 ,   ESC ,TSC.GPD ,   , 203,  H W ,720,1350,1,3,2,0,0\r\n",
       {"TL6|1|ESC |TSC.GPD |   |203|H W |720|1350|1|3|2|0|0"}},
      {"a row without a safe model name keeps its element, empty",
       Row("TL6  ") + Row("..\\..\\Windows\\System32") + Row("nul.txt") + Row("A:B") + "\n" + Row("A", "\n") +
           Row("B"),
       {kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, Model("A"), Model("B")}},
      {"LF line ends",
       "// columns\n" + Row("A", "\n") + Row("B", "\n") + "x // y\n",
       {Model("A"), Model("B")}},
      {"numbers: signs, white space, other characters, limits",
       "TL5, +1, TSC, TSC.GPD, vid_3a7c&pid_0005, -203, TL5_HWID, 12abc, x, 99999999999, -99999999999, \t7, "
       "-, +\r\n",
       {"TL5|1|TSC|TSC.GPD|vid_3a7c&pid_0005|-203|TL5_HWID|12|0|2147483647|-2147483648|7|0|0"}},
      {"a line over 254 characters is read in pieces",
       n254 + n46 + ", 0, TSC, TSC.GPD, vid_3a7c&pid_0001, 203, LONG_HWID, 1000, 1500, 2, 6, 4, 1, 2\r\n",
       {std::string(63, 'N') + kEmpty,
        n46 + "|0|TSC|TSC.GPD|vid_3a7c&pid_0001|203|LONG_HWID|1000|1500|2|6|4|1|2"}},
      {"rows beyond the 31st are ignored", manyRows, first31},
      {"overlong texts are cut to their buffers",
       std::string(100, 'M') + ", 1, " + std::string(40, 'C') +
           ", G.GPD, vid_3a7c&pid_0001, 203, HW, 1, 2, 3, 4, 5, 6, 7\r\n" + "TL4, 1, ESC, G.GPD, " +
           std::string(80, 'V') + ", 203, " + std::string(40, 'H') + ", 1, 2, 3, 4, 5, 6, 7\r\n",
       {std::string(63, 'M') + "|1|" + std::string(31, 'C') + "|G.GPD|vid_3a7c&pid_0001|203|HW|1|2|3|4|5|6|7",
        "TL4|1|ESC|G.GPD|" + std::string(63, 'V') + "|203|" + std::string(31, 'H') + "|1|2|3|4|5|6|7"}},
      {"a zero byte ends the line's text",
       std::string("TL3\0, 0, TSC, TSC.GPD\r\n", 23) + Row("A"),
       {"TL3" + kEmpty, Model("A")}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Zeroed per case, since earlier cases leave data behind.
    std::memset(ModelTable, 0, sizeof(ModelTable));
    LoadModelTable(Write(c.content).c_str());
    ExpectTable(c.expected);
  }
}

TEST_F(ModelTableTest, FromMemoryTheDataEndsTheLastRow) {
  // Exactly the rows' bytes, without a terminator after them: ASan sees any read past.
  std::string text = Row("A") + Row("B");
  // Drops the last CR LF so that row B ends exactly at the data's end and the loader must stop at
  // the given size.
  text.resize(text.size() - 2);
  const std::vector<unsigned char> bytes(text.begin(), text.end());
  LoadModelTable(bytes.data(), bytes.size());
  ExpectTable({Model("A"), Model("B")});

  std::memset(ModelTable, 0, sizeof(ModelTable));
  // Null data with size zero loads nothing.
  LoadModelTable(nullptr, 0);
  ExpectTable({});
}

TEST_F(ModelTableTest, MissingFileLeavesTheTableEmpty) {
  // A missing file loads nothing and leaves the zeroed table as it was.
  LoadModelTable((dir_ / "absent.txt").string().c_str());
  ExpectTable({});
}

}  // namespace
