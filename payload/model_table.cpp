#include "payload/model_table.h"

PrinterModel ModelTable[kModelTableSize];

void LoadModelTable(const char* path) { (void)path; }
