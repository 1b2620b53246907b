#!/usr/bin/env bash
# qmpack build against zip -r -6, and qmpack build --level 1 against 7-Zip's ZIP writer at its
# fastest (7zz a -tzip -mx=1), on an application-like folder (real Windows DLLs from Wine and text
# documents, about 2,000 files and 80 MB), in the same run, on K = 1, 2, 4 and 8 processors
# (taskset; qmpack takes one deflater per processor it may use, 7-Zip one thread per processor):
# the median wall time of 5 rounds, the four taken in turn in each round, with the spread (the
# fastest and slowest round), the sizes, qmpack's peak memory and the load before and after.
# The package holds the folder's files alone (Uninstaller = no), as zip's archive does. Targets
# on K processors: qmpack at most 1.3 / K times zip's time with a package at most 0.5 % larger
# than zip's archive; --level 1 at most 7-Zip's time with a package no larger than its archive.
# QM_BENCH_SMOKE=1: a folder of a few dozen files, one round, the figures without the targets.
# Usage: qmpack-vs-zip.sh QMPACK [WORKDIR] [K ...]   (use a Release build of qmpack)
set -euo pipefail
qmpack=${1:?usage: qmpack-vs-zip.sh PATH-TO-QMPACK [WORKDIR] [K ...]}
shift
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
bench_folder "${1:-}"
[ $# -eq 0 ] || shift
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1 2 4 8)
rounds=5 dll_bytes=57000000 file_count=2178
if [ "$smoke" = 1 ]; then rounds=1 dll_bytes=2000000 file_count=60; fi
command -v 7zz >/dev/null || { echo "no 7zz (Debian's package 7zip)" >&2; exit 1; }

dlls=/usr/lib/i386-linux-gnu/wine/i386-windows
docs=/usr/share/doc
[ -d "$dlls" ] || { echo "no Wine DLLs in $dlls" >&2; exit 1; }
app="$work/app"
mkdir -p "$app/bin" "$app/doc"
# The DLLs below 2 MB in name order, up to dll_bytes.
total=0
while IFS= read -r name; do
  size=$(stat -c %s "$dlls/$name")
  ((size < 2000000)) || continue
  ((total + size <= dll_bytes)) || break
  cp "$dlls/$name" "$app/bin/"
  total=$((total + size))
done < <(ls "$dlls" | grep -E '^[A-Za-z0-9._+-]+\.dll$' | sort)
# Text documents in path order, each under 200 KB, until the folder holds file_count files; every
# one under a name of its own, as the setup puts them all in one folder.
need=$((file_count - $(ls "$app/bin" | wc -l)))
declare -A taken
while IFS= read -r file; do
  ((need > 0)) || break
  flat=$(echo "${file#"$docs"/}" | tr '/' '_')
  [[ $flat =~ ^[A-Za-z0-9._+-]+$ && -z ${taken[${flat,,}]:-} ]] || continue
  taken[${flat,,}]=1
  cp "$file" "$app/doc/$flat.txt"
  need=$((need - 1))
done < <(find "$docs" -type f \( -name copyright -o -name '*.txt' -o -name '*.md' -o -name '*.html' \
  -o -name '*.rst' -o -name 'README*' \) ! -name '*.gz' -size -200k | LC_ALL=C sort)
# Made-up documents where the system has too few.
for ((i = 0; i < need; i++)); do
  seq -f "line %g of the manual, with words that repeat as manuals do" 1 $((100 + i % 300)) \
    >"$app/doc/manual$i.txt"
done
files=$(find "$app" -type f | wc -l)
bytes=$(find "$app" -type f -printf '%s\n' | awk '{ t += $1 } END { print t }')
printf '[Setup]\nAppName=Bench\nMailProg=Outlook\nFiles=app\nUninstaller=no\n' >"$work/bench.ini"
export SOURCE_DATE_EPOCH=1700000000

now() { date +%s.%N; }
# The median, fastest and slowest of the figures on standard input.
spread() { sort -g | awk '{ v[NR] = $1 } END { printf "%.3f (%.3f to %.3f)", v[int((NR + 1) / 2)], v[1], v[NR] }'; }
peak_kb() {  # the command's maximum resident set size
  /usr/bin/time -f %M -o "$work/peak" "$@" >/dev/null
  tail -1 "$work/peak"
}
# The first K processors this process may use.
processors() {
  taskset -cp $$ | sed 's/.*: //' | tr ',' '\n' |
    awk -F- '{ if (NF == 2) { for (c = $1; c <= $2; c++) print c } else print $1 }' |
    head -n "$1" | paste -sd,
}
seconds() {  # seconds CPUS COMMAND...: the wall time of one run on those processors
  local s e
  s=$(now)
  taskset -c "$@" >/dev/null
  e=$(now)
  echo "$e - $s" | bc
}

echo "folder: $files files, $bytes bytes; load: $(cut -d' ' -f1-3 /proc/loadavg)"
ok=1
for k in "${counts[@]}"; do
  cpus=$(processors "$k")
  [ "$(echo "$cpus" | tr ',' '\n' | wc -l)" -eq "$k" ] || { echo "K=$k: too few processors"; ok=0; continue; }
  q=() z=() f=() s=()
  for ((round = 0; round < rounds; round++)); do
    q+=("$(seconds "$cpus" "$qmpack" build "$work/bench.ini" -q -o "$work/Setup.000")")
    rm -f "$work/z.zip"
    z+=("$(cd "$app" && seconds "$cpus" zip -q -r -6 ../z.zip .)")
    f+=("$(seconds "$cpus" "$qmpack" build "$work/bench.ini" -q --level 1 -o "$work/Fast.000")")
    rm -f "$work/s.zip"
    s+=("$(cd "$app" && seconds "$cpus" 7zz a -tzip -mx=1 -bd -bso0 ../s.zip .)")
  done
  qt=$(printf '%s\n' "${q[@]}" | median) zt=$(printf '%s\n' "${z[@]}" | median)
  ft=$(printf '%s\n' "${f[@]}" | median) st=$(printf '%s\n' "${s[@]}" | median)
  qs=$(stat -c %s "$work/Setup.000") zs=$(stat -c %s "$work/z.zip")
  fs=$(stat -c %s "$work/Fast.000") ss=$(stat -c %s "$work/s.zip")
  qm=$(peak_kb taskset -c "$cpus" "$qmpack" build "$work/bench.ini" -q -o "$work/Setup.000")
  ratio=$(echo "scale=3; $qt / $zt" | bc) target=$(echo "scale=3; 1.3 / $k" | bc)
  size=$(echo "scale=4; $qs / $zs" | bc)
  fast=$(echo "scale=3; $ft / $st" | bc) fastSize=$(echo "scale=4; $fs / $ss" | bc)
  echo "K=$k (processors $cpus): qmpack $(printf '%s\n' "${q[@]}" | spread) s, $qs bytes," \
    "peak $qm KB; zip -r -6 $(printf '%s\n' "${z[@]}" | spread) s, $zs bytes;" \
    "time ratio $ratio (target $target), size ratio $size (target 1.005)"
  echo "K=$k (processors $cpus): qmpack --level 1 $(printf '%s\n' "${f[@]}" | spread) s, $fs bytes;" \
    "7zz -tzip -mx=1 $(printf '%s\n' "${s[@]}" | spread) s, $ss bytes;" \
    "time ratio $fast (target 1), size ratio $fastSize (target 1)"
  [ "$smoke" = 1 ] && continue
  [ "$(echo "$ratio <= $target && $qs <= 1.005 * $zs" | bc)" = 1 ] || { echo "K=$k: FAIL against zip"; ok=0; }
  [ "$(echo "$fast <= 1 && $fs <= $ss" | bc)" = 1 ] || { echo "K=$k: FAIL against 7-Zip"; ok=0; }
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
((ok))
