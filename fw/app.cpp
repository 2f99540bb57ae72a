/*
 * Keeps a pointer to the latest constructed App for Current.
 */
#include "fw/fw.h"

namespace fw {

namespace {
App* g_app = nullptr;
}

App::App() { g_app = this; }
App::~App() {
  if (g_app == this) g_app = nullptr;
}
App* App::Current() { return g_app; }

}  // namespace fw
