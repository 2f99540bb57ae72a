#!/bin/bash
# Sets up the machine, builds all three builds and runs every test.
#   scripts/test.sh
set -eu -o pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
root=$src/build
"$src/scripts/setup.sh"
"$src/scripts/build.sh" "$root"

# A private X display for the Windows tests that open windows.
display=$("$src/scripts/start-xvfb.sh")
export DISPLAY=$display
trap '"$src/scripts/start-xvfb.sh" --stop "$display"' EXIT

status=0
(cd "$root/native" && ctest --output-on-failure) | tee "$root/native-ctest.log" || status=1
# Each fuzz target for a few seconds.
"$src/scripts/fuzz.sh" 3 "$root" | tee "$root/fuzz.log" || status=1
(cd "$root/i686" && ctest --output-on-failure) | tee "$root/i686-ctest.log" || status=1
(cd "$root/x86_64" && ctest --output-on-failure -j 2) | tee "$root/windows-ctest.log" || status=1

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
[ "$failed" -eq 0 ] || status=1
echo "Test artifacts (screenshots): $root/x86_64/artifacts"
echo "$passed passed, $failed failed"
exit $status
