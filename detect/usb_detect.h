// Connected USB label printers, their ports, and existing print queues.
#pragma once

#include <cstdint>

struct DetectedPrinter {
  char szDevicePath[128];
  char szModelName[32];
  int32_t nSelected;
};

constexpr int kDetectedPrinterCount = 32;
constexpr int kDevicePathSlotSize = 256;
constexpr int kDevicePathListSize = kDetectedPrinterCount * kDevicePathSlotSize;  // 8192

extern DetectedPrinter DetectedPrinterList[kDetectedPrinterCount];

// Rebuilds DetectedPrinterList; pPathList (kDevicePathListSize bytes, zeroed by the
// caller) receives the full device paths. Answers the number of matching devices.
int DetectUsbPrinters(char* pPathList);

// Finds the USB port of the model's device and writes it to InstallerNames.PortName.
// pszVidPid is lower-cased in place.
void ResolveUsbPort(char* pszVidPid, const char* pszHardwareId);

// True when a print queue of that name (letter case ignored) exists and can be opened.
bool IsPrinterInstalled(const char* name);
