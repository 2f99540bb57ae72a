#!/bin/bash
# Sets up the machine, builds all three builds and runs every test.
#   scripts/test.sh
set -eu -o pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
root=$src/build
"$src/scripts/setup.sh"
"$src/scripts/build.sh" "$root"

# The run's process scope: every process the tests start carries PROCESS_SCOPE=$run and
# keeps its temporary files, Wine prefixes and wineserver sockets below it, so the end
# of the run finds whatever is still running without touching other runs on this machine.
run=$(mktemp -d /tmp/labelprinter-test.XXXXXX)
export PROCESS_SCOPE=$run TMPDIR=$run
display=
stop_display() {
  [ -z "$display" ] || "$src/scripts/start-xvfb.sh" --stop "$display"
  display=
}
swept=
sweep() {  # the last check: nothing the run started may still be running
  stop_display
  swept=1
  python3 "$src/scripts/scope.py" sweep "$run"
}
finish() {
  local rc=$?
  trap - EXIT INT TERM HUP
  [ -n "$swept" ] || sweep || rc=1
  # KEEP_PREFIX=1 keeps the tests' Wine prefixes, which live in the run's folder.
  if [ "${KEEP_PREFIX:-0}" = 1 ]; then echo "kept: $run"; else rm -rf "$run"; fi
  exit $rc
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# A private X display for the Windows tests that open windows.
display=$("$src/scripts/start-xvfb.sh")
export DISPLAY=$display

ctest_in() {  # BUILD LOG [CTEST ARGS]: in the background, so that a signal is handled at once
  local dir=$1 log=$2
  shift 2
  ( (cd "$dir" && ctest --output-on-failure "$@") | tee "$log" ) &
  wait $!
}
status=0
ctest_in "$root/native" "$root/native-ctest.log" || status=1
# Each fuzz target for a few seconds.
( "$src/scripts/fuzz.sh" 3 "$root" | tee "$root/fuzz.log" ) &
wait $! || status=1
ctest_in "$root/i686" "$root/i686-ctest.log" || status=1
ctest_in "$root/x86_64" "$root/windows-ctest.log" -j 2 || status=1

passed=0; failed=0
for log in "$root/native-ctest.log" "$root/i686-ctest.log" "$root/windows-ctest.log"; do
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
  if [ -z "$line" ]; then status=1; continue; fi
  f=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
  t=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$line")
  passed=$((passed + t - f)); failed=$((failed + f))
done
line=$(grep -E '^fuzz: [0-9]+ passed, [0-9]+ failed' "$root/fuzz.log" | tail -n 1 || true)
if [ -z "$line" ]; then
  status=1
else
  passed=$((passed + $(sed -E 's/^fuzz: ([0-9]+) passed.*/\1/' <<<"$line")))
  failed=$((failed + $(sed -E 's/.* ([0-9]+) failed.*/\1/' <<<"$line")))
fi

if sweep; then
  echo "No process of this run is left running."
  passed=$((passed + 1))
else
  failed=$((failed + 1))
fi
[ "$failed" -eq 0 ] || status=1
echo "Test artifacts (screenshots): $root/x86_64/artifacts"
echo "$passed passed, $failed failed"
exit $status
