#!/usr/bin/env bash
# The detection's file finder against find on the same generated tree of about 170,000 entries
# (folders and files, none named MSIMN.EXE, no names beginning with "."), warm cache, in the same
# run: median wall time of 7 alternating runs each. Target: at most 1.2 x find's time.
# QM_BENCH_SMOKE=1: a tree of a few dozen entries, one run, the figures without the target.
# Usage: finder-vs-find.sh QM_FIND_BENCH [WORKDIR]   (use a Release build of qm_find_bench)
set -euo pipefail
finder=${1:?usage: finder-vs-find.sh PATH-TO-QM_FIND_BENCH [WORKDIR]}
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
bench_folder "${2:-}"
tree="$work/tree"
runs=7 shape="17 20 30"
if [ "$smoke" = 1 ]; then runs=1 shape="2 2 3"; fi

# 17 x 20 x 30 folders, 16 files in each of the deepest: 10,557 folders and 163,200 files.
python3 - "$tree" $shape <<'PY'
import os, sys
root, vendors, products, parts = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
for a in range(vendors):
    for b in range(products):
        for c in range(parts):
            folder = os.path.join(root, 'Vendor%02d' % a, 'Product%02d' % b, 'Part%02d' % c)
            os.makedirs(folder)
            for f in range(16):
                open(os.path.join(folder, 'file%02d.dll' % f), 'wb').close()
PY
entries=$(find "$tree" -mindepth 1 | wc -l)

seconds() {  # wall time of one run of the command, in seconds
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

# Warm the cache, and check both find the same (nothing, then the one file added).
find "$tree" -iname msimn.exe >/dev/null
[ -z "$("$finder" "$tree")" ] || { echo "the finder found something in a tree without it" >&2; exit 1; }
finder_times=() find_times=()
for ((run = 0; run < runs; run++)); do
  finder_times+=("$(seconds "$finder" "$tree")")
  find_times+=("$(seconds find "$tree" -iname msimn.exe)")
done
last=$(find "$tree" -mindepth 3 -maxdepth 3 -type d | LC_ALL=C sort | tail -1)
touch "$last/MsImN.ExE"
[ "$("$finder" "$tree")" = "$(find "$tree" -iname msimn.exe)" ] ||
  { echo "the finder and find disagree on the one file" >&2; exit 1; }

finder_median=$(printf '%s\n' "${finder_times[@]}" | median)
find_median=$(printf '%s\n' "${find_times[@]}" | median)
ratio=$(echo "$finder_median / $find_median" | bc -l)
printf 'tree of %d entries: finder median %.3f s, find median %.3f s, ratio %.2f\n' \
  "$entries" "$finder_median" "$find_median" "$ratio"
[ "$smoke" = 1 ] && exit 0
(( $(echo "$ratio <= 1.2" | bc -l) )) || { echo "slower than 1.2 x find" >&2; exit 1; }
