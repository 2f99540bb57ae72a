// The printer model table, read from "PrinterName.txt".
#pragma once

#include <cstddef>
#include <cstdint>

struct PrinterModel {
  char ModelName[64];
  int32_t HasCutter;
  char CommandSet[32];
  char GpdFile[256];
  char VidPid[64];
  int32_t Resolution;
  char HardwareID[32];
  int32_t PageWidth;   // tenths of a millimetre
  int32_t PageHeight;  // tenths of a millimetre
  int32_t SpeedMin;
  int32_t SpeedMax;
  int32_t Speed;
  int32_t PrintMode;
  int32_t Media;
};

constexpr int kModelTableSize = 32;  // element 0 always stays empty

extern PrinterModel ModelTable[kModelTableSize];

// Fills elements 1 on from the model table text in data, one element per line that
// is not a comment. A row whose ModelName is not a safe path component leaves its
// element all zero, as if it were a blank line.
void LoadModelTable(const unsigned char* data, size_t size);
// The same for the text in the file at path; nothing when it cannot be opened.
void LoadModelTable(const char* path);
