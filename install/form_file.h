// The plotter driver's form data file "<model>GPC.pcd".
#pragma once

#include "payload/model_table.h"

constexpr int kFormFileSize = 316;

// Writes driverDir\<modelName>GPC.pcd; silently skipped when the file cannot be created.
void WriteFormFile(const char* driverDir, const char* modelName, const PrinterModel& model);
