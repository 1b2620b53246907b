#!/usr/bin/env bash
# The imports check must pass a static program and catch each kind of forbidden import.
set -uo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
cc=${MINGW_CC:-i686-w64-mingw32-gcc-posix}
cxx=${MINGW_CXX:-i686-w64-mingw32-g++-posix}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

expect() {  # expect pass|fail FOLDER [TEXT that the report must name]
  local want=$1 folder=$2 text=${3:-} out rc
  out=$(bash "$here/check-imports.sh" "$folder" 2>&1)
  rc=$?
  if [[ $want == pass && $rc != 0 ]] || [[ $want == fail && $rc == 0 ]] ||
     [[ -n $text && $out != *"$text"* ]]; then
    echo "FAILED: expected $want${text:+ naming $text} for $folder (exit $rc):"
    echo "$out"
    failures=$((failures + 1))
  fi
}

mkdir -p "$work"/{static,cxx,zlib,own,empty,mixed/sub}
printf '#include <windows.h>\nint main(void){MessageBoxA(0,"a","b",0);return 0;}\n' >"$work/gui.c"
printf '#include <string>\nint main(int c,char**){return (int)std::to_string(c).size();}\n' >"$work/cxx.cpp"
printf '#include <zlib.h>\nint main(void){return (int)zlibVersion()[0];}\n' >"$work/zlib.c"
printf '__declspec(dllexport) int Own(void){return 1;}\n' >"$work/own.c"
printf 'int Own(void);\nint main(void){return Own();}\n' >"$work/useown.c"

"$cc" -static -O1 "$work/gui.c" -o "$work/static/Gui.exe" &&
  "$cxx" -O1 "$work/cxx.cpp" -o "$work/cxx/Dynamic.exe" &&
  "$cc" -O1 "$work/zlib.c" -o "$work/zlib/Zlib.exe" -lz &&
  "$cc" -shared -static "$work/own.c" -o "$work/own/Own.dll" &&
  "$cc" -static "$work/useown.c" "$work/own/Own.dll" -o "$work/own/UseOwn.exe" &&
  cp "$work/static/Gui.exe" "$work/mixed/" && cp "$work/cxx/Dynamic.exe" "$work/mixed/sub/" ||
  { echo "cannot build the fixtures"; exit 1; }

expect pass "$work/static"
expect fail "$work/cxx" "libstdc++-6.dll"
expect fail "$work/zlib" "zlib1.dll"
expect fail "$work/own" "UseOwn.exe imports Own.dll"
expect fail "$work/mixed" "sub/Dynamic.exe"
expect fail "$work/empty" "no .exe or .dll"
printf 'MZ but not PE' >"$work/empty/Fake.dll"
expect fail "$work/empty" "not a readable PE file"

((failures == 0)) && echo "imports check: all cases behave"
exit $((failures > 0))
