#!/bin/bash
# Starts an Xvfb server on a free display and prints its name (":N");
# with --stop :N, stops the server of that display.
set -eu
if [ "${1:-}" = "--stop" ]; then
  n=${2#:}
  [ -f "/tmp/.X$n-lock" ] && kill "$(tr -d ' ' < "/tmp/.X$n-lock")" 2>/dev/null || true
  exit 0
fi
for n in $(seq 90 140); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$n" ] && { echo ":$n"; exit 0; }
    sleep 0.1
  done
done
echo "no free X display" >&2
exit 1
