#!/usr/bin/env bash
# qmpack get of a 100 MB Application record against cp of the whole package, in the same run:
# median wall time of 5 runs each and qmpack's peak memory. Target: at most 1.5 x cp, under 16 MB.
# QM_BENCH_SMOKE=1: a record of 1 MB, one run, the figures without the targets.
# Usage: bench/get-vs-cp.sh QMPACK [WORKDIR]   (use a Release build of qmpack)
set -euo pipefail

qmpack=${1:?usage: get-vs-cp.sh QMPACK [WORKDIR]}
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
bench_folder "${2:-}"
runs=5 megabytes=100
if [ "$smoke" = 1 ]; then runs=1 megabytes=1; fi

head -c $((megabytes * 1024 * 1024)) /dev/urandom >"$work/app.bin"
rm -f "$work/package.000"
"$qmpack" put "$work/package.000" Setup AppName --text "Velko Quillmark"
"$qmpack" put "$work/package.000" Setup Application "$work/app.bin"

seconds() {  # wall time of one run of the command, in seconds
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

get_times=() cp_times=()
for ((run = 0; run < runs; run++)); do
  rm -f "$work/out.bin"; get_times+=("$(seconds "$qmpack" get "$work/package.000" Setup Application "$work/out.bin")")
  rm -f "$work/out.bin"; cp_times+=("$(seconds cp "$work/package.000" "$work/out.bin")")
done
cmp -s "$work/app.bin" <("$qmpack" get "$work/package.000" Setup Application) ||
  { echo "get delivered other bytes than were put" >&2; exit 1; }

get_median=$(printf '%s\n' "${get_times[@]}" | median)
cp_median=$(printf '%s\n' "${cp_times[@]}" | median)
rm -f "$work/out.bin"
peak_kb=$(/usr/bin/time -v "$qmpack" get "$work/package.000" Setup Application "$work/out.bin" 2>&1 >/dev/null |
  sed -n 's/.*Maximum resident set size (kbytes): //p')
ratio=$(echo "$get_median / $cp_median" | bc -l)

printf 'qmpack get median %.3f s, cp median %.3f s, ratio %.2f, qmpack peak %d KB\n' \
  "$get_median" "$cp_median" "$ratio" "$peak_kb"
[ "$smoke" = 1 ] && exit 0
ok=1
(( $(echo "$ratio <= 1.5" | bc -l) )) || { echo "slower than 1.5 x cp" >&2; ok=0; }
(( peak_kb < 16384 )) || { echo "peak memory 16 MB or more" >&2; ok=0; }
(( ok ))
