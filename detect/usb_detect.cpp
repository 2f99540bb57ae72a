#include "detect/usb_detect.h"

#include <windows.h>
#include <setupapi.h>
#include <winspool.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "detect/installed_queues.h"
#include "fw/fw.h"
#include "payload/installer_names.h"
#include "payload/model_table.h"

DetectedPrinter DetectedPrinterList[kDetectedPrinterCount];

namespace {

// The interface class the system's USB printing support registers for every USB printer.
const GUID kUsbPrintInterface = {0x28d78fad, 0x5a12, 0x11d1, {0xae, 0x5b, 0x00, 0x00, 0xf8, 0x03, 0xa8, 0xc2}};

// \\?\usb# comes before the vid_xxxx&pid_xxxx segment of a USB device path.
constexpr size_t kVidPidOffset = 8;
constexpr size_t kVidPidLength = 17;
constexpr int kVidPidBufferSize = 32;

constexpr REGSAM kRegistryRead = KEY_READ | KEY_WOW64_64KEY;
constexpr int kRegistryTextSize = 256;

struct DeviceInfoSetTraits {
  static HDEVINFO Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(HDEVINFO h) { SetupDiDestroyDeviceInfoList(h); }
};
using ScopedDeviceInfoSet = fw::Scoped<HDEVINFO, DeviceInfoSetTraits>;

// A text field of a fixed record, which need not hold a terminator.
std::string FieldText(const char* field, size_t fieldSize) { return std::string(field, strnlen(field, fieldSize)); }

// The ModelTable row whose VidPid equals the segment (letter case ignored), or 0.
int FindModelRow(const char* vidPid) {
  for (int row = 1; row < kModelTableSize; ++row) {
    const std::string cell = FieldText(ModelTable[row].VidPid, sizeof(ModelTable[row].VidPid));
    if (!cell.empty() && _stricmp(cell.c_str(), vidPid) == 0) return row;
  }
  return 0;
}

// The vid&pid segment of a device path, converted to ANSI; empty when the path is
// too short to hold one (it then matches no row).
void VidPidOfPath(const wchar_t* path, char (&vidPid)[kVidPidBufferSize]) {
  std::memset(vidPid, 0, sizeof(vidPid));
  if (wcsnlen(path, kVidPidOffset + kVidPidLength) < kVidPidOffset + kVidPidLength) return;
  const std::wstring segment(path + kVidPidOffset, kVidPidLength);
  fw::WideToAnsiBuffer(vidPid, sizeof(vidPid), segment.c_str());
}

}  // namespace

int DetectUsbPrinters(char* pPathList) {
  std::memset(DetectedPrinterList, 0, sizeof(DetectedPrinterList));
  int count = 0;

  ScopedDeviceInfoSet devices(
      SetupDiGetClassDevsW(&kUsbPrintInterface, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE));
  if (!devices) return 0;

  // Once the list is full, further devices are ignored.
  for (DWORD index = 0; count < kDetectedPrinterCount; ++index) {
    SP_DEVICE_INTERFACE_DATA iface{};
    iface.cbSize = sizeof(iface);
    if (!SetupDiEnumDeviceInterfaces(devices.get(), nullptr, &kUsbPrintInterface, index, &iface)) break;

    DWORD required = 0;
    SetupDiGetDeviceInterfaceDetailW(devices.get(), &iface, nullptr, 0, &required, nullptr);
    if (required < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) break;
    // Zeroed and one character longer than asked, so the path always ends inside the buffer.
    std::vector<BYTE> buffer(required + sizeof(wchar_t), 0);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!SetupDiGetDeviceInterfaceDetailW(devices.get(), &iface, detail, required, nullptr, nullptr)) break;

    char vidPid[kVidPidBufferSize];
    VidPidOfPath(detail->DevicePath, vidPid);
    const int row = FindModelRow(vidPid);
    if (row == 0) continue;

    DetectedPrinter& entry = DetectedPrinterList[count];
    if (pPathList != nullptr)
      fw::WideToAnsiBuffer(pPathList + count * kDevicePathSlotSize, kDevicePathSlotSize, detail->DevicePath);
    fw::WideToAnsiBuffer(entry.szDevicePath, sizeof(entry.szDevicePath), detail->DevicePath);
    const std::string model = FieldText(ModelTable[row].ModelName, sizeof(ModelTable[row].ModelName));
    fw::CopyText(entry.szModelName, sizeof(entry.szModelName), model.c_str());
    ++count;
  }

  if (count == 1) DetectedPrinterList[0].nSelected = 1;
  return count;
}

namespace {

bool OpenLocalMachineKey(const char* path, fw::ScopedKey& key) {
  HKEY h = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, kRegistryRead, &h) != ERROR_SUCCESS) return false;
  key.reset(h);
  return true;
}

// The port named by the first USBPRINT subkey of the form <prefix><separator><port>.
bool FindPortOfPrefix(HKEY usbPrintKey, const char* prefix, std::string& port) {
  const size_t prefixLength = std::strlen(prefix);
  for (DWORD index = 0;; ++index) {
    char name[kRegistryTextSize] = {};
    DWORD nameLength = sizeof(name);
    const LONG r = RegEnumKeyExA(usbPrintKey, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr);
    if (r == ERROR_MORE_DATA) continue;  // a name over 255 characters names no port of ours
    if (r != ERROR_SUCCESS) return false;
    // A name that ends at the prefix or its separator names no port.
    if (nameLength > prefixLength + 1 && std::strncmp(name, prefix, prefixLength) == 0) {
      port = name + prefixLength + 1;
      return true;
    }
  }
}

}  // namespace

void ResolveUsbPort(char* pszVidPid, const char* pszHardwareId) {
  CharLowerA(pszVidPid);

  std::vector<char> paths(kDevicePathListSize, 0);
  const int count = DetectUsbPrinters(paths.data());
  const size_t vidPidLength = std::strlen(pszVidPid);
  if (vidPidLength == 0) return;

  for (int i = 0; i < count; ++i) {
    const char* path = paths.data() + i * kDevicePathSlotSize;
    const char* found = std::strstr(path, pszVidPid);
    if (found == nullptr) continue;
    const char* end = found + vidPidLength;
    // The instance id lies between the separator after vid&pid and the next '#'.
    if (*end == '\0') continue;
    const char* hash = std::strchr(end + 1, '#');
    if (hash == nullptr) continue;
    char instanceId[kRegistryTextSize] = {};
    fw::CopyText(instanceId, sizeof(instanceId), std::string(end + 1, hash).c_str());

    char usbPath[512];
    const int n = std::snprintf(usbPath, sizeof(usbPath), "SYSTEM\\CurrentControlSet\\Enum\\USB\\%s\\%s",
                                pszVidPid, instanceId);
    fw::ScopedKey usbKey;
    if (n < 0 || n >= static_cast<int>(sizeof(usbPath)) || !OpenLocalMachineKey(usbPath, usbKey)) return;

    char prefix[kRegistryTextSize] = {};
    DWORD prefixSize = sizeof(prefix) - 1;
    if (RegQueryValueExA(usbKey.get(), "ParentIdPrefix", nullptr, nullptr, reinterpret_cast<BYTE*>(prefix),
                         &prefixSize) != ERROR_SUCCESS)
      continue;
    // An empty prefix would match every device's subkey.
    if (prefix[0] == '\0') continue;

    char printPath[512];
    const int m = std::snprintf(printPath, sizeof(printPath), "SYSTEM\\CurrentControlSet\\Enum\\USBPRINT\\%s",
                                pszHardwareId);
    fw::ScopedKey printKey;
    if (m < 0 || m >= static_cast<int>(sizeof(printPath)) || !OpenLocalMachineKey(printPath, printKey)) continue;

    std::string port;
    if (FindPortOfPrefix(printKey.get(), prefix, port)) {
      fw::CopyText(InstallerNames.PortName, sizeof(InstallerNames.PortName), port.c_str());
      return;
    }
  }
}

bool IsPrinterInstalled(const char* name) {
  const QueueCalls calls = SystemQueueCalls();
  return OpenableQueueNamed(ListQueueNames(calls), name, calls);
}
