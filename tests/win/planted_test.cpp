// Files another process of the same user planted in the temporary folder, where start-up
// writes its early files: the elevated program neither reads them nor writes through
// them, and changes nothing outside the folders it means to touch.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/startup.h"
#include "support/install_setup.h"
#include "support/programs.h"
#include "tools/usbsim/usb_sim.h"

namespace {

std::string TempDir() {
  char t[256];
  ReadTempDir(t);
  return t;
}

// A model table whose one row names a folder outside Program Files, for the printer
// the tests plug in.
const char kPlantedTable[] =
    "..\\..\\Planted,0,TSC,TSC.GPD,vid_3a7c&pid_0420,203,TL420_USB_Printer,1000,1500,2,6,4,0,0\r\n";

void WriteFile(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f) << path;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

// Holds a file open as another process would: reads shared, writes and deletion not.
class HeldFile {
 public:
  HeldFile(const std::string& path, const std::string& text) {
    WriteFile(path, text);
    h_ = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(INVALID_HANDLE_VALUE, h_) << path;
  }
  ~HeldFile() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

 private:
  HANDLE h_;
};

// The package's own early files, as this run's start-up takes them.
struct Shipped {
  std::string modelTable, languageModule;
  std::string otherModule;  // a working language module of other contents
  Shipped() {
    unsigned char* package = nullptr;
    int size = 0;
    LoadPackage(package, size);
    WalkPackage(package, static_cast<size_t>(size), [&](const PackageEntry& e) {
      std::vector<unsigned char> bytes;
      if (_stricmp(e.szName, "ENGLISH.DLL.x64") == 0 &&
          InflateToMemory(e.pStream, e.nCompressedSize, kMaxLanguageFileSize, bytes) == kInflateOk)
        otherModule.assign(bytes.begin(), bytes.end());
    });
    LanguageFiles files;
    CollectLanguageFiles(2, package, static_cast<size_t>(size), files);
    const auto& table = files.File[kModelTableFile].Bytes;
    const auto& module = files.File[kLanguageModule].Bytes;
    modelTable.assign(table.begin(), table.end());
    languageModule.assign(module.begin(), module.end());
    std::free(package);
  }
};

}  // namespace

// The program's own case: another process keeps its PrinterName.txt open, so start-up
// cannot write the package's. The planted table is neither read nor changed, and the
// installation goes where the package's table says.
TEST(Planted, AHeldModelTableIsNeitherReadNorChanged) {
  ASSERT_TRUE(usbsim::Plug(usbsim::DefaultPrinter()));
  const std::string path = TempDir() + "PrinterName.txt";
  {
    HeldFile held(path, kPlantedTable);
    EXPECT_EQ(0, RunToEnd(SetupExe(), L"/S"));
    EXPECT_EQ(kPlantedTable, ReadWholeFile(path)) << "the planted file is left as it was";
  }
  EXPECT_FALSE(QueueInfo("TL420").empty()) << "the package's model was installed";
  char planted[256] = {};
  ExpandEnvironmentStringsA("%ProgramFiles%\\MerrowPrinterDriver\\..\\..\\Planted", planted, sizeof(planted));
  EXPECT_FALSE(FileExists(planted));
  EXPECT_TRUE(KeyValues("SOFTWARE\\..\\..\\Planted").empty());
}

// Whatever stands under an early file's name is replaced by a new file, or, when it
// cannot be removed, nothing is written; what start-up reads comes from the package.
TEST(Planted, StartUpWritesFreshFilesAndReadsOnlyWhatItInflated) {
  const Shipped shipped;
  const std::string temp = TempDir();
  const std::string table = temp + "PrinterName.txt", module = temp + "Language.dll";
  struct Case {
    const char* name;
    void (*plant)(const std::string& path);
    bool replaced;  // the package's bytes stand under the name afterwards
  } const cases[] = {
      {"a read-only file", [](const std::string& p) {
         WriteFile(p, kPlantedTable);
         SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_READONLY);
       }, true},
      {"an empty folder", [](const std::string& p) { CreateDirectoryA(p.c_str(), nullptr); }, true},
      {"a folder with a file in it", [](const std::string& p) {
         CreateDirectoryA(p.c_str(), nullptr);
         WriteFile(p + "\\kept.txt", "kept");
       }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& path : {table, module}) {
      SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA((path + "\\kept.txt").c_str());
      RemoveDirectoryA(path.c_str());
      DeleteFileA(path.c_str());
      c.plant(path);
    }
    std::memset(ModelTable, 0, sizeof(ModelTable));
    StartupState startup;
    PrepareStartup(startup, 0x0409);
    const HMODULE language = LoadModelTableAndLanguageModule();
    EXPECT_STREQ("TL420", ModelTable[1].ModelName) << "the table comes from the package";
    EXPECT_EQ(c.replaced, language != nullptr) << "a module only when this run wrote it";
    if (language) FreeLibrary(language);
    if (c.replaced) {
      EXPECT_EQ(shipped.modelTable, ReadWholeFile(table));
      EXPECT_EQ(shipped.languageModule, ReadWholeFile(module));
    } else {
      EXPECT_EQ("kept", ReadWholeFile(table + "\\kept.txt"));
      EXPECT_EQ("kept", ReadWholeFile(module + "\\kept.txt"));
    }
    std::free(startup.pPackage);
  }
  for (const std::string& path : {table, module}) {
    DeleteFileA((path + "\\kept.txt").c_str());
    RemoveDirectoryA(path.c_str());
  }
}

// A language module someone keeps open with other contents is not loaded: its texts
// would reach the screen and, in mode 1, the names of the Start-menu folder and shortcut.
TEST(Planted, AHeldLanguageModuleIsNotLoaded) {
  const Shipped shipped;
  ASSERT_FALSE(shipped.otherModule.empty());
  const std::string module = TempDir() + "Language.dll";
  DeleteFileA(module.c_str());
  HeldFile held(module, shipped.otherModule);
  StartupState startup;
  PrepareStartup(startup, 0x0412);
  EXPECT_EQ(nullptr, LoadModelTableAndLanguageModule());
  EXPECT_EQ(shipped.otherModule, ReadWholeFile(module));
  std::free(startup.pPackage);
}

// Another copy of the program that is running keeps the same module loaded: the file
// holds what this run would write, so it is used.
TEST(Planted, TheSameModuleKeptByAnotherCopyIsLoaded) {
  const Shipped shipped;
  const std::string module = TempDir() + "Language.dll";
  DeleteFileA(module.c_str());
  HeldFile held(module, shipped.languageModule);
  StartupState startup;
  PrepareStartup(startup, 0x0412);
  const HMODULE language = LoadModelTableAndLanguageModule();
  EXPECT_NE(nullptr, language);
  if (language) FreeLibrary(language);
  std::free(startup.pPackage);
}
