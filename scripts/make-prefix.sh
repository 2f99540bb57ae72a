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
wine wineboot -i >/dev/null 2>&1
# A UTF-16 registry file, so that the Chinese family name survives the import.
reg=$(mktemp /tmp/fonts.XXXXXX.reg)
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
rm -f "$reg"
touch "$dir/.complete"
