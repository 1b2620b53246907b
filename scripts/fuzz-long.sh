#!/usr/bin/env bash
# Runs every fuzz target long, one after the other, each on several cores, and prints per target
# the executions, the coverage (cov and ft as libFuzzer counts them) and the findings.
#   fuzz-long.sh [SECONDS_PER_TARGET] [TARGET...]
# A target runs until SECONDS_PER_TARGET (default 1800) have passed or it has made QM_FUZZ_RUNS
# executions (default 10 million), whichever comes first. TARGET is a name of fuzz/targets
# (container, pe, ...), all of them by default. QM_FUZZ_WORKERS sets the processes per target
# (default: the cores).
# The corpus each run grows is kept in build/fuzz/long/TARGET, so a later run goes on from it;
# an input that breaks a property or trips a sanitizer lands in build/fuzz/findings/.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

seconds=${1:-1800}
shift || true
workers=${QM_FUZZ_WORKERS:-$(nproc)}
runs=${QM_FUZZ_RUNS:-10000000}
fuzz=$QM_BUILD/fuzz

qm_install_missing || { qm_log "cannot install the packages"; exit 1; }
# The tree the native build made, as it is configured; a new one with clang.
compilers=()
[[ -f $fuzz/CMakeCache.txt ]] || compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
cmake -S "$QM_ROOT/fuzz" -B "$fuzz" "${compilers[@]}" </dev/null >/dev/null || exit 1
cmake --build "$fuzz" -j "$workers" </dev/null >/dev/null || exit 1
"$fuzz/corpus/fuzz_corpus" "$fuzz/inputs" || exit 1

targets=("$@")
if ((${#targets[@]} == 0)); then
  for program in "$fuzz"/targets/fuzz_*; do targets+=("${program##*/fuzz_}"); done
fi

status=0
summary=()
for target in "${targets[@]}"; do
  program=$fuzz/targets/fuzz_$target
  [[ -x $program ]] || { qm_log "no fuzz target $target"; exit 2; }
  mkdir -p "$fuzz/long/$target" "$fuzz/findings" "$fuzz/logs"
  log=$fuzz/logs/$target.log
  stamp=$fuzz/logs/$target.start
  touch "$stamp"
  qm_log "$target: $seconds s on $workers workers (log: $log)"
  # Fork mode: one process merges what the workers find, so its counts are the whole run's.
  (cd "$fuzz/logs" && "$program" -fork="$workers" -max_total_time="$seconds" -runs="$runs" -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="$fuzz/findings/$target-" \
    "$fuzz/long/$target" "$fuzz/inputs/seeds/$target" "$fuzz/inputs/kept/$target" \
    >"$log" 2>&1 </dev/null)
  rc=$?
  last=$(grep -E '^#[0-9]+: cov: ' "$log" | tail -n1)
  executions=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$last")
  coverage=$(sed -E 's/.* (cov: [0-9]+ ft: [0-9]+).*/\1/' <<<"$last")
  found=$(find "$fuzz/findings" -name "$target-*" -type f -newer "$stamp" | wc -l)
  summary+=("$(printf '%-10s executions: %s  %s  findings: %s  exit: %s' "$target" \
    "${executions:-?}" "${coverage:-?}" "$found" "$rc")")
  ((rc == 0 && found == 0)) || status=1
done
printf '%s\n' "${summary[@]}"
exit $status
