// A simulated USB label printer, made of the registry entries through which the
// system's USB printing support announces a plugged-in printer and its port.
// Used by the Windows-side tests and by the usbsim tool.
#pragma once

#include <string>

namespace usbsim {

// The ParentIdPrefix the system gives a device when none is asked for.
constexpr const char kDefaultParentIdPrefix[] = "7&2a4f3c1&0";

struct Device {
  std::string vid;         // four hex digits, e.g. "3a7c"
  std::string pid;         // four hex digits, e.g. "0420"
  std::string serial;      // the USB instance id, e.g. "SN001"
  std::string hardwareId;  // device key name under USBPRINT, e.g. "TL420_USB_Printer"
  std::string port;        // e.g. "USB001"; empty: no USBPRINT subkey and no spooler port
  // Empty: the USB key gets no ParentIdPrefix value (and no USBPRINT subkey is made).
  std::string parentIdPrefix = kDefaultParentIdPrefix;
};

// The project's default printer: model TL420 on USB001.
Device DefaultPrinter();

// The device path SetupAPI reports for d: \\?\usb#vid_xxxx&pid_xxxx#serial#{class},
// all in lower case (Wine forms it from the device instance id, whatever the
// registry's SymbolicLink says).
std::string DevicePathOf(const Device& d);

// Writes the device's keys and adds its port to the spooler's port list.
// Answers whether every key could be written.
bool Plug(const Device& d);

// Removes the device's interface key, its USB key and the USBPRINT subkeys named
// from its ParentIdPrefix (unique per device, as the system makes them). The
// spooler port stays, as on Windows.
// Answers whether the device was plugged.
bool Unplug(const std::string& vid, const std::string& pid, const std::string& serial);

// Adds a port to the spooler's list of local ports (a value of the Ports key).
bool AddSpoolerPort(const std::string& port);

// Creates a subkey "<prefix><separator><port>" under USBPRINT\<hardwareId>.
bool AddUsbPrintSubkey(const std::string& hardwareId, const std::string& prefix, char separator,
                       const std::string& port);

}  // namespace usbsim
