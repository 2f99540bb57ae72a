#!/bin/bash
# Builds a release of the shipped program from a clean build folder and writes it to dist/:
# the installer, its debug information, the packed uninstaller's debug information, a
# manifest (version, source commit, the tools that built it) and SHA256SUMS.
#
#   release.sh [--sign CERT.pfx] [--timestamp URL] [--arch i686|x86_64] [--dist DIR]
#
#   --sign CERT.pfx   sign with Authenticode (SHA-256) by osslsigncode: the uninstaller
#                     before it is packed, then the installer. The certificate's password
#                     is read from the environment variable RELEASE_CERT_PASSWORD.
#   --timestamp URL   have the signatures time-stamped by this RFC 3161 server; without
#                     it they carry none (these build machines are offline)
#   --arch x86_64     the same release as a 64-bit program, which wine64 can run (tests)
#   --dist DIR        where to write (default: dist/ in the source folder; another folder
#                     must be empty or new)
#
# The same commit gives the same bytes in any folder at any time. A signed release also
# records, in its manifest, the hashes its files had before signing: a rebuild without
# --sign gives those.
set -eu -o pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
arch=i686
cert=
timestamp=
dist=
usage() { sed -n '6,15p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
while [ $# -gt 0 ]; do
  case $1 in
    --sign) [ $# -ge 2 ] || usage; cert=$2; shift 2 ;;
    --timestamp) [ $# -ge 2 ] || usage; timestamp=$2; shift 2 ;;
    --arch) [ $# -ge 2 ] || usage; arch=$2; shift 2 ;;
    --dist) [ $# -ge 2 ] || usage; dist=$2; shift 2 ;;
    *) usage ;;
  esac
done
case $arch in i686|x86_64) ;; *) echo "release.sh: no such architecture: $arch" >&2; exit 2 ;; esac
[ -z "$timestamp" ] || [ -n "$cert" ] || { echo "release.sh: --timestamp goes with --sign" >&2; exit 2; }
if [ -n "$cert" ]; then
  [ -r "$cert" ] || { echo "release.sh: cannot read the certificate $cert" >&2; exit 1; }
  [ -n "${RELEASE_CERT_PASSWORD+set}" ] || {
    echo "release.sh: set RELEASE_CERT_PASSWORD to the certificate's password" >&2; exit 1; }
  command -v osslsigncode >/dev/null || { echo "release.sh: osslsigncode is missing" >&2; exit 1; }
  export RELEASE_SIGN_CERT RELEASE_TIMESTAMP_URL
  RELEASE_SIGN_CERT=$(cd "$(dirname "$cert")" && pwd)/$(basename "$cert")
  RELEASE_TIMESTAMP_URL=$timestamp
fi
if [ -z "$dist" ]; then
  dist=$src/dist
  rm -rf "$dist"
elif [ -n "$(ls -A "$dist" 2>/dev/null)" ]; then
  echo "release.sh: $dist is not empty" >&2; exit 1
fi
mkdir -p "$dist"
dist=$(cd "$dist" && pwd)

build=$src/build/release-$arch
rm -rf "$build"
configure() {
  cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSHIPPED_BUILD=ON \
    -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-$arch.cmake" "$@" >/dev/null
}
make_installer() {
  cmake --build "$build" -j "$(nproc)" --target LabelPrinterSetup
}
configure -DCODE_SIGNING=OFF
make_installer
installer=LabelPrinterSetup.exe
files=("$installer" "$installer.debug" Uninstaller.exe.debug)
unsigned_sums=$(cd "$build" && sha256sum "${files[@]}")
if [ -n "$cert" ]; then
  # Only the package (with the signed uninstaller) and what holds it are made again.
  configure -DCODE_SIGNING=ON
  make_installer
fi
for f in "${files[@]}"; do cp "$build/$f" "$dist/$f"; done
[ -z "$cert" ] || "$src/scripts/sign.sh" "$dist/$installer"

version=$(sed -n 's/^#define SETUP_VERSION_TEXT "\(.*\)"$/\1/p' "$build/generated/version.h")
if commit=$(git -C "$src" rev-parse HEAD 2>/dev/null); then
  if [ -n "$(git -C "$src" status --porcelain)" ]; then
    commit="$commit, with changes not committed"
    echo "release.sh: the sources have changes not committed; the manifest says so" >&2
  fi
else
  commit="unknown (not a git checkout)"
fi
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
tool() {  # PROGRAM ARGS: the program's version line, and the Debian package it comes from
  local pkg
  pkg=$(dpkg -S "$(readlink -f "$(command -v "$1")")" 2>/dev/null | head -n 1 | cut -d: -f1) || true
  printf '  %s%s\n' "$("$@" 2>&1 | head -n 1)" \
    "${pkg:+ (Debian package $pkg $(dpkg-query -W -f='${Version}' "$pkg"))}"
}
package_version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || echo unknown; }
compiler=$(sed -n 's/^set(CMAKE_CXX_COMPILER "\(.*\)")$/\1/p' "$build"/CMakeFiles/*/CMakeCXXCompiler.cmake)
python=$(cached _Python3_EXECUTABLE)
{
  echo "Label Printer Driver Installer $version"
  echo "architecture: $arch"
  echo "source commit: $commit"
  if [ -n "$cert" ]; then
    subject=$(printf '%s' "$RELEASE_CERT_PASSWORD" |
      openssl pkcs12 -in "$RELEASE_SIGN_CERT" -passin stdin -nokeys -clcerts 2>/dev/null |
      openssl x509 -noout -subject 2>/dev/null || echo "subject unknown")
    stamp="no time stamp"
    [ -z "$timestamp" ] || stamp="time-stamped by $timestamp"
    echo "signed: Authenticode, SHA-256, $subject, $stamp"
  else
    echo "signed: no"
  fi
  echo "built with:"
  tool "$compiler" --version
  for a in i686 x86_64; do tool "$a-w64-mingw32-gcc-posix" --version; done
  tool "$(cached CMAKE_LINKER)" --version
  tool "$arch-w64-mingw32-windres" --version
  echo "  zlib for Windows: Debian package libz-mingw-w64-dev $(package_version libz-mingw-w64-dev)"
  tool "$(cached HOST_CXX)" --version
  echo "  zlib for the package builder: Debian package zlib1g-dev $(package_version zlib1g-dev)"
  tool "$python" --version
  echo "  zlib for the skin images: $("$python" -c 'import zlib; print(zlib.ZLIB_RUNTIME_VERSION)')"
  if [ -n "$cert" ]; then
    echo "before signing, as sha256sum -c reads them (a rebuild without --sign gives these):"
    echo "$unsigned_sums"
  fi
} >"$dist/manifest.txt"
(cd "$dist" && sha256sum "${files[@]}" manifest.txt >SHA256SUMS)

line() { printf '  %-29s %s\n' "$1" "$2"; }
echo
echo "Release $version ($arch${cert:+, signed}) in $dist/"
line "$installer" "the installer, $(stat -c %s "$dist/$installer") bytes"
line "$installer.debug" "its debug information (gdb finds it beside the installer)"
line Uninstaller.exe.debug "debug information of the uninstaller it installs"
line manifest.txt "version, source commit, the tools that built it"
line SHA256SUMS "their SHA-256: cd $dist && sha256sum -c SHA256SUMS"
echo "Build folder: $build"
