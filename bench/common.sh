# Sourced by the benchmark scripts: the run's own folder, the median, and the smoke mode.

# QM_BENCH_SMOKE=1: a tiny input, one round, the figures without the targets (bench/smoke-test.sh).
smoke=${QM_BENCH_SMOKE:-0}

# bench_folder [WORKDIR]: a folder of the run's own in $work, inside WORKDIR when one is given
# (not empty); only that folder is removed afterwards.
bench_folder() {
  if [ -n "${1:-}" ]; then
    mkdir -p "$1"
    work=$(mktemp -d -p "$1")
  else
    work=$(mktemp -d)
  fi
  trap 'rm -rf "$work"' EXIT
}

# The median of the figures on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
