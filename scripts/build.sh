#!/bin/bash
# Builds the three builds: native (portable code and its tests), i686 (the shipped
# program, built as it is published) and x86_64 (the program the tests run under wine64,
# with the Windows tests).
#   build.sh [BUILD_ROOT]   (default: build/)
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
root=${1:-$src/build}
jobs=$(nproc)
cmake -S "$src" -B "$root/native" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/native" -j "$jobs"
# CMake keeps the compilers a build folder was first set up with: one set up before the
# shipped build had compilers of its own starts afresh.
grep -qs -- '-g++-win32"' "$root"/i686/CMakeFiles/*/CMakeCXXCompiler.cmake || rm -rf "$root/i686"
cmake -S "$src" -B "$root/i686" -DCMAKE_BUILD_TYPE=Release -DSHIPPED_BUILD=ON \
  -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$root/i686" -j "$jobs" --target LabelPrinterSetup
cmake -S "$src" -B "$root/x86_64" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-x86_64.cmake" -DBUILD_TESTING_WINDOWS=ON >/dev/null
cmake --build "$root/x86_64" -j "$jobs"
