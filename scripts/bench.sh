#!/bin/bash
# Runs the benchmark under wine64 in a throwaway copy of the template prefix, on a
# private Xvfb display, inside a process scope that stops whatever it leaves running.
#   scripts/bench.sh [--reps N] [--warmup N] [--size MB] [--smoke] [--only PART] [--build DIR] [--out DIR]
# --build is the 64-bit build (default build/x86_64), --out where the table (bench.txt),
# the JSON (bench.json) and the generated driver package go (default BUILD/bench).
# --size is the generated package's size (default 40); --smoke is one repetition, no
# warm-up, on a 2 MB package; --only runs one part (startup, paint, extraction,
# installation, queues).
set -u
src=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${BENCH_SCOPED:-}" ]; then
  export BENCH_SCOPED=1
  exec python3 "$src/scripts/scope.py" run --name bench --timeout 3000 -- "$0" "$@"
fi

reps=9 warmup=2 size=40 build=$src/build/x86_64 out= only=()
while [ $# -gt 0 ]; do
  case $1 in
    --reps) reps=$2; shift ;;
    --warmup) warmup=$2; shift ;;
    --size) size=$2; shift ;;
    --smoke) reps=1 warmup=0 size=2 ;;
    --build) build=$2; shift ;;
    --out) out=$2; shift ;;
    --only) only=(--only "$2"); shift ;;
    *) echo "usage: $0 [--reps N] [--warmup N] [--size MB] [--smoke] [--only PART] [--build DIR] [--out DIR]" >&2; exit 2 ;;
  esac
  shift
done
out=${out:-$build/bench}
mkdir -p "$out"
out=$(cd "$out" && pwd)
bench=$build/bench.exe
[ -f "$bench" ] || { echo "bench: $bench is not built" >&2; exit 1; }
pkgbuild=${PKGBUILD:-}
for p in "$src/build/native/pkgbuild" "$build/package/build/pkgbuild"; do
  [ -n "$pkgbuild" ] && [ -x "$pkgbuild" ] && break
  pkgbuild=$p
done
[ -x "$pkgbuild" ] || { echo "bench: no package builder found" >&2; exit 1; }

# The generated package of driver-like files, made once per size.
package=$out/driver-${size}mb.pkg
if [ ! -f "$package" ] || [ "$package" -ot "$src/bench/make_driver_data.py" ]; then
  python3 "$src/bench/make_driver_data.py" "$size" "$out/driver-data-${size}mb" || exit 1
  "$pkgbuild" "$out/driver-data-${size}mb" "$package.tmp" >/dev/null && mv "$package.tmp" "$package" || exit 1
  rm -rf "$out/driver-data-${size}mb"
fi

template=${WINE_TEMPLATE_PREFIX:-$build/wine-template}
"$src/scripts/make-prefix.sh" "$template" || exit 1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/bench-prefix.XXXXXX")
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
display=
finish() {
  trap - EXIT INT TERM HUP
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  [ -z "$display" ] || "$src/scripts/start-xvfb.sh" --stop "$display"
  rm -rf "$prefix"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
cp -a "$template/." "$prefix/"
display=$("$src/scripts/start-xvfb.sh") || exit 1
export DISPLAY=$display

winpath() { echo "Z:${1//\//\\}"; }
# In the background, so that a signal is handled at once rather than when Wine ends.
LC_ALL=en_US.UTF-8 wine "$bench" "${only[@]}" --reps "$reps" --warmup "$warmup" --driver-package "$(winpath "$package")" \
  --json "$(winpath "$out/bench.json")" > "$out/bench.txt" 2>&1 &
wait $!
rc=$?
tr -d '\r' < "$out/bench.txt"
exit $rc
