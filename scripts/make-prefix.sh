#!/bin/bash
# Makes the template Wine prefix for tests and runs, once: a booted 64-bit prefix
# whose missing Windows font families are mapped to installed fonts (one with both
# Latin and CJK glyphs, since GDI+ here does not fall back to another family).
#   make-prefix.sh DIR
set -eu
dir=$1
[ -f "$dir/.complete" ] && exit 0
mkdir -p "$(dirname "$dir")"
exec 9>"$dir.lock"
flock 9
[ -f "$dir/.complete" ] && exit 0
rm -rf "$dir"
export WINEPREFIX=$dir WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
reg=$(mktemp "${TMPDIR:-/tmp}/fonts.XXXXXX.reg")
# Unfinished (failed or interrupted), the prefix's Wine processes are stopped; the next
# call starts afresh.
finish() {
  trap - EXIT INT TERM HUP
  rm -f "$reg"
  [ -f "$dir/.complete" ] || { wineserver -k 2>/dev/null; wineserver -w 2>/dev/null; } || true
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
# In the background, so that a signal is handled at once rather than when Wine ends.
wine wineboot -i >/dev/null 2>&1 &
wait $!
# A UTF-16 registry file, so that the Chinese family name survives the import.
printf '\xff\xfe' > "$reg"
iconv -f UTF-8 -t UTF-16LE >> "$reg" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Microsoft Sans Serif"="WenQuanYi Zen Hei"
"微软雅黑"="WenQuanYi Zen Hei"

; Nothing manages windows under Xvfb: without this, Wine waits for a window manager
; at every window close.
[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

REG
wine regedit /S "$(winepath -w "$reg")" >/dev/null 2>&1
wineserver -w
touch "$dir/.complete"
