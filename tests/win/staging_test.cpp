// Extraction into the installation directory, directory creation, the install log's
// bytes on disk, and the staging of driver files into the prefix's real spooler folders.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "install/install_request.h"
#include "install/install_log.h"
#include "install/staging.h"
#include "payload/installer_names.h"
#include "support/wine_fixture.h"

namespace {

using Bytes = std::vector<unsigned char>;

// One package entry: its stored name, which may hold backslashes for subfolders, and its
// uncompressed content.
struct Entry {
  std::string name;
  std::string content;
};

// Appends v low byte first; 35 becomes 23 00 00 00, and -3, once cast, becomes FD FF FF FF.
void PutU32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A package in the embedded format; declaredCount differs from the entries for damaged ones.
Bytes BuildPackage(const std::vector<Entry>& entries, int32_t declaredCount) {
  // Layout: a 4-byte declared count, then for each entry the name length, the compressed length,
  // the name without a terminator, and the zlib stream. The count is written as given, so a
  // package can claim more or fewer entries than it holds.
  Bytes pkg;
  PutU32(pkg, static_cast<uint32_t>(declaredCount));
  for (const Entry& e : entries) {
    // compressBound is the worst case; compress2 writes the real size back into n and the resize
    // trims to it. Empty content still yields a short zlib stream.
    uLongf n = compressBound(static_cast<uLong>(e.content.size()));
    Bytes z(n);
    compress2(z.data(), &n, reinterpret_cast<const Bytef*>(e.content.data()),
              static_cast<uLong>(e.content.size()), Z_DEFAULT_COMPRESSION);
    z.resize(n);
    PutU32(pkg, static_cast<uint32_t>(e.name.size()));
    PutU32(pkg, static_cast<uint32_t>(z.size()));
    pkg.insert(pkg.end(), e.name.begin(), e.name.end());
    pkg.insert(pkg.end(), z.begin(), z.end());
  }
  return pkg;
}

// Binary mode keeps the bytes exact, so "\r\n" is not turned into "\r\r\n"; the ASSERT only leaves
// this helper, not the calling test.
void WriteFile(const std::string& path, const std::string& data) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f) << path;
  std::fwrite(data.data(), 1, data.size(), f);
  std::fclose(f);
}

// False both for a missing path and for a path that is a file.
bool IsDirectory(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// The spooler's driver directory for an environment ("Windows x64" unless named).
std::string DriverDirectory(const char* environment = kDriverEnvironmentX64) {
  // Level 1 returns the plain path. If the call fails, the zeroed buffer yields an empty string,
  // which one test asserts against.
  char dir[256] = {};
  DWORD needed = 0;
  GetPrinterDriverDirectoryA(nullptr, const_cast<char*>(environment), 1, reinterpret_cast<BYTE*>(dir),
                             sizeof(dir), &needed);
  return dir;
}

std::string SystemDirectory() {
  char dir[256] = {};
  GetSystemDirectoryA(dir, sizeof(dir));
  return dir;
}

// A fresh scratch path (no trailing backslash) whose name is not yet taken.
std::string FreshPath(const char* name) {
  // The counter is shared by every call and makes each name unique within the run; if this is the
  // third call, FreshPath("log") ends in "log3".
  static int counter = 0;
  std::string base = MakeScratchDir("staging");
  return base + name + std::to_string(++counter);
}

// Sends the install log to a scratch file for the scope.
class ScratchLog {
 public:
  // Redirects the install log for this object's life. Passing nullptr on destruction sends the log
  // back to its default place, which the log test then writes to.
  ScratchLog() : path_(FreshPath("log") + ".txt") { SetInstallLogPath(path_.c_str()); }
  ~ScratchLog() { SetInstallLogPath(nullptr); }
  std::string Text() const { return ReadWholeFile(path_); }

 private:
  std::string path_;
};

// A request whose package and installation directory are the extraction's.
InstallRequest ExtractionRequest(const Bytes& pkg, const std::string& dir) {
  // The request points into pkg's bytes rather than holding its own, so pkg must outlive the
  // request.
  InstallRequest r{};
  std::strcpy(r.szInstallDir, dir.c_str());
  r.pPackage = pkg.data();
  r.nPackageSize = pkg.size();
  return r;
}

}  // namespace

TEST(InstallLog, TextModeEndsEachMessageInCrCrLf) {
  {
    ScratchLog log;
    // Text-mode writing turns each "\n" into "\r\n", so a format ending in "\r\n" reaches the file
    // as "\r\r\n". Here 35 gives "**** FileCount=35\r\r\n", and %x of 0x2fc0 gives "2fc0".
    WriteInstallLog("**** FileCount=%d\r\n", 35);
    WriteInstallLog("**** Retrace Finish\r\n");
    WriteInstallLog("AddPrinter hPrinter = %x\r\n", 0x2fc0u);
    EXPECT_EQ("**** FileCount=35\r\r\n**** Retrace Finish\r\r\nAddPrinter hPrinter = 2fc0\r\r\n", log.Text());
  }
  // The default place, in the root of drive C:, is appended to as well.
  const std::string fixed = "C:\\InstallPrinter.txt";
  // The block has ended, so ScratchLog has reset the log path. This file is written in binary, so
  // its earlier line keeps a single \r and the new message follows it.
  WriteFile(fixed, "earlier\r\n");
  WriteInstallLog("AddPrinter = %d\r\n", 1796);
  EXPECT_EQ("earlier\r\nAddPrinter = 1796\r\r\n", ReadWholeFile(fixed));
  DeleteFileA(fixed.c_str());
}

TEST(CreateDirectoryPath, CreatesEveryLevelOrRefuses) {
  const DWORD drives = GetLogicalDrives();
  char missingDrive = 0;
  // Searches from Y down to E for a letter with no bit in the drive mask; bit n stands for the
  // letter n places after A, so Y is bit 24.
  for (char d = 'Y'; d > 'D' && !missingDrive; --d) {
    if (!(drives & (1u << (d - 'A')))) missingDrive = d;
  }
  // Without a free letter the missing-drive case cannot be built, so the test stops here.
  ASSERT_NE(0, missingDrive);
  const std::string onMissingDrive = std::string(1, missingDrive) + ":\\labels\\a";

  const std::string base = FreshPath("mkdir");
  // A file named like the base plus "-file" blocks any directory below it, for the last case.
  WriteFile(base + "-file", "x");
  struct Case {
    const char* name;
    std::string path;
    bool result;
    std::string mustExist;     // directory present afterwards
    std::string mustNotExist;  // nothing created there
  } const cases[] = {
      {"three new levels", base + "\\a\\b\\c", true, base + "\\a\\b\\c", ""},
      {"existing path", base + "\\a\\b", true, base + "\\a\\b", ""},
      {"trailing backslash", base + "\\t\\u\\", true, base + "\\t\\u", ""},
      {"blank in a level", base + "\\Program Files\\Label Printer\\LP 72", true,
       base + "\\Program Files\\Label Printer\\LP 72", ""},
      {"no drive letter", "labels\\a", false, "", "labels"},
      {"empty path", "", false, "", ""},
      {"drive missing", onMissingDrive, false, "", ""},
      {"a file in the way", base + "-file\\sub", false, "", base + "-file\\sub"},
  };
  // Cases run in order: "existing path" relies on "three new levels" having made a\b. The relative
  // path must be refused without creating "labels" in the current directory.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.result, CreateDirectoryPath(c.path.c_str())) << c.path;
    if (!c.mustExist.empty()) EXPECT_TRUE(IsDirectory(c.mustExist));
    if (!c.mustNotExist.empty()) EXPECT_FALSE(FileExists(c.mustNotExist));
  }
}

TEST(ExtractAllFiles, WritesEntriesBelowTheInstallationDirectory) {
  const std::vector<Entry> entries = {
      {"plotter.dll", "driver module"},
      {"Inf\\Models\\LP.gpd", "nested two levels"},
      {"Inf\\Install.inf", "one level"},
      {"vANDOR.dll", "legacy 1"},
      {"VANDOR.DLL.X64", "legacy 2"},
      {"Mirabo.dll", "legacy 3"},
      {"mirabo.Dll.x64", "legacy 4"},
      {"Vandor.dll.bak", "not a legacy name"},
      {"empty.txt", ""},
  };
  // Nine entries, declared as nine: subfolders two levels deep, four entries with legacy module
  // names in mixed case, one name that only begins with a legacy name, and an empty file.
  const Bytes pkg = BuildPackage(entries, static_cast<int32_t>(entries.size()));
  // The installation directory itself does not exist yet either.
  const std::string dir = FreshPath("install") + "\\Label Printer\\LP 72";

  ScratchLog log;
  ExtractAllFiles(ExtractionRequest(pkg, dir));
  // A successful extraction logs only the declared count and the finish line, nothing per file.
  EXPECT_EQ("**** FileCount=9\r\r\n**** Retrace Finish\r\r\n", log.Text());

  struct Expect {
    const char* file;
    const char* content;
  } const expected[] = {
      {"plotter.dll", "driver module"},  {"Inf\\Models\\LP.gpd", "nested two levels"},
      {"Inf\\Install.inf", "one level"}, {"Quillet.dll", "legacy 1"},
      {"Quillet.dll.x64", "legacy 2"},   {"Tessin.dll", "legacy 3"},
      {"Tessin.dll.x64", "legacy 4"},    {"Vandor.dll.bak", "not a legacy name"},
      {"empty.txt", ""},
  };
  // Each legacy entry, whatever the case of its name and of its .x64 suffix, lands under its new
  // name with a lower-case suffix. The .bak name and the other entries keep their stored names,
  // and the empty entry makes an empty file.
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.file);
    const std::string path = dir + "\\" + e.file;
    EXPECT_TRUE(FileExists(path));
    EXPECT_EQ(e.content, ReadWholeFile(path));
  }
  // None of the old names may exist beside the renamed files.
  for (const char* legacy : {"Vandor.dll", "Vandor.dll.x64", "Mirabo.dll", "Mirabo.dll.x64"}) {
    EXPECT_FALSE(FileExists(dir + "\\" + legacy)) << legacy << " is written under its new name";
  }
}

TEST(ExtractAllFiles, EmptyOrShortPackages) {
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    int32_t declared;
    const char* log;
    std::vector<std::string> files;
  } const cases[] = {
      {"empty package", {}, 0, "**** FileCount=0\r\r\n**** Retrace Finish\r\r\n", {}},
      {"negative count", {}, -3, "**** FileCount=-3\r\r\n**** Retrace Finish\r\r\n", {}},
      // The walk stops where the package ends instead of reading past it.
      {"count larger than the entries", {{"one.txt", "1"}}, 4,
       "**** FileCount=4\r\r\n**** Retrace Finish\r\r\n", {"one.txt"}},
  };
  // A negative count is logged as given and extracts nothing. A count of 4 with one entry writes
  // that entry and stops at the package's end.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes pkg = BuildPackage(c.entries, c.declared);
    const std::string dir = FreshPath("short");
    ScratchLog log;
    ExtractAllFiles(ExtractionRequest(pkg, dir));
    EXPECT_EQ(c.log, log.Text());
    // The directory appears only when at least one entry is written, so the two empty cases must
    // leave it absent.
    EXPECT_EQ(!c.files.empty(), IsDirectory(dir)) << "the directory is made only for a written entry";
    for (const std::string& f : c.files) EXPECT_TRUE(FileExists(dir + "\\" + f)) << f;
  }
}

namespace {

// An installation directory as the extraction leaves it, with both twins of each module.
struct StagingSource {
  std::string dir;
  std::string inf;

  // Every module gets the content "content of <name>", so the bytes of each staged file show which
  // source it was copied from. SMCHISMPL.DLL alone has no .x64 twin. Install.inf holds PrinterName
  // placeholders that the staging must replace with the model.
  explicit StagingSource(const char* name, bool withInfDir = true) : dir(FreshPath(name)) {
    CreateDirectoryA(dir.c_str(), nullptr);
    inf = dir + "\\Inf";
    if (withInfDir) CreateDirectoryA(inf.c_str(), nullptr);
    for (const char* f : {"plotui.dll", "plotui.dll.x64", "plotter.dll", "plotter.dll.x64", "ENGLISH.DLL",
                          "ENGLISH.DLL.x64", "SMCHISMPL.DLL", "Image.dll", "Image.dll.x64", "BrevikPrinterMon.dll",
                          "BrevikPrinterMon.dll.x64", "BrevikPrinterMonUI.dll", "BrevikPrinterMonUI.dll.x64"}) {
      WriteFile(dir + "\\" + f, std::string("content of ") + f);
    }
    WriteFile(dir + "\\Install.inf", "[Strings]\r\nModel=\"PrinterName\"\r\nDriver=PrinterName Driver\r\n");
  }
  std::string Content(const char* f) const { return std::string("content of ") + f; }
};

// The model name holds a space, so staged names such as "LP 72UI.dll" check that the space is kept
// intact.
const char kModel[] = "LP 72";
// Install.inf after staging, with both PrinterName placeholders replaced by the model name.
const char kRewrittenInf[] = "[Strings]\r\nModel=\"LP 72\"\r\nDriver=LP 72 Driver\r\n";

const char kMonitorFilePrefix[] = "Label Printer";

// A request for the test model with the names the staging reads.
InstallRequest StagingRequest(const std::string& installDir) {
  // Only the model, the installation directory, the monitor prefix and the language module name
  // are set; every other field stays zero.
  InstallRequest r{};
  std::strcpy(r.szModelName, kModel);
  std::strcpy(r.szInstallDir, installDir.c_str());
  std::strcpy(r.Names.MonitorFilePrefix, kMonitorFilePrefix);
  std::strcpy(r.Names.LanguageDll, "ENGLISH.DLL");
  return r;
}

void RemoveStagedOutputs(const std::string& driverDir, const std::string& systemDir) {
  // The spooler and system folders outlive each test, so copies from an earlier run are deleted
  // first; a file that is not there is simply skipped.
  for (const char* f : {"LP 72UI.dll", "LP 72Drv.dll"}) DeleteFileA((driverDir + "\\" + f).c_str());
  for (const char* f : {"ENGLISH.DLL", "SMCHISMPL.DLL", "SMCHITRAD.DLL", "SMENGLISH.DLL", "Image.dll"}) {
    DeleteFileA((driverDir + "\\3\\" + f).c_str());
  }
  for (const char* f : {"Label PrinterMon.dll", "Label PrinterMonUI.dll"}) {
    DeleteFileA((systemDir + "\\" + f).c_str());
  }
}

}  // namespace

TEST(StageDriverFiles, X64PlacesTheTwinsInTheSpoolerFolders) {
  const std::string driverDir = DriverDirectory();
  const std::string systemDir = SystemDirectory();
  ASSERT_FALSE(driverDir.empty());
  // The x64 staging writes into a "3" subfolder of the driver directory, which must already exist
  // here.
  ASSERT_TRUE(IsDirectory(driverDir + "\\3")) << "the prefix has a version-3 folder";
  RemoveStagedOutputs(driverDir, systemDir);
  const StagingSource src("x64");

  StagedDriver staged;
  ScratchLog log;
  ASSERT_TRUE(StageDriverFilesX64(StagingRequest(src.dir), staged));
  // A successful staging writes nothing to the install log.
  EXPECT_EQ("", log.Text());

  EXPECT_EQ(driverDir, staged.szDriverDirectory);
  EXPECT_EQ(src.inf, staged.szInfDirectory);
  EXPECT_STREQ("LP 72UI.dll", staged.szUiFile);
  EXPECT_STREQ("LP 72Drv.dll", staged.szDriverFile);
  EXPECT_STREQ("LP 72GPC.pcd", staged.szDataFile);

  // On x64 each module is taken from its .x64 twin. The language module goes to the 3 folder under
  // its plain name. The UI and driver modules get the model's names in both the driver folder and
  // the Inf folder. The inf is renamed after the model, and the monitor modules go to the system
  // folder under the monitor prefix.
  struct Expect {
    std::string path;
    std::string content;
  } const expected[] = {
      {driverDir + "\\3\\ENGLISH.DLL", src.Content("ENGLISH.DLL.x64")},
      {driverDir + "\\LP 72UI.dll", src.Content("plotui.dll.x64")},
      {driverDir + "\\LP 72Drv.dll", src.Content("plotter.dll.x64")},
      {src.inf + "\\LP 72UI.dll", src.Content("plotui.dll.x64")},
      {src.inf + "\\LP 72Drv.dll", src.Content("plotter.dll.x64")},
      {src.inf + "\\LP 72.inf", kRewrittenInf},
      {systemDir + "\\Label PrinterMon.dll", src.Content("BrevikPrinterMon.dll.x64")},
      {systemDir + "\\Label PrinterMonUI.dll", src.Content("BrevikPrinterMonUI.dll.x64")},
  };
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.path);
    EXPECT_TRUE(FileExists(e.path));
    EXPECT_EQ(e.content, ReadWholeFile(e.path));
  }
  // The UI and driver modules leave the installation directory in both variants; the monitor
  // modules leave it only in their .x64 variant.
  for (const char* gone : {"plotui.dll", "plotui.dll.x64", "plotter.dll", "plotter.dll.x64",
                           "BrevikPrinterMon.dll.x64", "BrevikPrinterMonUI.dll.x64"}) {
    EXPECT_FALSE(FileExists(src.dir + "\\" + gone)) << gone << " is removed from the installation directory";
  }
  // The 32-bit monitor modules and the .x64 twins of the language and drawing modules stay behind.
  for (const char* kept : {"BrevikPrinterMon.dll", "BrevikPrinterMonUI.dll", "ENGLISH.DLL.x64", "Image.dll.x64"}) {
    EXPECT_TRUE(FileExists(src.dir + "\\" + kept)) << kept << " stays for the clean-up";
  }
  EXPECT_FALSE(FileExists(driverDir + "\\3\\Image.dll")) << "the drawing library is not staged on 64-bit";

}

TEST(StageDriverFiles, X86StagesThePlainFilesAndNoMonitor) {
  // The 32-bit driver's files go to the 32-bit environment's directory.
  const std::string driverDir = DriverDirectory(kDriverEnvironmentX86);
  // Windows has the version-3 folder of both environments; a fresh Wine prefix only the x64 one.
  CreateDirectoryA(driverDir.c_str(), nullptr);
  // These calls only fail where the folders already exist, so they are harmless on a system that
  // has them.
  CreateDirectoryA((driverDir + "\\3").c_str(), nullptr);
  const std::string systemDir = SystemDirectory();
  RemoveStagedOutputs(driverDir, systemDir);
  const StagingSource src("x86");

  StagedDriver staged;
  ScratchLog log;
  // With a trailing backslash the Inf directory gets no second one.
  ASSERT_TRUE(StageDriverFilesX86(StagingRequest(src.dir + "\\"), staged));
  EXPECT_EQ("", log.Text());
  EXPECT_EQ(src.inf, staged.szInfDirectory);
  EXPECT_EQ(driverDir, staged.szDriverDirectory);

  // On x86 the plain files are used: SMCHISMPL.DLL and Image.dll go to both the 3 folder and Inf
  // under their own names, and the UI and driver modules get the model's names as on x64.
  struct Expect {
    std::string path;
    std::string content;
  } const expected[] = {
      {driverDir + "\\3\\SMCHISMPL.DLL", src.Content("SMCHISMPL.DLL")},
      {src.inf + "\\SMCHISMPL.DLL", src.Content("SMCHISMPL.DLL")},
      {driverDir + "\\3\\Image.dll", src.Content("Image.dll")},
      {src.inf + "\\Image.dll", src.Content("Image.dll")},
      {driverDir + "\\LP 72UI.dll", src.Content("plotui.dll")},
      {driverDir + "\\LP 72Drv.dll", src.Content("plotter.dll")},
      {src.inf + "\\LP 72UI.dll", src.Content("plotui.dll")},
      {src.inf + "\\LP 72Drv.dll", src.Content("plotter.dll")},
      {src.inf + "\\LP 72.inf", kRewrittenInf},
  };
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.path);
    EXPECT_TRUE(FileExists(e.path));
    EXPECT_EQ(e.content, ReadWholeFile(e.path));
  }
  // Neither the language module named in the request nor the other language files reach the 3
  // folder.
  for (const char* absent : {"\\3\\SMCHITRAD.DLL", "\\3\\SMENGLISH.DLL", "\\3\\ENGLISH.DLL"}) {
    EXPECT_FALSE(FileExists(driverDir + absent)) << absent;
  }
  // All four UI and driver variants still leave the installation directory.
  for (const char* gone : {"plotui.dll", "plotui.dll.x64", "plotter.dll", "plotter.dll.x64"}) {
    EXPECT_FALSE(FileExists(src.dir + "\\" + gone)) << gone;
  }
  // The 32-bit path leaves the monitor modules where they are.
  for (const char* kept : {"BrevikPrinterMon.dll", "BrevikPrinterMon.dll.x64", "BrevikPrinterMonUI.dll",
                           "BrevikPrinterMonUI.dll.x64"}) {
    EXPECT_TRUE(FileExists(src.dir + "\\" + kept)) << kept;
  }
  EXPECT_FALSE(FileExists(systemDir + "\\Label PrinterMon.dll"));
  EXPECT_FALSE(FileExists(systemDir + "\\Label PrinterMonUI.dll"));
}

TEST(StageDriverFiles, WithoutInfDirectoryTheDriverDirectoryIsStillFilled) {
  const std::string driverDir = DriverDirectory();
  RemoveStagedOutputs(driverDir, SystemDirectory());
  const StagingSource src("noinf", false);

  StagedDriver staged;
  ASSERT_TRUE(StageDriverFilesX64(StagingRequest(src.dir), staged));
  EXPECT_EQ(src.Content("plotter.dll.x64"), ReadWholeFile(driverDir + "\\LP 72Drv.dll"));
  EXPECT_FALSE(FileExists(src.inf)) << "the staging does not make the Inf directory";
  // The x64 twin is still removed from the installation directory after its copy.
  EXPECT_FALSE(FileExists(src.dir + "\\plotter.dll.x64"));
}

namespace {

// Stand-ins for the redirection switch: they record the order of events.
struct RedirectionLog {
  bool disableSucceeds = true;
  int disables = 0;
  int reverts = 0;
  PVOID revertedWith = nullptr;
  bool monitorPlacedBeforeRevert = false;
  std::string monitorTarget;
} g_redirection;

// Counts every call, failing ones included. On success it hands out the marker 0x5A, which the
// code under test must pass back unchanged to the revert.
BOOL WINAPI FakeDisable(PVOID* previous) {
  ++g_redirection.disables;
  if (!g_redirection.disableSucceeds) return FALSE;
  *previous = reinterpret_cast<PVOID>(0x5A);
  return TRUE;
}

BOOL WINAPI FakeRevert(PVOID previous) {
  ++g_redirection.reverts;
  g_redirection.revertedWith = previous;
  // Checked at the moment of the revert: if the UI monitor module already exists then, the copies
  // happened while redirection was still off.
  g_redirection.monitorPlacedBeforeRevert = FileExists(g_redirection.monitorTarget);
  return TRUE;
}

}  // namespace

TEST(StageMonitorFilesX64, SwitchesRedirectionOffAroundTheCopiesAndRestoresIt) {
  const std::string systemDir = SystemDirectory();
  struct Case {
    const char* name;
    Wow64DisableFsRedirectionFn disable;
    Wow64RevertFsRedirectionFn revert;
    bool disableSucceeds;
    int disables, reverts;
  } const cases[] = {
      {"switch available", FakeDisable, FakeRevert, true, 1, 1},
      {"switching off fails: nothing to restore", FakeDisable, FakeRevert, false, 1, 0},
      {"no switch in kernel32", nullptr, nullptr, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RemoveStagedOutputs(DriverDirectory(), systemDir);
    const StagingSource src("monitor");
    // A fresh record for each case, so counts and the stored marker from the previous case cannot
    // carry over.
    g_redirection = RedirectionLog{};
    g_redirection.disableSucceeds = c.disableSucceeds;
    g_redirection.monitorTarget = systemDir + "\\Label PrinterMonUI.dll";

    // Whether the switch is missing, fails or works, both monitor modules must be copied from
    // their .x64 twins and the twins removed; only the call counts differ.
    StageMonitorFilesX64(src.dir.c_str(), kMonitorFilePrefix, c.disable, c.revert);
    EXPECT_EQ(c.disables, g_redirection.disables);
    EXPECT_EQ(c.reverts, g_redirection.reverts);
    if (c.reverts) {
      EXPECT_EQ(reinterpret_cast<PVOID>(0x5A), g_redirection.revertedWith) << "the kept value";
      EXPECT_TRUE(g_redirection.monitorPlacedBeforeRevert) << "copied while redirection was off";
    }
    EXPECT_EQ(src.Content("BrevikPrinterMon.dll.x64"), ReadWholeFile(systemDir + "\\Label PrinterMon.dll"));
    EXPECT_EQ(src.Content("BrevikPrinterMonUI.dll.x64"), ReadWholeFile(systemDir + "\\Label PrinterMonUI.dll"));
    EXPECT_FALSE(FileExists(src.dir + "\\BrevikPrinterMon.dll.x64"));
    EXPECT_TRUE(FileExists(src.dir + "\\BrevikPrinterMon.dll")) << "the 32-bit module stays";
  }
}
