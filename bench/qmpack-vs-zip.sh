#!/usr/bin/env bash
# qmpack build against zip -r -6 on an application-like folder (real Windows DLLs from Wine and
# text documents, about 2,000 files and 70 MB), in the same run, on K = 1, 2, 4 and 8 processors
# (taskset; qmpack takes one worker per processor it may use): the median wall time of 5 runs of
# each, taken in turn, the sizes and qmpack's peak memory. Targets on K processors: at most
# 1.3 / K times zip's time, and a package at most 0.5 % larger than zip's archive.
# Usage: qmpack-vs-zip.sh QMPACK [WORKDIR] [K ...]   (use a Release build of qmpack)
set -euo pipefail
qmpack=${1:?usage: qmpack-vs-zip.sh PATH-TO-QMPACK [WORKDIR] [K ...]}
shift
# A folder of the run's own, inside WORKDIR when given: only that folder is removed afterwards.
if [ -n "${1:-}" ]; then
  mkdir -p "$1"
  work=$(mktemp -d -p "$1")
  shift
else
  work=$(mktemp -d)
fi
trap 'rm -rf "$work"' EXIT
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1 2 4 8)

dlls=/usr/lib/i386-linux-gnu/wine/i386-windows
docs=/usr/share/doc
[ -d "$dlls" ] || { echo "no Wine DLLs in $dlls" >&2; exit 1; }
app="$work/app"
mkdir -p "$app/bin" "$app/doc"
# The DLLs below 2 MB in name order, up to 57 MB.
total=0
while IFS= read -r name; do
  size=$(stat -c %s "$dlls/$name")
  ((size < 2000000)) || continue
  ((total + size <= 57000000)) || break
  cp "$dlls/$name" "$app/bin/"
  total=$((total + size))
done < <(ls "$dlls" | grep -E '^[A-Za-z0-9._+-]+\.dll$' | sort)
# Text documents in path order, each under 200 KB, until the folder holds 2,178 files; every one
# under a name of its own, as the setup puts them all in one folder.
need=$((2178 - $(ls "$app/bin" | wc -l)))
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
printf '[Setup]\nAppName=Bench\nMailProg=Outlook\nFiles=app\n' >"$work/bench.ini"
export SOURCE_DATE_EPOCH=1700000000

now() { date +%s.%N; }
median() { sort -g | sed -n 3p; }
peak_kb() {  # the command's maximum resident set size
  /usr/bin/time -v "$@" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p'
}
# The first K processors this process may use.
processors() {
  taskset -cp $$ | sed 's/.*: //' | tr ',' '\n' |
    awk -F- '{ if (NF == 2) { for (c = $1; c <= $2; c++) print c } else print $1 }' |
    head -n "$1" | paste -sd,
}

echo "folder: $files files, $bytes bytes; load: $(cut -d' ' -f1-3 /proc/loadavg)"
ok=1
for k in "${counts[@]}"; do
  cpus=$(processors "$k")
  [ "$(echo "$cpus" | tr ',' '\n' | wc -l)" -eq "$k" ] || { echo "K=$k: too few processors"; ok=0; continue; }
  q=() z=()
  for _ in 1 2 3 4 5; do
    s=$(now); taskset -c "$cpus" "$qmpack" build "$work/bench.ini" -o "$work/Setup.000"; e=$(now)
    rm -f "$work/z.zip"; (cd "$app" && taskset -c "$cpus" zip -q -r -6 ../z.zip .); f=$(now)
    q+=("$(echo "$e - $s" | bc)"); z+=("$(echo "$f - $e" | bc)")
  done
  qt=$(printf '%s\n' "${q[@]}" | median); zt=$(printf '%s\n' "${z[@]}" | median)
  qs=$(stat -c %s "$work/Setup.000"); zs=$(stat -c %s "$work/z.zip")
  qm=$(peak_kb taskset -c "$cpus" "$qmpack" build "$work/bench.ini" -o "$work/Setup.000")
  ratio=$(echo "scale=3; $qt / $zt" | bc); target=$(echo "scale=3; 1.3 / $k" | bc)
  size=$(echo "scale=4; $qs / $zs" | bc)
  echo "K=$k (processors $cpus): qmpack ${qt}s ${qs} bytes peak ${qm} KB; zip -r -6 ${zt}s ${zs} bytes;" \
    "time ratio $ratio (target $target), size ratio $size (target 1.005)"
  [ "$(echo "$ratio <= $target && $qs <= 1.005 * $zs" | bc)" = 1 ] || { echo "K=$k: FAIL"; ok=0; }
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
((ok))
