#!/bin/bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer)
# into BUILD_ROOT/fuzz and runs each for SECONDS on a scratch copy of its seed corpus.
# Prints per target the executions done and whether it found anything; exits non-zero
# when any target crashed or a sanitizer reported. Inputs that failed are kept under
# BUILD_ROOT/fuzz/artifacts/<target>/, the output of each run in BUILD_ROOT/fuzz/<target>.log.
#   fuzz.sh [SECONDS] [BUILD_ROOT]   (defaults: 60, build/)
set -eu -o pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
root=${2:-$src/build}
build=$root/fuzz
targets=(package installer_names model_table inf_rewrite form_file)

mkdir -p "$build"
if ! { cmake -S "$src" -B "$build" -DFUZZING=ON -DCMAKE_BUILD_TYPE= \
         -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ &&
       cmake --build "$build" -j "$(nproc)"; } >"$build/build.log" 2>&1; then
  tail -n 30 "$build/build.log"
  echo "fuzz: the fuzz build failed (see $build/build.log)"
  exit 1
fi

# New corpus entries and every scratch file of the targets go here, never into the tree.
scratch=$(mktemp -d /tmp/fuzz-run.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
passed=0; failed=0
for t in "${targets[@]}"; do
  corpus=$scratch/$t/corpus
  mkdir -p "$corpus" "$scratch/$t/tmp"
  cp "$src/tests/fuzz/corpus/$t/." "$corpus/" -r
  artifacts=$build/artifacts/$t
  rm -rf "$artifacts"
  mkdir -p "$artifacts"
  log=$build/$t.log
  rc=0
  TMPDIR=$scratch/$t/tmp "$build/fuzz_$t" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1 || rc=$?
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{print $2}' | tail -n 1)
  if [ -z "$runs" ]; then
    # The final statistics are missing after a crash: take the last status line.
    runs=$(grep -oE '^#[0-9]+' "$log" | tail -n 1 | tr -d '#')
  fi
  if [ "$rc" -eq 0 ] && ! grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:' "$log"; then
    echo "fuzz $t: ${runs:-0} executions, nothing found"
    passed=$((passed + 1))
  else
    echo "fuzz $t: ${runs:-0} executions, FOUND a failure (exit $rc); input in $artifacts, output in $log"
    grep -E 'ERROR:|runtime error:|check failed:|SUMMARY:' "$log" | head -n 10 | sed 's/^/  /'
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
