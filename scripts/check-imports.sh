#!/usr/bin/env bash
# Fails unless every .exe and .dll under the given folders imports system DLLs only. A MinGW
# runtime DLL (libstdc++, libgcc, winpthread) or zlib1.dll is present under Wine but not on a
# user's Windows, so the program would not start there.
#   check-imports.sh FOLDER...        (OBJDUMP names the PE-aware objdump)
set -uo pipefail

objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
allowed=" kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll
 comctl32.dll comdlg32.dll msvcrt.dll shlwapi.dll version.dll "
allowed=$(tr '\n' ' ' <<<"$allowed")

(($# > 0)) || { echo "usage: check-imports.sh FOLDER..." >&2; exit 2; }
command -v "$objdump" >/dev/null || { echo "$objdump is not installed" >&2; exit 1; }

checked=0
bad=0
while IFS= read -r -d '' file; do
  if ! dump=$("$objdump" -p "$file" 2>&1); then
    echo "$file: not a readable PE file: $dump"
    bad=1
    continue
  fi
  checked=$((checked + 1))
  while read -r dll; do
    lower=${dll,,}
    if [[ $allowed != *" $lower "* ]]; then
      echo "$file imports $dll"
      bad=1
    fi
  done < <(sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p' <<<"$dump")
done < <(find -H "$@" -path '*/CMakeFiles' -prune -o -type f \( -iname '*.exe' -o -iname '*.dll' \) -print0)

if ((checked == 0)); then
  echo "no .exe or .dll found under $*"
  exit 1
fi
((bad == 0)) && echo "$checked programs and libraries import system DLLs only"
exit $bad
