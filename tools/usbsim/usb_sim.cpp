#include "tools/usbsim/usb_sim.h"

#include <windows.h>

#include <cctype>
#include <cstring>

// What a plugged USB printer leaves in the registry, and what Wine's SetupAPI and
// spooler need to see it (checked under wine64):
// - Control\DeviceClasses\{USB printing class}\##?#USB#VID_..&PID_..#serial#{class}
//   with "DeviceInstance", its "#" subkey with "SymbolicLink" (Wine rewrites it
//   from the instance id and answers that as the DevicePath) and "#\Control" with
//   "Linked"=1 (the device counts as present);
// - Enum\USB\VID_..&PID_..\serial with "ClassGUID" (without it Wine's SetupAPI
//   passes the interface over) and "ParentIdPrefix";
// - Enum\USBPRINT\<HardwareID>\<ParentIdPrefix>&<port>.
// The spooler reads the Ports key on every EnumPortsW, so a port added there is
// listed at once; no restart of the spooler is needed.

namespace usbsim {

namespace {

constexpr const char kClassGuid[] = "{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";
// The device setup class of USB devices; SetupAPI lists an interface only when
// its device's key names a class.
constexpr const char kUsbDeviceClass[] = "{36fc9e60-c465-11cf-8056-444553540000}";
constexpr const char kDeviceClassesKey[] =
    "SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";
constexpr const char kUsbEnumKey[] = "SYSTEM\\CurrentControlSet\\Enum\\USB";
constexpr const char kUsbPrintEnumKey[] = "SYSTEM\\CurrentControlSet\\Enum\\USBPRINT";
constexpr const char kPortsKey[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Ports";
constexpr REGSAM kView = KEY_WOW64_64KEY;

class Key {
 public:
  Key() = default;
  ~Key() {
    if (h_) RegCloseKey(h_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  bool Create(HKEY parent, const std::string& path) {
    return RegCreateKeyExA(parent, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | kView, nullptr, &h_,
                           nullptr) == ERROR_SUCCESS;
  }
  bool Open(HKEY parent, const std::string& path, REGSAM access = KEY_ALL_ACCESS) {
    return RegOpenKeyExA(parent, path.c_str(), 0, access | kView, &h_) == ERROR_SUCCESS;
  }
  bool SetString(const char* name, const std::string& value) {
    return RegSetValueExA(h_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
  }
  bool SetDword(const char* name, DWORD value) {
    return RegSetValueExA(h_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)) ==
           ERROR_SUCCESS;
  }
  std::string GetString(const char* name) const {
    char buf[512] = {};
    DWORD size = sizeof(buf) - 1;
    if (RegQueryValueExA(h_, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size) != ERROR_SUCCESS)
      return std::string();
    return buf;
  }
  // The name of subkey index, empty when there is none.
  std::string SubkeyName(DWORD index) const {
    char name[256] = {};
    DWORD len = sizeof(name);
    if (RegEnumKeyExA(h_, index, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      return std::string();
    return name;
  }
  bool HasSubkeys() const { return !SubkeyName(0).empty(); }
  bool DeleteTree(const std::string& sub) { return RegDeleteTreeA(h_, sub.c_str()) == ERROR_SUCCESS; }
  HKEY get() const { return h_; }

 private:
  HKEY h_ = nullptr;
};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string VidPidSegment(const std::string& vid, const std::string& pid) {
  return "VID_" + Upper(vid) + "&PID_" + Upper(pid);
}

std::string InterfaceKeyName(const std::string& vid, const std::string& pid, const std::string& serial) {
  return "##?#USB#" + VidPidSegment(vid, pid) + "#" + serial + "#" + kClassGuid;
}

// Removes parent\child when it has no subkeys left.
void DeleteIfEmpty(const std::string& parent, const std::string& child) {
  Key c;
  if (!c.Open(HKEY_LOCAL_MACHINE, parent + "\\" + child, KEY_READ) || c.HasSubkeys()) return;
  Key p;
  if (p.Open(HKEY_LOCAL_MACHINE, parent)) p.DeleteTree(child);
}

// Deletes every USBPRINT subkey named from prefix (prefix, one separator, port),
// and device keys left without subkeys.
void DeleteUsbPrintSubkeys(const std::string& prefix) {
  Key usbprint;
  if (!usbprint.Open(HKEY_LOCAL_MACHINE, kUsbPrintEnumKey)) return;
  for (DWORD i = 0;;) {
    const std::string hwid = usbprint.SubkeyName(i);
    if (hwid.empty()) break;
    bool empty = false;
    {
      Key device;
      if (device.Open(usbprint.get(), hwid)) {
        for (DWORD j = 0;;) {
          const std::string sub = device.SubkeyName(j);
          if (sub.empty()) break;
          const bool named = sub.size() > prefix.size() && sub.compare(0, prefix.size(), prefix) == 0;
          if (!(named && device.DeleteTree(sub))) ++j;  // after a deletion the next one moved into j
        }
        empty = !device.HasSubkeys();
      }
    }
    if (!(empty && usbprint.DeleteTree(hwid))) ++i;
  }
}

}  // namespace

Device DefaultPrinter() {
  Device d;
  d.vid = "3a7c";
  d.pid = "0420";
  d.serial = "SN001";
  d.hardwareId = "TL420_USB_Printer";
  d.port = "USB001";
  return d;
}

std::string DevicePathOf(const Device& d) {
  return Lower("\\\\?\\usb#vid_" + d.vid + "&pid_" + d.pid + "#" + d.serial + "#" + kClassGuid);
}

bool AddSpoolerPort(const std::string& port) {
  Key ports;
  return ports.Create(HKEY_LOCAL_MACHINE, kPortsKey) && ports.SetString(port.c_str(), "");
}

bool AddUsbPrintSubkey(const std::string& hardwareId, const std::string& prefix, char separator,
                       const std::string& port) {
  Key sub;
  return sub.Create(HKEY_LOCAL_MACHINE,
                    std::string(kUsbPrintEnumKey) + "\\" + hardwareId + "\\" + prefix + separator + port);
}

bool Plug(const Device& d) {
  const std::string instance = "USB\\" + VidPidSegment(d.vid, d.pid) + "\\" + d.serial;
  bool ok = true;

  Key usb;
  ok = usb.Create(HKEY_LOCAL_MACHINE, std::string(kUsbEnumKey) + "\\" + VidPidSegment(d.vid, d.pid) + "\\" +
                                          d.serial) && ok;
  ok = usb.SetString("ClassGUID", kUsbDeviceClass) && ok;
  if (!d.parentIdPrefix.empty()) ok = usb.SetString("ParentIdPrefix", d.parentIdPrefix) && ok;

  if (!d.hardwareId.empty()) {
    Key device;
    ok = device.Create(HKEY_LOCAL_MACHINE, std::string(kUsbPrintEnumKey) + "\\" + d.hardwareId) && ok;
    if (!d.parentIdPrefix.empty() && !d.port.empty())
      ok = AddUsbPrintSubkey(d.hardwareId, d.parentIdPrefix, '&', d.port) && ok;
  }

  // Created step by step: Wine refuses long key paths given at once.
  Key classes, ifaceKey, link, control;
  ok = classes.Create(HKEY_LOCAL_MACHINE, kDeviceClassesKey) && ok;
  ok = ifaceKey.Create(classes.get(), InterfaceKeyName(d.vid, d.pid, d.serial)) && ok;
  ok = ifaceKey.SetString("DeviceInstance", instance) && ok;
  ok = link.Create(ifaceKey.get(), "#") && ok;
  ok = link.SetString("SymbolicLink", DevicePathOf(d)) && ok;
  ok = control.Create(link.get(), "Control") && ok;
  ok = control.SetDword("Linked", 1) && ok;

  if (!d.port.empty()) ok = AddSpoolerPort(d.port) && ok;
  return ok;
}

bool Unplug(const std::string& vid, const std::string& pid, const std::string& serial) {
  bool found = false;
  {
    Key classes;
    if (classes.Open(HKEY_LOCAL_MACHINE, kDeviceClassesKey)) found = classes.DeleteTree(InterfaceKeyName(vid, pid, serial));
  }

  const std::string segment = VidPidSegment(vid, pid);
  const std::string vidPidKey = std::string(kUsbEnumKey) + "\\" + segment;
  std::string prefix;
  {
    Key usb;
    if (usb.Open(HKEY_LOCAL_MACHINE, vidPidKey + "\\" + serial, KEY_READ)) prefix = usb.GetString("ParentIdPrefix");
  }
  {
    Key parent;
    if (parent.Open(HKEY_LOCAL_MACHINE, vidPidKey) && parent.DeleteTree(serial)) found = true;
  }
  DeleteIfEmpty(kUsbEnumKey, segment);
  if (!prefix.empty()) DeleteUsbPrintSubkeys(prefix);
  return found;
}

}  // namespace usbsim
