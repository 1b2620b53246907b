#!/usr/bin/env bash
# The shipped compiler's runtime on the Windows 95 family's failing wide stubs: a program built as
# the shipped programs are (win32-thread MinGW, static, the runtime objects they link) with every
# wide kernel32 call it imports answered by a stub that fails (WideStubs.cpp), checked to import
# none of them any more, then run under Wine; its lines must be what a working runtime prints.
#   RuntimeOnWindows95.sh        (QM_WINE_TEMPLATE, QM_WINE_PREFIXES as for RunWineTest.sh)
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
cxx=${MINGW_SHIPPED_CXX:-i686-w64-mingw32-g++-win32}
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cxx" -std=c++20 -O3 -static -I"$root" "$here/RuntimeProbe.cpp" "$here/WideStubs.cpp" \
  "$here/StubCalls.cpp" "$root/platform/win32/RuntimeSemaphores.cpp" \
  "$root/platform/win32/PlainTerminateHandler.cpp" "$root/platform/win32/NoRandomDevice.cpp" \
  "$root/platform/win32/SsoStringMembers.cpp" \
  -o "$work/RuntimeOn95.exe" || { echo "cannot build the probe"; exit 1; }

# Of kernel32's wide calls only the two that Windows 95 implements may be left.
wide=$("$objdump" -p "$work/RuntimeOn95.exe" |
  awk '/^\tDLL Name:/ { dll = tolower($3); next }
       /^\tvma: +Hint\/Ord Member-Name/ { t = 1; next } /^[[:space:]]*$/ { t = 0 }
       t && NF >= 3 && dll == "kernel32.dll" && $3 ~ /W$/ { print $3 }' |
  grep -v -x -e MultiByteToWideChar -e WideCharToMultiByte)
if [[ -n $wide ]]; then
  echo "the probe still imports wide calls, which no stub answers: $wide"
  exit 1
fi

output=$(bash "$root/tests/wine/RunWineTest.sh" "$work/RuntimeOn95.exe" | tr -d '\r')
rc=${PIPESTATUS[0]}
expected=$'exceptions caught: 3\nstatic: 42, once\nbtowc(\'A\'): 65\nGetModuleHandleW refused: yes'
if ((rc != 0)) || [[ $output != "$expected" ]]; then
  echo "FAILED (exit $rc); the probe printed:"
  echo "$output"
  echo "expected:"
  echo "$expected"
  exit 1
fi
echo "the runtime works on the Windows 95 family's wide stubs"
