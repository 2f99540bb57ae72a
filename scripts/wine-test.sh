#!/bin/bash
# Runs one Windows program under wine64 in a throwaway copy of the template prefix.
#   wine-test.sh PROGRAM [ARGS...]
# WINE_TEMPLATE_PREFIX names the template (made on first use); KEEP_PREFIX=1 keeps the copy.
# The copy's wineserver and every Wine process in it are stopped when the program ends,
# fails, or this script is interrupted.
set -u
here=$(cd "$(dirname "$0")" && pwd)
template=${WINE_TEMPLATE_PREFIX:?WINE_TEMPLATE_PREFIX is not set}
"$here/make-prefix.sh" "$template" || exit 1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/wine-test.XXXXXX")
export WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="

finish() {
  trap - EXIT INT TERM HUP
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  if [ "${KEEP_PREFIX:-0}" = 1 ]; then echo "prefix kept: $prefix" >&2; else rm -rf "$prefix"; fi
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

cp -a "$template/." "$prefix/"
# In the background, so that a signal is handled at once rather than when Wine ends.
wine "$@" &
wait $!
