#!/bin/bash
# Starts an Xvfb server on a free display and prints its name (":N");
# with --stop :N, stops the server of that display.
set -eu
if [ "${1:-}" = "--stop" ]; then
  n=${2#:}
  [ -f "/tmp/.X$n-lock" ] && kill "$(tr -d ' ' < "/tmp/.X$n-lock")" 2>/dev/null || true
  exit 0
fi
# Xvfb picks a free display itself (-displayfd), so that servers started at the
# same moment by parallel tests never race for one number. -noreset: otherwise the
# server resets whenever its last client leaves (every xdotool call before the program
# connects), and a program connecting during a reset finds no display.
out=$(mktemp /tmp/xvfb-display.XXXXXX)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$out" >/dev/null 2>&1 &
for _ in $(seq 100); do
  if [ -s "$out" ]; then
    n=$(head -n 1 "$out")
    rm -f "$out"
    # Answer only once the server takes clients: a program started earlier finds no display.
    for _ in $(seq 100); do
      DISPLAY=":$n" xwininfo -root >/dev/null 2>&1 && { echo ":$n"; exit 0; }
      sleep 0.1
    done
    echo "Xvfb :$n does not answer" >&2
    exit 1
  fi
  sleep 0.1
done
rm -f "$out"
echo "Xvfb did not start" >&2
exit 1
