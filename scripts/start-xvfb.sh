#!/bin/bash
# Starts an Xvfb server on a free display and prints its name (":N");
# with --stop :N, stops the server of that display and waits until it has gone.
# Its process number is kept in $TMPDIR (the caller's scope), since Xvfb started with
# -displayfd writes no lock file that would name it.
set -eu
tmp=${TMPDIR:-/tmp}
pid_file() { echo "$tmp/xvfb$1.pid"; }

stop() {  # PID: only an Xvfb; TERM, then KILL if it does not go
  local pid=$1
  grep -qa '^Xvfb' "/proc/$pid/cmdline" 2>/dev/null || return 0
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
}

if [ "${1:-}" = "--stop" ]; then
  f=$(pid_file "${2:?display}")
  [ -f "$f" ] || exit 0
  stop "$(cat "$f")"
  rm -f "$f"
  exit 0
fi

# Xvfb picks a free display itself (-displayfd), so that servers started at the
# same moment by parallel tests never race for one number. -noreset: otherwise the
# server resets whenever its last client leaves (every xdotool call before the program
# connects), and a program connecting during a reset finds no display.
out=$(mktemp "$tmp/xvfb-display.XXXXXX")
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$out" >/dev/null 2>&1 </dev/null &
xvfb=$!
fail() { echo "$1" >&2; stop "$xvfb"; rm -f "$out"; exit 1; }
trap 'fail "interrupted"' INT TERM HUP
for _ in $(seq 100); do
  if [ -s "$out" ]; then
    n=$(head -n 1 "$out")
    rm -f "$out"
    echo "$xvfb" > "$(pid_file ":$n")"
    # Answer only once the server takes clients: a program started earlier finds no display.
    for _ in $(seq 100); do
      DISPLAY=":$n" xwininfo -root >/dev/null 2>&1 && { echo ":$n"; exit 0; }
      sleep 0.1
    done
    rm -f "$(pid_file ":$n")"
    fail "Xvfb :$n does not answer"
  fi
  kill -0 "$xvfb" 2>/dev/null || fail "Xvfb ended at start"
  sleep 0.1
done
fail "Xvfb did not start"
