// The package builder writes what the package reader reads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "payload/package.h"

namespace fs = std::filesystem;

TEST(PackageBuilder, SortsByUpperCaseNameAndUsesDefaultLevelStreams) {
  // One folder per process id; remove_all first clears a folder left by an earlier run.
  const fs::path dir = fs::temp_directory_path() / ("pkgbuild_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "in");
  const std::vector<std::pair<std::string, std::string>> files = {
      {"plotui.dll", "u"}, {"PrinterName.txt", "p"}, {"Image.dll.x64", std::string(70000, 'i')}, {"CHITRAD.DLL", "c"}};
  for (const auto& f : files) std::ofstream(dir / "in" / f.first, std::ios::binary) << f.second;

  // PKGBUILD_PATH comes from outside this file. Both paths are single-quoted for the shell, and
  // the builder's output is discarded.
  const std::string cmd = std::string(PKGBUILD_PATH) + " '" + (dir / "in").string() + "' '" +
                          (dir / "pkg.bin").string() + "' > /dev/null";
  ASSERT_EQ(0, std::system(cmd.c_str()));

  std::ifstream in(dir / "pkg.bin", std::ios::binary);
  std::vector<unsigned char> pkg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(4, PackageFileCount(pkg.data(), pkg.size()));

  std::vector<std::string> names;
  size_t consumed = 4;
  WalkPackage(pkg.data(), pkg.size(), [&](const PackageEntry& e) {
    names.push_back(e.szName);
    // A fatal assertion inside the lambda returns only from the lambda, so the header bytes are
    // not read when the stream is too short.
    ASSERT_GE(e.nCompressedSize, 2);
    // 0x78 0x9C is the zlib header that deflate writes at the default compression level.
    EXPECT_EQ(0x78, e.pStream[0]);
    EXPECT_EQ(0x9C, e.pStream[1]);
    // Each entry adds its 8-byte header, its name and its stream to the running total, which
    // starts after the 4-byte count.
    consumed += 8 + names.back().size() + static_cast<size_t>(e.nCompressedSize);
    const fs::path out = dir / "out";
    EXPECT_EQ(kInflateOk, InflateToFile(out.string().c_str(), e.pStream, e.nCompressedSize));
    std::ifstream got(out, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(got)), std::istreambuf_iterator<char>());
    for (const auto& f : files)
      if (f.first == e.szName) EXPECT_EQ(f.second, content) << e.szName;
  });
  // This order compares upper-cased names. A case-sensitive order would put plotui.dll after
  // PrinterName.txt, because lowercase letters sort after uppercase.
  EXPECT_EQ((std::vector<std::string>{"CHITRAD.DLL", "Image.dll.x64", "plotui.dll", "PrinterName.txt"}), names);
  EXPECT_EQ(pkg.size(), consumed);  // the package ends right after the last entry
  fs::remove_all(dir);
}
