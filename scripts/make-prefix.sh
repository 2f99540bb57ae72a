#!/bin/bash
# Makes the template Wine prefix for tests and runs, once: a booted 64-bit prefix
# whose missing Windows font families are mapped to installed fonts.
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
"Microsoft Sans Serif"="DejaVu Sans"
"微软雅黑"="WenQuanYi Zen Hei"

REG
wine regedit /S "$(winepath -w "$reg")" >/dev/null 2>&1
wineserver -w
rm -f "$reg"
touch "$dir/.complete"
