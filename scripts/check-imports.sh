#!/bin/bash
# Fails when a program imports anything but DLLs every Windows has: the runtimes and
# zlib must be linked in, so that the program starts on a bare Windows.
#   check-imports.sh PROGRAM OBJDUMP
set -u
allowed='^(ADVAPI32|COMCTL32|COMDLG32|GDI32|GDIPLUS|KERNEL32|MSIMG32|MSVCRT|OLE32|OLEAUT32|SETUPAPI|SHELL32|USER32|WINSPOOL\.DRV)(\.DLL)?$'
imports=$("$2" -p "$1" | sed -n 's/^\s*DLL Name: //p' | tr '[:lower:]' '[:upper:]')
[ -n "$imports" ] || { echo "no import table read from $1"; exit 1; }
bad=$(grep -v -E "$allowed" <<<"$imports" || true)
echo "$1 imports:" $imports
if [ -n "$bad" ]; then
  echo "not a system DLL: $bad"
  echo "0 passed, 1 failed"
  exit 1
fi
echo "1 passed, 0 failed"
