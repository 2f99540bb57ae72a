// USB printer detection, port resolution, the installed check and the port check,
// against SetupAPI, the registry and the spooler of a fresh Wine prefix, with
// printers simulated in the registry.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "detect/installed_queues.h"
#include "detect/port_dlg.h"
#include "detect/usb_detect.h"
#include "payload/installer_names.h"
#include "payload/model_table.h"
#include "tools/usbsim/usb_sim.h"

namespace {

// One model table row: the model name, the vid/pid cell matched against device paths, and the
// hardware id.
struct ModelRow {
  const char* name;
  const char* vidPid;
  const char* hardwareId;
};

// Fills ModelTable from row 1 on; everything else empty.
void SetModels(const std::vector<ModelRow>& rows) {
  // Rows are filled from 1 on, and row 0 stays empty.
  std::memset(ModelTable, 0, sizeof(ModelTable));
  int row = 1;
  for (const ModelRow& m : rows) {
    std::strcpy(ModelTable[row].ModelName, m.name);
    std::strcpy(ModelTable[row].VidPid, m.vidPid);
    std::strcpy(ModelTable[row].HardwareID, m.hardwareId);
    ++row;
  }
}

// Two models from one vendor that differ only by product id.
const ModelRow kTL420{"TL420", "vid_3a7c&pid_0420", "TL420_USB_Printer"};
const ModelRow kTL520{"TL520", "vid_3a7c&pid_0520", "TL520_USB_Printer"};

// Builds a simulated device; parentIdPrefix names the registry subkey prefix that port resolution
// searches for.
usbsim::Device Printer(const char* vid, const char* pid, const char* serial, const char* hwid, const char* port,
                       const char* prefix) {
  usbsim::Device d;
  d.vid = vid;
  d.pid = pid;
  d.serial = serial;
  d.hardwareId = hwid;
  d.port = port;
  d.parentIdPrefix = prefix;
  return d;
}

// A TL420 on port USB001; tests that plug two of them give each its own serial and prefix.
usbsim::Device TL420(const char* serial = "SN001", const char* prefix = "7&2a4f3c1&0") {
  return Printer("3a7c", "0420", serial, "TL420_USB_Printer", "USB001", prefix);
}

// Plugs devices for one scope and unplugs them at its end.
class PluggedDevices {
 public:
  // A failed plug is reported but the scope still continues with the other devices.
  explicit PluggedDevices(const std::vector<usbsim::Device>& devices) : devices_(devices) {
    for (const usbsim::Device& d : devices_) EXPECT_TRUE(usbsim::Plug(d)) << d.serial;
  }
  // Unplugs by vendor, product and serial; the result is not checked.
  ~PluggedDevices() {
    for (const usbsim::Device& d : devices_) usbsim::Unplug(d.vid, d.pid, d.serial);
  }

 private:
  std::vector<usbsim::Device> devices_;
};

// The path list of a detection run, with guard bytes after its 8192 bytes.
struct PathList {
  // 64 bytes of 0x5a placed after the list, so any write beyond kDevicePathListSize shows up as a
  // changed guard byte.
  static constexpr size_t kGuard = 64;
  std::vector<char> bytes = std::vector<char>(kDevicePathListSize + kGuard, 0);
  PathList() { std::memset(bytes.data() + kDevicePathListSize, 0x5a, kGuard); }
  // Reads slot i as a NUL-terminated string starting at i times kDevicePathSlotSize.
  std::string Slot(int i) const { return std::string(bytes.data() + i * kDevicePathSlotSize); }
  bool GuardIntact() const {
    for (size_t i = 0; i < kGuard; ++i)
      if (bytes[kDevicePathListSize + i] != 0x5a) return false;
    return true;
  }
};

// The cases show nSelected set only when exactly one printer is found: one match selects entry 0,
// two or more select none.
TEST(Detection, ListsConnectedPrintersOfTheModelTable) {
  struct Expected {
    const char* model;
    std::string path;
  };
  struct Case {
    const char* name;
    std::vector<ModelRow> models;
    std::vector<usbsim::Device> devices;
    std::vector<Expected> expected;
    int selected;  // the one entry with nSelected set, or -1
  };
  // The expected device paths come from the simulator, so they carry the exact path form detection
  // reports.
  const std::string sn001 = usbsim::DevicePathOf(TL420("SN001"));
  const std::string sn002 = usbsim::DevicePathOf(TL420("SN002", "7&2a4f3c1&1"));
  const usbsim::Device tl520 = Printer("3a7c", "0520", "SN900", "TL520_USB_Printer", "USB002", "7&11&0");
  const usbsim::Device unknown = Printer("1234", "5678", "X1", "Other", "USB003", "7&22&0");
  // 63 characters, longer than the name field; the expected name is cut to 31 'M's, as the field
  // keeps 32 bytes with its terminator.
  const std::string longName(63, 'M');

  // Cells match only as a whole segment without regard to letter case: a trailing space or a
  // missing final digit matches nothing.
  const Case cases[] = {
      {"no printer", {kTL420}, {}, {}, -1},
      {"one known printer", {kTL420}, {TL420()}, {{"TL420", sn001}}, 0},
      // The interface keys are listed sorted by name, whatever the plugging order.
      {"two known printers",
       {kTL420, kTL520},
       {tl520, TL420()},
       {{"TL420", sn001}, {"TL520", usbsim::DevicePathOf(tl520)}},
       -1},
      {"unknown pair only", {kTL420}, {unknown}, {}, -1},
      {"unknown pair beside a known one", {kTL420}, {unknown, TL420()}, {{"TL420", sn001}}, 0},
      // SetupAPI reports device paths in lower case, so the other case is in the cell.
      {"mixed-case cell", {{"TL420", "Vid_3A7c&PID_0420", "TL420_USB_Printer"}}, {TL420()}, {{"TL420", sn001}}, 0},
      {"cell with trailing text", {{"TL420", "vid_3a7c&pid_0420 ", "TL420_USB_Printer"}}, {TL420()}, {}, -1},
      {"cell shorter than the segment", {{"TL420", "vid_3a7c&pid_042", "TL420_USB_Printer"}}, {TL420()}, {}, -1},
      {"two devices of one model",
       {kTL420},
       {TL420("SN002", "7&2a4f3c1&1"), TL420("SN001")},
       {{"TL420", sn001}, {"TL420", sn002}},
       -1},
      {"first matching row names the model",
       {{"TL420A", "vid_3a7c&pid_0420", "A"}, {"TL420B", "vid_3a7c&pid_0420", "B"}},
       {TL420()},
       {{"TL420A", sn001}},
       0},
      {"model name cut to its field", {{longName.c_str(), "vid_3a7c&pid_0420", "X"}}, {TL420()},
       {{"MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM", sn001}}, 0},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetModels(c.models);
    PluggedDevices plugged(c.devices);
    // Filling with 0x5a checks that detection also clears the entries it does not use.
    std::memset(DetectedPrinterList, 0x5a, sizeof(DetectedPrinterList));  // stale content goes
    PathList paths;

    // The return value is the number of listed printers; ASSERT stops the case before indexing
    // entries that may not exist.
    ASSERT_EQ(static_cast<int>(c.expected.size()), DetectUsbPrinters(paths.bytes.data()));
    for (size_t i = 0; i < c.expected.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_STREQ(c.expected[i].model, DetectedPrinterList[i].szModelName);
      EXPECT_EQ(c.expected[i].path, DetectedPrinterList[i].szDevicePath);
      // The path list holds the same path as the entry, one per slot, in the same order.
      EXPECT_EQ(c.expected[i].path, paths.Slot(static_cast<int>(i)));
      EXPECT_EQ(static_cast<int>(i) == c.selected ? 1 : 0, DetectedPrinterList[i].nSelected);
    }
    // Every entry and slot past the found ones must be empty.
    for (size_t i = c.expected.size(); i < kDetectedPrinterCount; ++i) {
      EXPECT_EQ('\0', DetectedPrinterList[i].szModelName[0]) << i;
      EXPECT_EQ(0, DetectedPrinterList[i].nSelected) << i;
      EXPECT_EQ("", paths.Slot(static_cast<int>(i))) << i;
    }
    EXPECT_TRUE(paths.GuardIntact());
  }
}

// A serial of "SN" plus 150 sevens gives a path between 128 and 255 characters: the entry keeps
// its first 127, while the path list slot keeps it whole.
TEST(Detection, PathLongerThanTheEntryIsCutThereButKeptWholeInThePathList) {
  SetModels({kTL420});
  const std::string serial = "SN" + std::string(150, '7');
  PluggedDevices plugged({TL420(serial.c_str())});
  const std::string path = usbsim::DevicePathOf(TL420(serial.c_str()));
  ASSERT_GT(path.size(), 127u);
  ASSERT_LT(path.size(), 256u);
  PathList paths;

  ASSERT_EQ(1, DetectUsbPrinters(paths.bytes.data()));
  EXPECT_EQ(path.substr(0, 127), DetectedPrinterList[0].szDevicePath);
  EXPECT_STREQ("TL420", DetectedPrinterList[0].szModelName);
  EXPECT_EQ(path, paths.Slot(0));
}

// 33 devices, each with its own prefix "7&i&0"; detection stops at kDetectedPrinterCount, and the
// serials SN100 to SN132 sort in plugging order, so slot i matches devices[i].
TEST(Detection, DevicesBeyondThirtyTwoAreIgnored) {
  SetModels({kTL420});
  std::vector<usbsim::Device> devices;
  std::vector<std::string> serials;
  for (int i = 0; i < kDetectedPrinterCount + 1; ++i) serials.push_back("SN" + std::to_string(100 + i));
  for (size_t i = 0; i < serials.size(); ++i) {
    const std::string prefix = "7&" + std::to_string(i) + "&0";
    devices.push_back(TL420(serials[i].c_str(), prefix.c_str()));
  }
  PluggedDevices plugged(devices);
  PathList paths;

  EXPECT_EQ(kDetectedPrinterCount, DetectUsbPrinters(paths.bytes.data()));
  for (int i = 0; i < kDetectedPrinterCount; ++i) {
    EXPECT_STREQ("TL420", DetectedPrinterList[i].szModelName) << i;
    EXPECT_EQ(usbsim::DevicePathOf(devices[i]), paths.Slot(i)) << i;
  }
  EXPECT_TRUE(paths.GuardIntact());
}

// ---------------------------------------------------------------- port resolution

void SetPortName(const char* name) { std::strcpy(InstallerNames.PortName, name); }

// The cell is given in upper case; after resolution it holds the lower case form, the device's
// port USB004 replaces USB000, and entry 0 is listed and selected.
TEST(PortResolution, PortOfTheModelsDeviceLandsInPortName) {
  SetModels({{"TL420", "VID_3A7C&PID_0420", "TL420_USB_Printer"}});
  usbsim::Device d = TL420();
  d.port = "USB004";
  PluggedDevices plugged({d});
  SetPortName("USB000");

  ResolveUsbPort(ModelTable[1].VidPid, ModelTable[1].HardwareID);
  EXPECT_STREQ("USB004", InstallerNames.PortName);
  EXPECT_STREQ("vid_3a7c&pid_0420", ModelTable[1].VidPid);
  EXPECT_STREQ("TL420", DetectedPrinterList[0].szModelName);
  EXPECT_EQ(1, DetectedPrinterList[0].nSelected);
}

// In each case no subkey carries the wanted prefix for the wanted model, so the earlier port name
// "LPT1:" must survive.
TEST(PortResolution, PortNameStaysWhenNoPortCanBeFound) {
  struct Case {
    const char* name;
    std::vector<usbsim::Device> devices;
    const char* vidPid;
  } const cases[] = {
      {"no device", {}, "vid_3a7c&pid_0420"},
      {"no ParentIdPrefix", {TL420("SN001", "")}, "vid_3a7c&pid_0420"},
      {"other model's device", {TL420()}, "vid_3a7c&pid_0520"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetModels({kTL420, kTL520});
    PluggedDevices plugged(c.devices);
    // A subkey of another device under the same device key must not be taken.
    ASSERT_TRUE(usbsim::AddUsbPrintSubkey("TL420_USB_Printer", "6&5&0", '&', "USB009"));
    SetPortName("LPT1:");
    // Copied into a writable buffer because ResolveUsbPort can rewrite the cell it is given, as
    // the lowercasing test shows.
    char vidPid[64];
    std::strcpy(vidPid, c.vidPid);

    ResolveUsbPort(vidPid, "TL420_USB_Printer");
    EXPECT_STREQ("LPT1:", InstallerNames.PortName);
  }
}

// Three subkeys compete; the first in name order that starts with the device's prefix gives its
// port, so the '#' variant wins with USB002.
TEST(PortResolution, FirstSubkeyWithThePrefixGivesThePort) {
  SetModels({kTL420});
  const char* prefix = "7&2a4f3c1&0";
  PluggedDevices plugged({TL420("SN001", prefix)});  // ...&0&USB001
  ASSERT_TRUE(usbsim::AddUsbPrintSubkey("TL420_USB_Printer", prefix, '&', "USB003"));
  ASSERT_TRUE(usbsim::AddUsbPrintSubkey("TL420_USB_Printer", prefix, '#', "USB002"));
  ASSERT_TRUE(usbsim::AddUsbPrintSubkey("TL420_USB_Printer", "6&1&0", '&', "USB000"));
  // The registry lists subkeys sorted by name: 6&1&0&USB000, then the prefix with
  // '#' (0x23) before those with '&' (0x26).
  SetPortName("USB000");

  ResolveUsbPort(ModelTable[1].VidPid, ModelTable[1].HardwareID);
  EXPECT_STREQ("USB002", InstallerNames.PortName);
}

// ---------------------------------------------------------------- installed check

// Registers a driver whose files are empty placeholders in the driver directory.
void AddTestDriver(const wchar_t* name) {
  // The spooler's driver directory, where the empty driver and data files are created before the
  // driver is added.
  wchar_t dir[MAX_PATH] = {};
  DWORD needed = 0;
  ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(dir), sizeof(dir), &needed));
  for (const wchar_t* file : {L"\\testdrv.dll", L"\\testdrv.dat"}) {
    const std::wstring path = std::wstring(dir) + file;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    CloseHandle(h);
  }
  DRIVER_INFO_2W info{};
  info.cVersion = 3;
  info.pName = const_cast<wchar_t*>(name);
  info.pDriverPath = const_cast<wchar_t*>(L"testdrv.dll");
  info.pDataFile = const_cast<wchar_t*>(L"testdrv.dat");
  info.pConfigFile = const_cast<wchar_t*>(L"testdrv.dll");
  // Level 2 registers a version 3 driver using the bare file names created in the driver
  // directory.
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<BYTE*>(&info))) << GetLastError();
}

// Adds a queue on an existing port; deletes it at the end of the scope.
class Queue {
 public:
  // Every queue uses the existing port "LPT1:", the WinPrint processor and RAW data, so only its
  // name and driver vary.
  Queue(const wchar_t* name, const wchar_t* driver) {
    PRINTER_INFO_2W info{};
    info.pPrinterName = const_cast<wchar_t*>(name);
    info.pPortName = const_cast<wchar_t*>(L"LPT1:");
    info.pDriverName = const_cast<wchar_t*>(driver);
    info.pPrintProcessor = const_cast<wchar_t*>(L"WinPrint");
    info.pDatatype = const_cast<wchar_t*>(L"RAW");
    info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    handle_ = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info));
    EXPECT_NE(nullptr, handle_) << GetLastError();
  }
  // The queue is deleted through its own handle and then the handle is closed.
  ~Queue() {
    if (handle_) {
      DeletePrinter(handle_);
      ClosePrinter(handle_);
    }
  }

 private:
  HANDLE handle_ = nullptr;
};

// With no queue the model is not installed; each case's queue is deleted at the end of its
// iteration, so the final check is false again.
TEST(InstalledCheck, AQueueOfTheModelsNameInAnyLetterCaseCounts) {
  AddTestDriver(L"Test Label Driver");
  EXPECT_FALSE(IsPrinterInstalled("TL420"));
  struct Case {
    const wchar_t* queue;
    const char* asked;
    bool installed;
  } const cases[] = {
      {L"TL420", "TL420", true},
      {L"tl420", "TL420", true},
      {L"TL420 (2)", "TL420", false},
      {L"TL42", "TL420", false},
      {L"Office Printer", "TL420", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.asked << " with queue " << fw::ToAnsi(c.queue));
    Queue q(c.queue, L"Test Label Driver");
    EXPECT_EQ(c.installed, IsPrinterInstalled(c.asked));
  }
  EXPECT_FALSE(IsPrinterInstalled("TL420"));
}

// Counts the spooler calls behind the installed marks; each goes on to the real call.
int g_lists = 0, g_opens = 0;
// Only calls with a buffer count, so the first size query of a two-step listing does not inflate
// g_lists.
BOOL WINAPI CountedEnum(DWORD flags, LPWSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                        LPDWORD returned) {
  if (buffer != nullptr) ++g_lists;
  return EnumPrintersW(flags, name, level, buffer, size, needed, returned);
}
BOOL WINAPI CountedOpen(LPWSTR name, LPHANDLE printer, LPPRINTER_DEFAULTSW defaults) {
  ++g_opens;
  return OpenPrinterW(name, printer, defaults);
}
// The check object is given these counting calls in place of the spooler's own.
const QueueCalls kCounted = {CountedEnum, CountedOpen};

// A page of 31 rows among 100 queues: the queues are listed once and only the queues
// named like a row are opened, and the answers are those of IsPrinterInstalled.
TEST(InstalledCheck, APageOfAnswersListsTheQueuesOnceAndOpensOnlyMatchingOnes) {
  // 98 "Office" queues plus "tl420" and "LP330 (1)" make 100 queues; only "tl420" matches a row
  // name, ignoring case.
  AddTestDriver(L"Test Label Driver");
  std::vector<std::unique_ptr<Queue>> queues;
  for (int i = 0; i < 98; ++i)
    queues.emplace_back(new Queue((L"Office " + std::to_wstring(i)).c_str(), L"Test Label Driver"));
  queues.emplace_back(new Queue(L"tl420", L"Test Label Driver"));
  queues.emplace_back(new Queue(L"LP330 (1)", L"Test Label Driver"));

  std::vector<std::string> rows;
  for (int i = 0; i < 30; ++i) rows.push_back("M" + std::to_string(i));
  rows.push_back("TL420");

  g_lists = g_opens = 0;
  // Over three paints of 31 rows, 93 questions, the queues are listed once and one queue is
  // opened; IsPrinterInstalled uses its own spooler calls, so it adds nothing to the counts.
  InstalledQueues marks(60000, kCounted);
  for (int paint = 0; paint < 3; ++paint) {
    for (const std::string& row : rows) {
      SCOPED_TRACE(row);
      EXPECT_EQ(IsPrinterInstalled(row.c_str()), marks.IsInstalled(row.c_str()));
    }
  }
  EXPECT_EQ(1, g_lists);
  EXPECT_EQ(1, g_opens) << "only the queue named like a row";

  // A queue removed elsewhere shows once the answers are renewed.
  queues.pop_back();
  queues.erase(queues.end() - 1);
  // The removal is not seen yet because the answers are still within their age.
  EXPECT_TRUE(marks.IsInstalled("TL420")) << "kept within the answers' age";
  marks.Invalidate();
  EXPECT_FALSE(marks.IsInstalled("TL420"));
  // With an age of 0 each question lists the queues again: two questions give two lists.
  InstalledQueues fresh(0, kCounted);
  g_lists = 0;
  EXPECT_FALSE(fresh.IsInstalled("TL420"));
  EXPECT_FALSE(fresh.IsInstalled("TL420"));
  EXPECT_EQ(2, g_lists) << "an age of 0 asks every time";
}

// ---------------------------------------------------------------- port check

TEST(PortCheck, OnlyTheExactNameOfASpoolerPortExists) {
  // Adds the spooler port USB001; COM1: is expected to exist in the prefix already.
  ASSERT_TRUE(usbsim::AddSpoolerPort("USB001"));
  struct Case {
    const char* portName;
    bool exists;
  } const cases[] = {
      {"USB001", true}, {"COM1:", true}, {"usb001", false}, {"Usb001", false},
      {"", false},      {"USB00", false}, {"USB0011", false}, {"USB099", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.portName);
    SetPortName(c.portName);
    // Only a case-exact full name exists: "usb001", "USB00", "USB0011" and the empty name do not.
    EXPECT_EQ(c.exists, PortExists());
  }
}

}  // namespace
