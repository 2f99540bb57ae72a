#include "detect/usb_detect.h"

DetectedPrinter DetectedPrinterList[kDetectedPrinterCount];

int DetectUsbPrinters(char*) { return 0; }
void ResolveUsbPort(char*, const char*) {}
bool IsPrinterInstalled(const char*) { return false; }
