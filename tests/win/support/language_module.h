// Language modules with texts of the test's choosing, made from a real one.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "fw/fw.h"

inline HMODULE LoadAsData(const std::string& path) {
  return LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
}

inline std::wstring ModuleText(HMODULE module, UINT id) {
  wchar_t buffer[1024] = {};
  const int n = LoadStringW(module, id, buffer, 1024);
  return std::wstring(buffer, n > 0 ? n : 0);
}

// A copy of the module at source with the texts of changes (an empty text: the id is
// missing); the string blocks holding them are rewritten.
inline bool WriteAlteredModule(const std::string& source, const std::string& target,
                               const std::map<UINT, std::wstring>& changes) {
  std::map<UINT, std::vector<WORD>> blocks;  // by the block's first id
  {
    fw::ScopedModule original(LoadAsData(source));
    if (!original || !CopyFileA(source.c_str(), target.c_str(), FALSE)) return false;
    for (const auto& change : changes) {
      const UINT first = change.first & ~15u;
      if (blocks.count(first)) continue;
      std::vector<WORD>& block = blocks[first];
      for (UINT id = first; id < first + 16; ++id) {
        const auto changed = changes.find(id);
        const std::wstring text = changed != changes.end() ? changed->second : ModuleText(original.get(), id);
        block.push_back(static_cast<WORD>(text.size()));
        block.insert(block.end(), text.begin(), text.end());
      }
    }
  }
  HANDLE update = BeginUpdateResourceA(target.c_str(), FALSE);
  if (update == nullptr) return false;
  bool updated = true;
  for (auto& block : blocks) {
    updated = updated && UpdateResourceW(update, MAKEINTRESOURCEW(6), MAKEINTRESOURCEW(block.first / 16 + 1),
                                         MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), block.second.data(),
                                         static_cast<DWORD>(block.second.size() * sizeof(WORD)));
  }
  return EndUpdateResourceA(update, !updated) && updated;
}
