// The uninstaller: its command line, the checks on what it reads, the removal steps
// called directly, and the real program removing what the real installer installed,
// against the spooler, registry, shell and files of the test's prefix.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "detect/port_dlg.h"
#include "install/uninstall.h"
#include "support/install_setup.h"
#include "support/programs.h"
#include "tools/usbsim/usb_sim.h"
#include "uninstaller/options.h"
#include "uninstaller/removal.h"
#include "version.h"

namespace {

// The log file that the real installer and uninstaller write to. Each run adds lines to it, as the
// two bad runs below show by leaving two lines, so tests delete it before the run whose lines they
// then read with LogLines.
constexpr char kLog[] = "C:\\InstallPrinter.txt";

// ---------------------------------------------------------------- helpers

std::wstring StartMenuFolder(const char* model) { return StartMenu() + L"\\" + WideOf(model) + L" Printer Driver"; }

// The uninstaller this build packs, written to a scratch folder once.
std::string BuiltUninstaller() {
  // The static lambda runs once per test process. Every later call returns the same path without
  // extracting again.
  static const std::string path = [] {
    const std::string p = MakeScratchDir("built-uninstaller") + "Uninstaller.exe";
    // An empty path means the extraction failed. The static keeps that result, so later calls do
    // not retry it, and callers that need the program assert it is non-empty.
    return ExtractPackageEntry("Uninstaller.exe", p) ? p : std::string();
  }();
  return path;
}

// Polls until check() holds; false after the limit. The finishing copy ends after the
// uninstaller that started it, so the test waits for what it leaves.
template <class Check>
bool Eventually(Check check, DWORD limitMs = 30000) {
  // The check runs every 100 ms. With the default 30000 ms limit that is 300 checks inside the
  // loop.
  for (DWORD waited = 0; waited < limitMs; waited += 100) {
    if (check()) return true;
    Sleep(100);
  }
  // One last check after the limit. A condition that became true during the final sleep still
  // counts as success.
  return check();
}

// Returns every non-empty string of the multi-string value. That is each source path and each
// non-empty rename target, with no pairing kept. A missing key or value gives an empty list.
std::vector<std::wstring> PendingRemovals() {
  std::vector<std::wstring> entries;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0, KEY_READ,
                    &key) != ERROR_SUCCESS)
    return entries;
  DWORD size = 0;
  if (RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
    // The first query only reports the byte size. Two extra zeroed characters keep a terminator
    // inside the buffer, so the wcslen walk below stops within it even if the stored data lacks
    // its final nulls.
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 2, L'\0');
    RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()),
                     &size);
    // Pairs of source and target; a deletion's target is empty.
    const wchar_t* end = data.data() + size / sizeof(wchar_t);
    // Each step skips one null-terminated string. Empty strings, which are deletion targets and
    // the list's terminator, are stepped over and not collected.
    for (const wchar_t* p = data.data(); p < end; p += std::wcslen(p) + 1)
      if (*p) entries.push_back(p);
  }
  RegCloseKey(key);
  return entries;
}

// True when any pending entry contains the path, ignoring letter case.
bool PendingRemoval(const std::wstring& path) {
  std::wstring lower = path;
  // Both sides are lowered in place, so entries recorded in another letter case still match.
  CharLowerW(&lower[0]);
  for (std::wstring entry : PendingRemovals()) {
    CharLowerW(&entry[0]);
    if (entry.find(lower) != std::wstring::npos) return true;
  }
  return false;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A missing value, or one that is not a REG_DWORD, gives 0xFFFFFFFF. A stored 0 therefore stays
// distinguishable from absence.
DWORD KeyDword(const std::wstring& subkey, const wchar_t* name) {
  DWORD value = 0, size = sizeof(value);
  if (RegGetValueW(HKEY_LOCAL_MACHINE, subkey.c_str(), name, RRF_RT_REG_DWORD, nullptr,
                   &value, &size) != ERROR_SUCCESS)
    return 0xFFFFFFFFu;
  return value;
}

// Reads a string value of up to MAX_PATH characters under HKEY_LOCAL_MACHINE.
std::wstring KeyText(const std::wstring& subkey, const wchar_t* name) {
  wchar_t text[MAX_PATH] = {};
  DWORD size = sizeof(text);
  if (RegGetValueW(HKEY_LOCAL_MACHINE, subkey.c_str(), name, RRF_RT_REG_SZ, nullptr, text,
                   &size) != ERROR_SUCCESS)
    return L"<missing>";
  return text;
}

bool KeyExists(const std::wstring& subkey) {
  HKEY key = nullptr;
  // KEY_WOW64_64KEY opens the 64-bit view, the same view SetKeyText creates keys in and
  // RegDeleteKeyEx deletes from in these tests.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

// CREATE_ALWAYS replaces an existing file, so the file ends up exactly size bytes of 'x'. The
// assertion returns from this void helper early and marks the test failed.
void WriteFileOfSize(const std::wstring& path, size_t size) {
  const fw::ScopedHandle file(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_NE(INVALID_HANDLE_VALUE, file.get()) << fw::ToAnsi(path.c_str());
  const std::string bytes(size, 'x');
  DWORD written = 0;
  WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// ANSI overload for callers that build paths as narrow strings.
void WriteFileOfSize(const std::string& path, size_t size) { WriteFileOfSize(WideOf(path), size); }

// Any readable attributes count, so a directory also makes this true.
bool FileExistsW(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Creates the key if it is missing, in the 64-bit view, and sets one string value.
void SetKeyText(const std::string& subkey, const char* name, const std::string& text) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, nullptr, 0,
                                           KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &key, nullptr));
  // The byte count includes the terminating null that REG_SZ data carries.
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>(text.size() + 1));
  RegCloseKey(key);
}

// The traditional Chinese language module of the package: it holds mode 1's names.
HMODULE TraditionalTexts() {
  // Extracted and loaded once per process and never freed. A failed extraction leaves a null
  // module that every later call returns.
  static const HMODULE module = [] {
    const std::string path = MakeScratchDir("texts") + "CHITRAD.DLL";
    if (!ExtractPackageEntry("CHITRAD.DLL.x64", path)) return HMODULE{};
    // Loaded only as data and image resources: no code of the module runs, and removal code can
    // read its strings for the Chinese names.
    return LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  }();
  return module;
}

// ---------------------------------------------------------------- command line

TEST(UninstallerCommandLine, SwitchesAndTheFinishingCopysOwn) {
  // One command line, the four flags ParseUninstallOptions must report for it, and whether it must
  // be accepted at all.
  struct Case {
    std::vector<std::wstring> args;
    bool ok, quiet, help, finishing;
  } const cases[] = {
      {{}, true, false, false, false},
      {{L"/S"}, true, true, false, false},
      {{L"-quiet"}, true, true, false, false},
      {{L"/QUIET", L"/s"}, true, true, false, false},
      {{L"/?"}, true, false, true, false},
      {{L"-Help"}, true, false, true, false},
      {{L"/S", L"/bogus"}, false, true, false, false},
      {{L"uninstall"}, false, false, false, false},
      {{L"/S=1"}, false, false, false, false},
      {{L"/internal-finish-after-process=1234", L"/internal-finish-folder=C:\\x"}, true, true, false, true},
      // The internal switches only together, on their own, and with a handle number.
      {{L"/internal-finish-after-process=1234"}, false, false, false, false},
      {{L"/internal-finish-folder=C:\\x"}, false, false, false, false},
      {{L"/S", L"/internal-finish-after-process=1", L"/internal-finish-folder=C:\\x"}, false, false, false, false},
      {{L"/internal-finish-after-process=12ab", L"/internal-finish-folder=C:\\x"}, false, false, false, false},
      {{L"/internal-finish-after-process=0", L"/internal-finish-folder=C:\\x"}, false, false, false, false},
  };
  // The arguments are joined only for the trace message. The parser itself receives them as
  // separate strings.
  for (const Case& c : cases) {
    std::wstring line;
    for (const std::wstring& a : c.args) line += a + L" ";
    SCOPED_TRACE(testing::PrintToString(line));
    const UninstallOptions o = ParseUninstallOptions(c.args);
    EXPECT_EQ(c.ok, o.ok);
    EXPECT_EQ(c.quiet, o.quiet);
    EXPECT_EQ(c.help, o.help);
    EXPECT_EQ(c.finishing, o.finishing);
  }
  // What the ending uninstaller passes is read back as it was meant.
  const std::wstring folder = L"C:\\Program Files\\MerrowPrinterDriver\\TL420";
  int argc = 0;
  // CommandLineToArgvW takes its first token as the program path, so one token is put in front and
  // skipped at argv + 1. A folder with spaces then proves FinishingArguments quotes it into a
  // single argument.
  LPWSTR* argv = CommandLineToArgvW((L"x " + FinishingArguments(4242, folder)).c_str(), &argc);
  ASSERT_NE(nullptr, argv);
  const UninstallOptions o = ParseUninstallOptions(std::vector<std::wstring>(argv + 1, argv + argc));
  // The vector has copied the strings by now, so the block CommandLineToArgvW allocated can be
  // freed.
  LocalFree(argv);
  EXPECT_TRUE(o.finishing);
  // The process number and folder come back unchanged: 4242 and the full path with its spaces.
  EXPECT_EQ(4242u, o.originalProcess);
  EXPECT_EQ(folder, o.folder);
}

// Runs the packed program twice. Each run must exit with code 2 and log the same bad-command-line
// line.
TEST(UninstallerCommandLine, UsageAndBadLinesFromTheRealProgram) {
  const std::string exe = BuiltUninstaller();
  ASSERT_FALSE(exe.empty());
  // Removing the log first makes the comparison below see exactly the two lines of these two runs.
  DeleteFileA(kLog);
  // A copy outside the Windows folder's Temp takes no internal switches.
  EXPECT_EQ(2, RunToEnd(exe, FinishingArguments(1234, L"C:\\nowhere")));
  EXPECT_EQ(2, RunToEnd(exe, L"/S /bogus"));
  EXPECT_EQ(std::vector<std::string>({"**** Uninstall=2 bad command line", "**** Uninstall=2 bad command line"}),
            LogLines(kLog));
}

// ---------------------------------------------------------------- checks on what is read

class RemovalPlacesTest : public ::testing::Test {
 protected:
  // Builds a private tree for each test: a programs folder with Vendor\TL420, two Start-menu
  // roots, and a folder outside both that holds a TL420 folder for the rejected cases.
  void SetUp() override {
    root_ = WideOf(MakeScratchDir("places"));
    // MakeScratchDir's path ends in a separator, as the finishing test also relies on. Dropping it
    // lets each place be built with one explicit backslash.
    root_.pop_back();
    places_.programFiles = root_ + L"\\pf";
    places_.startMenus = {root_ + L"\\menu", root_ + L"\\common"};
    // The traditional Chinese names come from this module, so the removal checks can recognise
    // folders and shortcuts of that language mode.
    places_.textModule = TraditionalTexts();
    // CreateDirectoryW fails harmlessly for folders already present. Parents are listed before
    // children so each creation succeeds.
    for (const std::wstring& dir : {places_.programFiles, places_.programFiles + L"\\Vendor",
                                    places_.programFiles + L"\\Vendor\\TL420", places_.startMenus[0],
                                    places_.startMenus[1], root_ + L"\\elsewhere", root_ + L"\\elsewhere\\TL420"})
      CreateDirectoryW(dir.c_str(), nullptr);
  }
  // The scratch folder without its trailing separator.
  std::wstring root_;
  // The places each test starts from. Tests copy or change it to set ownFolder and ownExe.
  RemovalPlaces places_;
};

TEST_F(RemovalPlacesTest, StartMenuFoldersAreOnlyThoseTheInstallerMakes) {
  const std::wstring menu = places_.startMenus[0], common = places_.startMenus[1];
  struct Case {
    std::wstring folder;
    bool accepted;
  } const cases[] = {
      {menu + L"\\TL420 Printer Driver", true},
      {common + L"\\tl420 printer driver", true},
      {menu + L"\\TL420 打印机驱动", true},
      {menu + L"\\TL420 打印機驅動", true},
      {menu + L"\\TL420 Printer Driver\\", true},
      {menu + L"\\Programs\\..\\TL420 Printer Driver", true},
      {menu + L"\\Programs\\TL420 Printer Driver", false},
      {menu + L"\\TL420 Printer Driver\\..", false},
      {menu + L"\\TL421 Printer Driver", false},
      {menu + L"\\TL420 Printer Drivers", false},
      {menu, false},
      {root_ + L"\\elsewhere\\TL420 Printer Driver", false},
      {L"TL420 Printer Driver", false},
      {L"\\\\server\\share\\TL420 Printer Driver", false},
      {L"\\\\?\\" + menu + L"\\TL420 Printer Driver", false},
      {L"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.accepted, IsStartMenuFolder(c.folder, L"TL420", places_)) << testing::PrintToString(c.folder);

  // The shortcut, by the same rule, in such a folder only.
  const Case shortcuts[] = {
      {menu + L"\\TL420 Printer Driver\\Uninstall Printer Driver.lnk", true},
      {menu + L"\\TL420 打印机驱动\\卸载 打印机驱动.lnk", true},
      {menu + L"\\TL420 打印機驅動\\卸載 打印機驅動.lnk", true},
      {menu + L"\\TL420 Printer Driver\\Other.lnk", false},
      {menu + L"\\Uninstall Printer Driver.lnk", false},
      {root_ + L"\\elsewhere\\TL420 Printer Driver\\Uninstall Printer Driver.lnk", false},
  };
  // A shortcut is accepted only by its per-language uninstall name and only inside a folder the
  // rule above accepts. Other .lnk files and shortcuts elsewhere are refused.
  for (const Case& c : shortcuts)
    EXPECT_EQ(c.accepted, IsUninstallShortcut(c.folder, L"TL420", places_)) << testing::PrintToString(c.folder);
}

TEST_F(RemovalPlacesTest, TheInstallationFolderIsTheProgramsOwnWhereTheInstallerPutsIt) {
  struct Case {
    std::wstring ownFolder;
    const wchar_t* model;
    bool accepted;
  } const cases[] = {
      {places_.programFiles + L"\\Vendor\\TL420", L"TL420", true},
      {places_.programFiles + L"\\Vendor\\TL420", L"tl420", true},
      {places_.programFiles + L"\\Vendor\\TL420", L"TL421", false},
      {places_.programFiles + L"\\Vendor", L"Vendor", false},
      {places_.programFiles + L"\\Vendor\\Missing", L"Missing", false},
      {root_ + L"\\elsewhere\\TL420", L"TL420", false},
      {L"", L"TL420", false},
  };
  // A folder is accepted only when it is programFiles\<vendor>\<model>, matched without regard to
  // case, and exists. One level up, another model, a missing folder, another root or an empty path
  // are refused.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.ownFolder));
    // Each case works on a copy, so its ownFolder does not carry into the next case.
    RemovalPlaces places = places_;
    places.ownFolder = CanonicalPath(c.ownFolder);
    EXPECT_EQ(c.accepted, IsInstallationFolder(c.model, places));
  }
}

TEST_F(RemovalPlacesTest, TheRecordComesFromTheSettingsFileOrTheKeyThatConfirmsTheFolder) {
  // 256 characters; per its case this name must be refused when only the settings file gives it.
  const std::string longName(256, 'a');
  const char* const kLongName = longName.c_str();
  const std::string folder = fw::ToAnsi((places_.programFiles + L"\\Vendor\\TL420").c_str());
  const std::string ini = folder + "\\Uninstall.ini";
  struct Case {
    const char* name;
    const char* iniModel;  // null: no settings file
    const char* keyModel;  // null: no key; the key's PrinterName
    bool found;
    const wchar_t* model;
  } const cases[] = {
      {"file and key", "TL420", "TL420", true, L"TL420"},
      {"file only", "TL420", nullptr, true, L"TL420"},
      {"key only", nullptr, "TL420", true, L"TL420"},
      {"neither", nullptr, nullptr, false, L""},
      {"key of another printer", nullptr, "TL999", false, L""},
      {"unsafe name in the file, no key", "..\\..\\Windows", nullptr, false, L""},
      {"name too long for the installer's buffers, no key", kLongName, nullptr, false, L""},
      {"device name in the file, key confirms the folder", "CON", "TL420", true, L"TL420"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with neither the settings file nor the key, so nothing from the previous
    // case is read.
    DeleteFileA(ini.c_str());
    RegDeleteKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\TL420", KEY_WOW64_64KEY, 0);
    // The section and value name the installer's settings file carries the model under.
    if (c.iniModel) WritePrivateProfileStringA("Print Settings", "PrinterName", c.iniModel, ini.c_str());
    if (c.keyModel) {
      SetKeyText("SOFTWARE\\TL420", "PrinterName", c.keyModel);
      // The key also names the installation folder, the same one as ownFolder below. Going by the
      // cases, the key of another printer confirms nothing.
      SetKeyText("SOFTWARE\\TL420", "Program Directory", folder);
      SetKeyText("SOFTWARE\\TL420", "StartMenuDir", "C:\\menu\\TL420 Printer Driver");
    }
    RemovalPlaces places = places_;
    places.ownFolder = CanonicalPath(WideOf(folder));
    UninstallRecord record;
    // Going by the cases, the key alone is enough, and it wins over an unusable name in the file,
    // as with CON. An unsafe or overlong name in the file with no key finds no record.
    EXPECT_EQ(c.found, ReadUninstallRecord(places, record));
    if (!c.found) continue;
    EXPECT_STREQ(c.model, record.szModelName);
    EXPECT_EQ(c.keyModel != nullptr, record.bKeyFound);
    EXPECT_EQ(c.keyModel ? WideOf(folder) : L"", record.szProgramDirectory);
    // The directory and Start-menu folder come only from the key. With the file alone they stay
    // empty.
    EXPECT_EQ(c.keyModel ? L"C:\\menu\\TL420 Printer Driver" : L"", std::wstring(record.szStartMenuDir));
  }
  // The loop's last case leaves the key behind, so it is deleted here.
  RegDeleteKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\TL420", KEY_WOW64_64KEY, 0);
}

// What the removal leaves of things that are not the installer's: another model's key and
// entry, a file the user put in the Start-menu folder, the running program itself.
TEST_F(RemovalPlacesTest, RemovesOnlyWhatTheInstallerMade) {
  // The fixture's own places are changed here, since this test calls the removal directly.
  const std::wstring folder = places_.programFiles + L"\\Vendor\\TL420";
  places_.ownFolder = CanonicalPath(folder);
  // The running program's file, which the removal must leave in place.
  places_.ownExe = places_.ownFolder + L"\\Uninstaller.exe";
  const std::string dir = fw::ToAnsi(folder.c_str());
  // Creating Inf on each pass is harmless. After the first pass CreateDirectoryA simply fails
  // because the folder exists.
  for (const char* f : {"Uninstaller.exe", "Uninstall.ini", "Uninstall.txt", "Inf\\TL420.inf", "Inf\\TL420UI.dll"}) {
    CreateDirectoryA((dir + "\\Inf").c_str(), nullptr);
    WriteFileOfSize(dir + "\\" + f, 10);
  }
  // TL421's key and installed-apps entry belong to another model, so they must survive the
  // removal.
  SetKeyText("SOFTWARE\\TL420", "PrinterName", "TL420");
  SetKeyText("SOFTWARE\\TL421", "PrinterName", "TL421");
  SetKeyText(fw::ToAnsi(InstalledAppKey(L"TL420").c_str()), "DisplayName", "TL420 Printer Driver");
  SetKeyText(fw::ToAnsi(InstalledAppKey(L"TL421").c_str()), "DisplayName", "TL421 Printer Driver");
  // Two Start-menu folders of two language modes; the user added a file to one of them.
  const std::wstring english = places_.startMenus[0] + L"\\TL420 Printer Driver";
  // The Chinese folder sits in the second root and holds only its shortcut, so removing the
  // shortcut leaves it empty.
  const std::wstring chinese = places_.startMenus[1] + L"\\TL420 打印机驱动";
  const std::wstring other = places_.startMenus[0] + L"\\TL421 Printer Driver";
  for (const std::wstring& f : {english, chinese, other}) CreateDirectoryW(f.c_str(), nullptr);
  for (const std::wstring& f : {english + L"\\Uninstall Printer Driver.lnk", english + L"\\notes.txt",
                                chinese + L"\\卸载 打印机驱动.lnk", other + L"\\Uninstall Printer Driver.lnk"})
    WriteFileOfSize(f, 10);

  // Zero-initialised: only the model name is set, so no key-derived directory or Start-menu folder
  // is given to the removal.
  UninstallRecord record{};
  wcscpy(record.szModelName, L"TL420");
  // FreshInstallLog points the removal's log at a new file. It is reset right after, so no later
  // test writes into it.
  const std::string log = FreshInstallLog("removal.txt");
  const RemovalResult result = RemoveInstallation(record, places_);
  SetInstallLogPath(nullptr);

  // The log is printed on failure to show which step failed.
  EXPECT_EQ(0, result.failed) << ReadWholeFile(log);
  EXPECT_TRUE(result.installationFolder);
  EXPECT_FALSE(KeyExists(L"SOFTWARE\\TL420"));
  EXPECT_FALSE(KeyExists(InstalledAppKey(L"TL420")));
  EXPECT_TRUE(KeyExists(L"SOFTWARE\\TL421"));
  EXPECT_TRUE(KeyExists(InstalledAppKey(L"TL421")));
  EXPECT_FALSE(FileExistsW(english + L"\\Uninstall Printer Driver.lnk"));
  // The user's notes.txt keeps the English folder alive, and the log records that folder as kept.
  EXPECT_TRUE(FileExistsW(english + L"\\notes.txt"));
  EXPECT_FALSE(IsDirectory(chinese));
  EXPECT_TRUE(FileExistsW(other + L"\\Uninstall Printer Driver.lnk"));
  // The folder is emptied down to the running program, and the emptied Inf folder goes too.
  EXPECT_EQ(std::vector<std::string>{"Uninstaller.exe"}, FilesIn(dir));
  EXPECT_FALSE(IsDirectory(WideOf(dir + "\\Inf")));
  const std::vector<std::string> lines = LogLines(log);
  EXPECT_TRUE(HasLine(lines, "**** Delete Key=SOFTWARE\\TL420")) << ReadWholeFile(log);
  EXPECT_TRUE(HasLine(lines, "**** Keep Folder=" + fw::ToAnsi(english.c_str()))) << ReadWholeFile(log);

  // Nothing of it is left: a second removal removes nothing and fails nothing.
  const RemovalResult again = RemoveInstallation(record, places_);
  // Everything is already gone, so the second run reports zero removed and zero failed rather than
  // counting missing items as failures.
  EXPECT_EQ(0, again.removed);
  EXPECT_EQ(0, again.failed);
  // Cleans up the other model's key and entry, which the removal correctly left.
  RegDeleteKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\TL421", KEY_WOW64_64KEY, 0);
  RegDeleteKeyExW(HKEY_LOCAL_MACHINE, InstalledAppKey(L"TL421").c_str(), KEY_WOW64_64KEY, 0);
}

// ---------------------------------------------------------------- version

TEST(VersionInfo, BothProgramsCarryTheProjectsVersion) {
  // Wine reads the version of a file named "Uninstaller.exe" from a program of its own.
  const std::string uninstaller = MakeScratchDir("version") + "UninstallerCopy.exe";
  // FALSE allows overwriting a copy left by an earlier run.
  ASSERT_TRUE(CopyFileA(BuiltUninstaller().c_str(), uninstaller.c_str(), FALSE));
  for (const std::string& exe : {SetupExe(), uninstaller}) {
    SCOPED_TRACE(exe);
    DWORD handle = 0;
    // The handle argument is required by the API but not used afterwards.
    const DWORD size = GetFileVersionInfoSizeA(exe.c_str(), &handle);
    ASSERT_NE(0u, size);
    std::vector<BYTE> data(size);
    ASSERT_TRUE(GetFileVersionInfoA(exe.c_str(), 0, size, data.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    // MAKELONG puts its second argument in the high word. Version 2.3.4 gives dwFileVersionMS
    // 0x00020003 and dwFileVersionLS 0x00040000.
    EXPECT_EQ(static_cast<DWORD>(MAKELONG(SETUP_VERSION_MINOR, SETUP_VERSION_MAJOR)), fixed->dwFileVersionMS);
    EXPECT_EQ(static_cast<DWORD>(MAKELONG(0, SETUP_VERSION_PATCH)), fixed->dwFileVersionLS);
    // Only the high half of the product version is compared with the file version.
    EXPECT_EQ(fixed->dwFileVersionMS, fixed->dwProductVersionMS);
    for (const char* name : {"FileVersion", "ProductVersion"}) {
      char* text = nullptr;
      // 040904b0 selects the US English string table in the Unicode code page, the block these
      // programs' version texts are read from.
      ASSERT_TRUE(VerQueryValueA(data.data(), (std::string("\\StringFileInfo\\040904b0\\") + name).c_str(),
                                 reinterpret_cast<void**>(&text), &length));
      EXPECT_STREQ(SETUP_VERSION_TEXT, text) << name;
    }
    char* description = nullptr;
    ASSERT_TRUE(VerQueryValueA(data.data(), "\\StringFileInfo\\040904b0\\FileDescription",
                               reinterpret_cast<void**>(&description), &length));
    // A substring check, so the description may carry more around the phrase.
    EXPECT_NE(nullptr, std::strstr(description, "Label Printer Driver"));
  }
}

// ---------------------------------------------------------------- the finishing copy

// A copy in a folder of the Windows folder's Temp, as the ending uninstaller makes it.
std::string FinishingCopy() {
  // The uninstaller accepts its internal switches only from a folder under the Windows folder's
  // Temp, as the bad-line test shows for a copy elsewhere.
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  const std::string folder = std::string(windows) + "\\Temp\\finishing-test";
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string copy = folder + "\\Uninstaller.exe";
  // FALSE lets each call overwrite the copy from a previous call.
  CopyFileA(BuiltUninstaller().c_str(), copy.c_str(), FALSE);
  return copy;
}

TEST(FinishingCopy, DeletesTheEndedProgramsFileAndOnlyAnEmptyFolder) {
  const std::string copy = FinishingCopy();
  struct Case {
    const char* name;
    bool otherFile;  // a new installation began meanwhile
  } const cases[] = {{"empty afterwards", false}, {"a new file meanwhile", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh target folder. Its path has a trailing separator, which the next line
    // strips.
    const std::string folder = MakeScratchDir("finish-target");
    const std::string target = folder.substr(0, folder.size() - 1);
    // This file plays the ended program's file, which the finishing copy must delete.
    WriteFileOfSize(folder + "Uninstaller.exe", 10);
    if (c.otherFile) WriteFileOfSize(folder + "new.txt", 10);

    // The "original": a short run of the uninstaller, its handle passed down.
    Program original(copy, L"/S /bogus");
    ASSERT_TRUE(original.Started());
    HANDLE inherited = nullptr;
    // The duplicate is inheritable and carries only the rights needed to wait on the process and
    // query it. Its numeric value is what the finishing copy receives on its command line.
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), original.Info().hProcess, GetCurrentProcess(), &inherited,
                                SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, TRUE, 0));
    Program finishing(copy, FinishingArguments(reinterpret_cast<ULONG_PTR>(inherited), WideOf(target)), "", true);
    // The test's duplicate is closed once the finishing process has been created with it.
    CloseHandle(inherited);
    EXPECT_EQ(0, finishing.Wait());

    EXPECT_FALSE(FileExists(folder + "Uninstaller.exe"));
    // The folder is removed only when deleting the program left it empty. A new file keeps both
    // the folder and itself.
    EXPECT_EQ(c.otherFile, IsDirectory(WideOf(target)));
    if (c.otherFile) EXPECT_TRUE(FileExists(folder + "new.txt"));
    // The finishing copy is still running when it ends, so its own file can only be scheduled for
    // removal at the next start.
    EXPECT_TRUE(PendingRemoval(WideOf(copy)));
  }
}

// ---------------------------------------------------------------- the real programs

std::string Uninstaller(const char* model) { return InstallDirOf(model) + "\\Uninstaller.exe"; }

// True when any of the model's three driver files remains, either in the driver directory or in
// its 3 subfolder, where the spooler puts version 3 driver files.
bool DriverFilesLeft(const char* model) {
  const std::string dir = DriverDirectory();
  for (const char* suffix : {"UI.dll", "Drv.dll", "GPC.pcd"})
    if (FileExists(dir + "\\" + model + suffix) || FileExists(dir + "\\3\\" + model + suffix)) return true;
  return false;
}

// An exact, case-sensitive name match, so "TL420" does not match "TL420 (1)".
bool HasQueue(const std::string& name) {
  const std::vector<std::wstring> names = QueueNames();
  return std::find(names.begin(), names.end(), WideOf(name)) != names.end();
}

// Everything the installation of model made is there, or is gone.
void ExpectModel(const char* model, bool installed) {
  // The trace names the model and the state expected, so a failure shows which call failed.
  SCOPED_TRACE(std::string(model) + (installed ? " installed" : " removed"));
  const std::string driver = std::string(model) + " Driver";
  // The driver is looked up by the model plus " Driver" in the x64 environment.
  EXPECT_EQ(installed, FindDriver(L"Windows x64", WideOf(driver)).found);
  EXPECT_EQ(installed, DriverFilesLeft(model));
  EXPECT_EQ(installed, KeyExists(L"SOFTWARE\\" + WideOf(model)));
  EXPECT_EQ(installed, KeyExists(InstalledAppKey(WideOf(model).c_str())));
  EXPECT_EQ(installed, IsDirectory(StartMenuFolder(model)));
  EXPECT_EQ(installed, FileExists(Uninstaller(model)));
}

// Polled by the tests, since the folder goes only after the uninstaller has ended.
bool ModelFolderGone(const char* model) { return !IsDirectory(WideOf(InstallDirOf(model))); }

class Uninstall : public ::testing::Test {
 protected:
  // Each test needs the built installer and a plugged printer, and starts from an empty log.
  void SetUp() override {
    ASSERT_FALSE(SetupExe().empty());
    ASSERT_TRUE(usbsim::Plug(usbsim::DefaultPrinter()));
    DeleteFileA(kLog);
  }
};

TEST_F(Uninstall, QuietlyRemovesEverythingOfTheModelAndNothingElse) {
  // Two plain runs install TL420 twice. The second queue is named "TL420 (1)".
  ASSERT_EQ(0, RunToEnd(SetupExe(), L"/S"));
  ASSERT_EQ(0, RunToEnd(SetupExe(), L"/S"));  // the "(1)" copy
  // A second model with its own driver on an explicit port. The uninstall must leave all of it.
  ASSERT_EQ(0, RunToEnd(SetupExe(), L"/S /model=TL421 /port=USB001"));
  ASSERT_TRUE(HasQueue("TL420") && HasQueue("TL420 (1)"));
  ExpectModel("TL420", true);

  // The installed-apps entry as an English installation writes it.
  const std::wstring entry = InstalledAppKey(L"TL420");
  const std::wstring exe = WideOf(Uninstaller("TL420"));
  EXPECT_EQ(L"TL420 Printer Driver", KeyText(entry, L"DisplayName"));
  // The path is quoted so a folder with spaces stays one command.
  EXPECT_EQ(L"\"" + exe + L"\"", KeyText(entry, L"UninstallString"));
  EXPECT_EQ(L"\"" + exe + L"\" /S", KeyText(entry, L"QuietUninstallString"));
  EXPECT_EQ(SETUP_VERSION_WIDE, KeyText(entry, L"DisplayVersion"));
  // From here on the log holds only the uninstaller's lines and what the finishing copy adds.
  DeleteFileA(kLog);

  ASSERT_EQ(0, RunToEnd(Uninstaller("TL420"), L"/S")) << ReadWholeFile(kLog);
  // The folder is removed by the finishing copy after the uninstaller exits, so the test waits for
  // it.
  EXPECT_TRUE(Eventually([] { return ModelFolderGone("TL420"); }));

  EXPECT_FALSE(HasQueue("TL420"));
  EXPECT_FALSE(HasQueue("TL420 (1)"));
  ExpectModel("TL420", false);
  // Another model with its printer of another driver, the port and the port monitor's files stay.
  ExpectModel("TL421", true);
  EXPECT_TRUE(HasQueue("TL421"));
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, MAX_PATH);
  // The port monitor's file is shared by all models and stays.
  EXPECT_TRUE(FileExists(std::string(system) + "\\Label PrinterMon.dll"));
  EXPECT_TRUE(PortExists("USB001"));

  const std::vector<std::string> lines = LogLines(kLog);
  const std::string text = ReadWholeFile(kLog);
  EXPECT_TRUE(HasLine(lines, "**** Uninstall Model=TL420")) << text;
  EXPECT_TRUE(HasLine(lines, "**** Delete Printer=TL420")) << text;
  EXPECT_TRUE(HasLine(lines, "**** Delete Printer=TL420 (1)")) << text;
  EXPECT_TRUE(HasLine(lines, "**** Delete Driver=Windows x64")) << text;
  EXPECT_TRUE(HasLine(lines, "**** Uninstall=0 removed")) << text;
  // This line is written by the finishing copy, possibly after the uninstaller has exited, so it
  // is polled too.
  EXPECT_TRUE(Eventually([&] { return HasLine(LogLines(kLog), "**** Remove Folder=" + InstallDirOf("TL420")); }))
      << ReadWholeFile(kLog);

  // The running program's file went with a copy that stays until the next start.
  std::vector<std::wstring> pending = PendingRemovals();
  bool copyPending = false;
  for (std::wstring p : pending) {
    CharLowerW(&p[0]);
    // Lowered before the search, so any letter case of the Temp path matches.
    copyPending = copyPending || p.find(L"\\temp\\labelprinteruninstall-") != std::wstring::npos;
  }
  EXPECT_TRUE(copyPending);
}

TEST_F(Uninstall, AfterTheQueueWasDeletedByHandAndASecondTimeWithNothingLeft) {
  ASSERT_EQ(0, RunToEnd(SetupExe(), L"/S"));
  // The queue is gone before the uninstaller runs, so the run must succeed without it.
  DeleteQueue("TL420");
  ASSERT_EQ(0, RunToEnd(Uninstaller("TL420"), L"-quiet")) << ReadWholeFile(kLog);
  EXPECT_TRUE(Eventually([] { return ModelFolderGone("TL420"); }));
  ExpectModel("TL420", false);
  EXPECT_TRUE(HasLine(LogLines(kLog), "**** Uninstall=0 removed")) << ReadWholeFile(kLog);

  // The same program again where it was, without its settings file or key.
  ASSERT_TRUE(CreateDirectoryA(InstallDirOf("TL420").c_str(), nullptr));
  ASSERT_TRUE(CopyFileA(BuiltUninstaller().c_str(), Uninstaller("TL420").c_str(), FALSE));
  DeleteFileA(kLog);
  EXPECT_EQ(0, RunToEnd(Uninstaller("TL420"), L"/S"));
  // Code 0 with a single log line, and the program's own file is left in place.
  EXPECT_EQ(std::vector<std::string>{"**** Uninstall=0 nothing to remove"}, LogLines(kLog));
  EXPECT_TRUE(FileExists(Uninstaller("TL420")));
}

// The question, answered from the test's thread as a user would click.
class MessageBoxAnswerer {
 public:
  // thread_ is declared last, so the other members are constructed before the thread starts
  // reading them.
  MessageBoxAnswerer(DWORD processId, std::vector<int> answers)
      : processId_(processId), answers_(std::move(answers)), thread_([this] { Loop(); }) {}
  // Stops the loop early if answers remain and waits for the thread. Otherwise the loop has
  // already ended after its last answer.
  ~MessageBoxAnswerer() {
    stop_ = true;
    thread_.join();
  }
  // Filled only by the answering thread, one entry per box answered.
  std::vector<std::wstring> texts;  // the text of each box answered

 private:
  void Loop() {
    size_t next = 0;
    // Answers boxes in the order given and stops once every answer is used or the owner is
    // destroyed.
    while (!stop_ && next < answers_.size()) {
      if (HWND box = FindBox()) {
        wchar_t text[1024] = {};
        // 0xFFFF is the id a standard message box gives its text control.
        GetDlgItemTextW(box, 0xFFFF, text, 1024);
        texts.push_back(text);
        // A button id sent as WM_COMMAND acts as a click on that button. SendMessage returns only
        // after the box has handled it.
        SendMessageW(box, WM_COMMAND, answers_[next++], 0);
      }
      Sleep(100);
    }
  }
  // Returns the first visible top-level dialog window of the watched process, or null when it has
  // none yet.
  HWND FindBox() const {
    struct Search {
      DWORD pid;
      HWND found;
    } search{processId_, nullptr};
    EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
          auto* s = reinterpret_cast<Search*>(param);
          DWORD pid = 0;
          GetWindowThreadProcessId(hwnd, &pid);
          wchar_t cls[32] = {};
          GetClassNameW(hwnd, cls, 32);
          // #32770 is the dialog window class that message boxes use.
          if (pid == s->pid && std::wstring(cls) == L"#32770" && IsWindowVisible(hwnd)) {
            s->found = hwnd;
            // Returning FALSE stops the enumeration at the first match.
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }
  // The process whose boxes are answered.
  DWORD processId_;
  // The button ids to click, one per box in order.
  std::vector<int> answers_;
  // Set by the destructor. The loop checks it between polls.
  std::atomic<bool> stop_{false};
  // Runs Loop from construction until its answers are used or it is stopped.
  std::thread thread_;
};

// The shell may still look at the Start-menu folder when its shortcut has just gone:
// a folder held for a moment is removed once it is let go, and the run succeeds.
TEST_F(Uninstall, AStartMenuFolderHeldForAMomentIsStillRemoved) {
  ASSERT_EQ(0, RunToEnd(SetupExe(), L"/S"));
  const std::wstring folder = StartMenuFolder("TL420");
  ASSERT_TRUE(IsDirectory(folder));
  // Shared for reading and writing, not for deletion: removing it is refused meanwhile.
  HANDLE held = CreateFileW(folder.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  // The handle is closed after 700 ms, so the uninstaller must retry removing the folder rather
  // than give up at once.
  std::thread release([held] {
    Sleep(700);
    CloseHandle(held);
  });
  const int code = RunToEnd(Uninstaller("TL420"), L"/S");
  // Joined before the checks, so the handle is closed whatever the run did.
  release.join();
  EXPECT_EQ(0, code) << ReadWholeFile(kLog);
  EXPECT_FALSE(IsDirectory(folder));
  const std::string ascii(folder.begin(), folder.end());  // the test prefix's paths are ASCII
  EXPECT_TRUE(HasLine(LogLines(kLog), "**** Remove Folder=" + ascii)) << ReadWholeFile(kLog);
  EXPECT_TRUE(Eventually([] { return ModelFolderGone("TL420"); }));
}

TEST_F(Uninstall, AskedFirstAndDecliningRemovesNothing) {
  ASSERT_EQ(0, RunToEnd(SetupExe(), L"/S"));
  {
    // With no switches the uninstaller asks first.
    Program uninstaller(Uninstaller("TL420"), L"");
    MessageBoxAnswerer answerer(uninstaller.Info().dwProcessId, {IDNO});
    // Code 3 means declined, and the single question named the installed driver in quotes.
    EXPECT_EQ(3, uninstaller.Wait());
    ASSERT_EQ(1u, answerer.texts.size());
    EXPECT_NE(std::wstring::npos, answerer.texts[0].find(L"\"TL420 Printer Driver\"")) << answerer.texts[0];
  }
  ExpectModel("TL420", true);
  EXPECT_TRUE(HasQueue("TL420"));
  // The decline is the run's last log line, and nothing was removed.
  EXPECT_EQ("**** Uninstall=3 declined", LogLines(kLog).back());

  // Yes removes it, and the last box says so.
  {
    Program uninstaller(Uninstaller("TL420"), L"");
    // Yes to the question, then OK on the closing box that reports the removal.
    MessageBoxAnswerer answerer(uninstaller.Info().dwProcessId, {IDYES, IDOK});
    EXPECT_EQ(0, uninstaller.Wait()) << ReadWholeFile(kLog);
    ASSERT_EQ(2u, answerer.texts.size());
    EXPECT_EQ(L"The printer driver has been removed.", answerer.texts[1]);
  }
  EXPECT_TRUE(Eventually([] { return ModelFolderGone("TL420"); }));
  ExpectModel("TL420", false);
}

}  // namespace
