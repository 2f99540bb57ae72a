#include "install/form_file.h"

void WriteFormFile(const char* driverDir, const char* modelName, const PrinterModel& model) {
  (void)driverDir; (void)modelName; (void)model;
}
