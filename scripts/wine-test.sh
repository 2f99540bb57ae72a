#!/bin/bash
# Runs one Windows program under wine64 in a throwaway copy of the template prefix.
#   wine-test.sh PROGRAM [ARGS...]
# WINE_TEMPLATE_PREFIX names the template (made on first use); KEEP_PREFIX=1 keeps the copy.
set -u
here=$(cd "$(dirname "$0")" && pwd)
template=${WINE_TEMPLATE_PREFIX:?WINE_TEMPLATE_PREFIX is not set}
"$here/make-prefix.sh" "$template" || exit 1
prefix=$(mktemp -d /tmp/wine-test.XXXXXX)
cp -a "$template/." "$prefix/"
export WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
wine "$@"
rc=$?
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
if [ "${KEEP_PREFIX:-0}" = 1 ]; then echo "prefix kept: $prefix" >&2; else rm -rf "$prefix"; fi
exit $rc
