#!/usr/bin/env bash
# A benchmark run once on a tiny input (QM_BENCH_SMOKE=1), untimed, in every test run: it must end
# well and print its figure, a line that FIGURE (an extended regular expression) matches, so a
# benchmark that no longer runs with the build its usage names fails here rather than when
# someone next wants its figures.
#   smoke-test.sh FIGURE COMMAND [ARGUMENT ...]
set -uo pipefail
figure=${1:?usage: smoke-test.sh FIGURE COMMAND [ARGUMENT ...]}
shift
output=$(QM_BENCH_SMOKE=1 "$@" 2>&1)
status=$?
printf '%s\n' "$output"
if ((status != 0)); then
  echo "FAILED: the benchmark ended with status $status"
  exit 1
fi
if ! grep -Eq -- "$figure" <<<"$output"; then
  echo "FAILED: no line of its figure (/$figure/)"
  exit 1
fi
echo "ok: it ran and printed its figure"
