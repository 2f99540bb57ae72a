// Plugs and unplugs a simulated USB label printer in the registry of the running
// Windows (or Wine prefix).
//   usbsim plug --vid 3a7c --pid 0420 --serial SN001 --hwid TL420_USB_Printer --port USB001 [--prefix 7&2a4f3c1&0]
//   usbsim unplug --vid 3a7c --pid 0420 --serial SN001
// Options left out take the values of the default printer (TL420 on USB001).
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/usbsim/usb_sim.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: usbsim plug [--vid V] [--pid P] [--serial S] [--hwid H] [--port PORT] [--prefix X]\n"
               "       usbsim unplug [--vid V] [--pid P] [--serial S]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  const bool plug = command == "plug";
  if (!plug && command != "unplug") return Usage();

  usbsim::Device d = usbsim::DefaultPrinter();
  struct Option {
    const char* name;
    std::string* value;
    bool plugOnly;
  } const options[] = {
      {"--vid", &d.vid, false},         {"--pid", &d.pid, false},   {"--serial", &d.serial, false},
      {"--hwid", &d.hardwareId, true},  {"--port", &d.port, true},  {"--prefix", &d.parentIdPrefix, true},
  };
  for (int i = 2; i < argc; i += 2) {
    const Option* match = nullptr;
    for (const Option& o : options)
      if (std::strcmp(argv[i], o.name) == 0) match = &o;
    if (match == nullptr || i + 1 >= argc || (match->plugOnly && !plug)) return Usage();
    *match->value = argv[i + 1];
  }

  if (plug) {
    if (!usbsim::Plug(d)) {
      std::fprintf(stderr, "usbsim: could not write the device's registry keys\n");
      return 1;
    }
    std::printf("plugged %s\n", usbsim::DevicePathOf(d).c_str());
    return 0;
  }
  if (!usbsim::Unplug(d.vid, d.pid, d.serial)) {
    std::fprintf(stderr, "usbsim: no such device\n");
    return 1;
  }
  std::printf("unplugged vid_%s&pid_%s serial %s\n", d.vid.c_str(), d.pid.c_str(), d.serial.c_str());
  return 0;
}
