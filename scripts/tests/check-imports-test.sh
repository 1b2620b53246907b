#!/usr/bin/env bash
# The imports check must pass a static program and catch each kind of forbidden import: a DLL
# that Windows lacks, and, for the shipped programs, a DLL that is not a known system library
# everywhere, a function missing from the list, newer than Windows NT 4.0 SP6a or than Windows 95
# with Internet Explorer 4.01, or only a failing stub there, or a PE header that asks for a newer
# Windows than 4.0.
set -uo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
root=$(cd "$here/.." && pwd)
list=$here/shipped-imports.txt
# What every shipped program links: the runtime's semaphores without CreateSemaphoreW.
semaphores=$root/platform/win32/RuntimeSemaphores.cpp
cc=${MINGW_CC:-i686-w64-mingw32-gcc-posix}
cxx=${MINGW_CXX:-i686-w64-mingw32-g++-posix}
shippedCxx=${MINGW_SHIPPED_CXX:-i686-w64-mingw32-g++-win32}
dlltool=${DLLTOOL:-i686-w64-mingw32-dlltool}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

expect() {  # expect pass|fail TEXT CHECK-IMPORTS-ARGUMENTS...: TEXT (if any) must be reported
  local want=$1 text=$2 out rc
  shift 2
  out=$(bash "$here/check-imports.sh" "$@" 2>&1)
  rc=$?
  if [[ $want == pass && $rc != 0 ]] || [[ $want == fail && $rc == 0 ]] ||
     [[ -n $text && $out != *"$text"* ]]; then
    echo "FAILED: expected $want${text:+ naming \"$text\"} for $* (exit $rc):"
    echo "$out"
    failures=$((failures + 1))
  fi
}

mkdir -p "$work"/{static,cxx,zlib,own,empty,mixed/sub,shipped,posix,ordinal,unknown} \
  "$work"/{unanswered,subsystem5,system5,ancestor,toolhelp,movefile,shell}
printf '#include <windows.h>\nint main(void){MessageBoxA(0,"a","b",0);return 0;}\n' >"$work/gui.c"
printf '#include <string>\nint main(int c,char**){return (int)std::to_string(c).size();}\n' >"$work/cxx.cpp"
printf '#include <zlib.h>\nint main(void){return (int)zlibVersion()[0];}\n' >"$work/zlib.c"
printf '__declspec(dllexport) int Own(void){return 1;}\n' >"$work/own.c"
printf 'int Own(void);\nint main(void){return Own();}\n' >"$work/useown.c"
# What the shipped programs use of the runtime: exceptions and a guarded static.
cat >"$work/guards.cpp" <<'EOF'
#include <stdexcept>
#include <string>
int Count() { static int calls = std::stoi("0"); return ++calls; }
int main(int argc, char**) {
  try {
    if (argc > 5) throw std::runtime_error("many");
  } catch (const std::exception&) {
    return 2;
  }
  return Count();
}
EOF
# Functions of Windows 98 and 2000 (GetAncestor) and of Windows 2000 and 95 (the toolhelp calls).
printf '#include <windows.h>\nint main(void){return GetAncestor(GetDesktopWindow(),GA_ROOT)!=0;}\n' \
  >"$work/ancestor.c"
printf '#include <windows.h>\n#include <tlhelp32.h>\nint main(void){return CloseHandle(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS,0));}\n' \
  >"$work/toolhelp.c"
printf '#include <windows.h>\nint main(void){return MoveFileExA("a",0,MOVEFILE_DELAY_UNTIL_REBOOT);}\n' \
  >"$work/movefile.c"
# The shell, imported: a known library on the NT family, not established as one on the 95 family.
printf '#include <windows.h>\n#include <shellapi.h>\nint main(void){return ShellExecuteA(0,0,"a",0,0,0)!=0;}\n' \
  >"$work/shell.c"
# An import by ordinal only, through an import library of our own: user32.dll's 17, and
# comctl32.dll's 17 (InitCommonControls), a library that is not a known one everywhere.
printf 'LIBRARY user32.dll\nEXPORTS\nBySeventeen @17 NONAME\n' >"$work/ordinal.def"
printf 'LIBRARY comctl32.dll\nEXPORTS\nBySeventeen @17 NONAME\n' >"$work/unknown.def"
printf 'void BySeventeen(void);\nint main(void){BySeventeen();return 0;}\n' >"$work/ordinal.c"

"$cc" -static -O1 "$work/gui.c" -o "$work/static/Gui.exe" &&
  "$cxx" -O1 "$work/cxx.cpp" -o "$work/cxx/Dynamic.exe" &&
  "$cc" -O1 "$work/zlib.c" -o "$work/zlib/Zlib.exe" -lz &&
  "$cc" -shared -static "$work/own.c" -o "$work/own/Own.dll" &&
  "$cc" -static "$work/useown.c" "$work/own/Own.dll" -o "$work/own/UseOwn.exe" &&
  cp "$work/static/Gui.exe" "$work/mixed/" && cp "$work/cxx/Dynamic.exe" "$work/mixed/sub/" &&
  "$shippedCxx" -std=c++20 -static -O1 "$work/guards.cpp" "$semaphores" -I"$root" \
    -o "$work/shipped/Guards.exe" &&
  "$shippedCxx" -std=c++20 -static -O1 "$work/guards.cpp" -o "$work/unanswered/Guards.exe" &&
  "$cxx" -std=c++20 -static -O1 "$work/guards.cpp" -o "$work/posix/Guards.exe" &&
  "$cc" -static -O1 "$work/gui.c" -o "$work/subsystem5/Gui.exe" \
    -Wl,--major-subsystem-version,5,--minor-subsystem-version,0 &&
  "$cc" -static -O1 "$work/gui.c" -o "$work/system5/Gui.exe" \
    -Wl,--major-os-version,5,--minor-os-version,0 &&
  "$cc" -static -O1 "$work/ancestor.c" -o "$work/ancestor/Ancestor.exe" &&
  "$cc" -static -O1 "$work/toolhelp.c" -o "$work/toolhelp/Toolhelp.exe" &&
  "$cc" -static -O1 "$work/movefile.c" -o "$work/movefile/MoveFile.exe" &&
  "$cc" -static -O1 "$work/shell.c" -o "$work/shell/Shell.exe" -lshell32 &&
  "$dlltool" -d "$work/ordinal.def" -l "$work/libordinal.a" &&
  "$cc" -static -O1 "$work/ordinal.c" "$work/libordinal.a" -o "$work/ordinal/Ordinal.exe" &&
  "$dlltool" -d "$work/unknown.def" -l "$work/libunknown.a" &&
  "$cc" -static -O1 "$work/ordinal.c" "$work/libunknown.a" -o "$work/unknown/Controls.exe" ||
  { echo "cannot build the fixtures"; exit 1; }

# DLL names.
expect pass "" "$work/static"
expect fail "libstdc++-6.dll" "$work/cxx"
expect fail "zlib1.dll" "$work/zlib"
expect fail "UseOwn.exe imports Own.dll" "$work/own"
expect fail "sub/Dynamic.exe" "$work/mixed"
expect fail "no .exe or .dll" "$work/empty"
printf 'MZ but not PE' >"$work/empty/Fake.dll"
expect fail "not a readable PE file" "$work/empty"

# Function names against the list. The win32-thread runtime starts on Windows 95 and NT 4.0 once
# its semaphores are answered as the shipped programs answer them; the posix one imports what
# Windows 2000 lacks.
expect pass "" --shipped "$list" "$work/shipped"
expect fail "KERNEL32.dll CreateSemaphoreW, which the Windows 95 family has only as a stub" \
  --shipped "$list" "$work/unanswered"
expect fail "KERNEL32.dll GetTickCount64, which needs Windows Vista" --shipped "$list" "$work/posix"
expect fail "KERNEL32.dll AddVectoredExceptionHandler, which needs Windows XP" \
  --shipped "$list" "$work/posix"
expect fail "KERNEL32.dll GetTickCount64, which the Windows 95 family does not have" \
  --shipped "$list" "$work/posix"
grep -v '^user32\.dll  *MessageBoxA ' "$list" >"$work/without-messagebox.txt"
expect fail "USER32.dll MessageBoxA, which without-messagebox.txt does not list" \
  --shipped "$work/without-messagebox.txt" "$work/static"

# Each family's floor on its own: GetAncestor came with Windows 98 and 2000, the toolhelp calls
# with Windows 95 and 2000 (NT 4.0 has none).
expect fail "USER32.dll GetAncestor, which needs Windows 2000 (newer than Windows NT 4.0 SP6a)" \
  --shipped "$list" "$work/ancestor"
expect fail "USER32.dll GetAncestor, which the Windows 95 family has from Windows 98" \
  --shipped "$list" "$work/ancestor"
expect fail "KERNEL32.dll CreateToolhelp32Snapshot, which needs Windows 2000" \
  --shipped "$list" "$work/toolhelp"
out=$(bash "$here/check-imports.sh" --shipped "$list" "$work/toolhelp" 2>&1)
if [[ $out == *"Toolhelp.exe imports KERNEL32.dll CreateToolhelp32Snapshot, which the Windows 95"* ]]; then
  echo "FAILED: CreateToolhelp32Snapshot is on Windows 95, yet the check says otherwise: $out"
  failures=$((failures + 1))
fi
# A stub passes only where the list says how its failure is handled.
expect pass "" --shipped "$list" "$work/movefile"
sed 's/^\(kernel32\.dll  *MoveFileExA  *NT3\.1  *stub  *\)# handled:/\1# /' "$list" \
  >"$work/unhandled.txt"
expect fail "KERNEL32.dll MoveFileExA, which the Windows 95 family has only as a stub that fails" \
  --shipped "$work/unhandled.txt" "$work/movefile"

# The PE header: Windows 95 and NT 4.0 refuse a program that asks for a newer subsystem or system.
expect fail "Gui.exe asks for subsystem version 5.0, newer than the 4.0 of Windows 95 and NT 4.0" \
  --shipped "$list" "$work/subsystem5"
expect fail "Gui.exe asks for system version 5.0, newer than the 4.0 of Windows 95 and NT 4.0" \
  --shipped "$list" "$work/system5"
expect fail "user32.dll #17, which" --shipped "$list" "$work/ordinal"
{ cat "$list"; echo "user32.dll #17 NT4 95  # by ordinal"; echo "comctl32.dll #17 NT4 95"; } \
  >"$work/with-ordinal.txt"
expect pass "" --shipped "$work/with-ordinal.txt" "$work/ordinal"

# Only known system libraries: Windows looks for any other one beside the program first.
expect fail "Controls.exe imports comctl32.dll, which is not a known system library on every" \
  --shipped "$work/with-ordinal.txt" "$work/unknown"
expect fail "(not on 95 98 Me NT4 2000 Vista 7 8 8.1 10 11)" \
  --shipped "$work/with-ordinal.txt" "$work/unknown"
# shell32.dll, whose function the list has: a known library on the NT family only.
expect fail "Shell.exe imports SHELL32.dll, which is not a known system library on every supported Windows (not on 95 98 Me)" \
  --shipped "$list" "$work/shell"
# comctl32.dll is known on XP only: a list that has it everywhere passes the program.
sed 's/^\([0-9A-Za-z.]*\): advapi32\.dll /\1: comctl32.dll advapi32.dll /' "$here/known-dlls.txt" \
  >"$work/known-with-controls.txt"
expect pass "" --shipped "$work/with-ordinal.txt" --known "$work/known-with-controls.txt" \
  "$work/unknown"

# A list of known libraries the check cannot trust is refused, naming the line.
known=$here/known-dlls.txt
while IFS='|' read -r line text; do
  { cat "$known"; echo "$line"; } >"$work/bad-known.txt"
  expect fail "bad-known.txt:$(($(wc -l <"$known") + 1)): $text" \
    --shipped "$list" --known "$work/bad-known.txt" "$work/static"
done <<'EOF'
Win3: kernel32.dll|expected SYSTEM: LIBRARY... for a system that "systems:" names
XP: Kernel32.dll|a library is written in lower case with its extension: Kernel32.dll
XP: kernel32|a library is written in lower case with its extension: kernel32
systems: 95 Me|expected one line "systems: SYSTEM..."
EOF
grep -v '^Me: ' "$known" >"$work/no-me.txt"
expect fail "no-me.txt: no libraries for Me" --shipped "$list" --known "$work/no-me.txt" \
  "$work/static"

# A list the check cannot trust is refused, naming the line.
while IFS='|' read -r line text; do
  { cat "$list"; echo "$line"; } >"$work/bad-list.txt"
  expect fail "bad-list.txt:$(($(wc -l <"$list") + 1)): $text" \
    --shipped "$work/bad-list.txt" "$work/static"
done <<'EOF'
kernel32.dll Sleep NT3.1 95|kernel32.dll Sleep is listed twice
kernel32.dll Beep NT3.1 95 trailing words|expected DLL FUNCTION NT 95-FAMILY
kernel32.dll Beep NT3.1|expected DLL FUNCTION NT 95-FAMILY
KERNEL32.dll Beep NT3.1 95|the DLL is written in lower case
kernel32.dll Beep Windows2000 95|unknown Windows NT version Windows2000
kernel32.dll Beep NT3.1 Win95|unknown Windows 95 family version Win95
EOF

((failures == 0)) && echo "imports check: all cases behave"
exit $((failures > 0))
