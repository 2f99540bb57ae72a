#include "install/inf_rewrite.h"

bool RewriteInf(const char* sourcePath, const char* targetPath, const char* modelName) {
  (void)sourcePath; (void)targetPath; (void)modelName;
  return false;
}
