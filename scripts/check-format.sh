#!/usr/bin/env bash
# Fails when a C or C++ source of the tree differs from what clang-format makes of it.
#   check-format.sh [SOURCE_DIR]
set -uo pipefail

root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 1
command -v clang-format >/dev/null || { echo "clang-format is not installed" >&2; exit 1; }

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  list() { git ls-files -z --cached --others --exclude-standard -- '*.c' '*.cpp' '*.h' '*.hpp'; }
else
  list() { find . -path ./build -prune -o -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \
    -o -name '*.hpp' \) -print0; }
fi

files=()
while IFS= read -r -d '' file; do
  [[ -f $file ]] && files+=("$file")
done < <(list)
((${#files[@]} > 0)) || { echo "no sources found under $root"; exit 1; }

# One clang-format for many files: starting it once per file costs more than the check.
report=$(printf '%s\0' "${files[@]}" | xargs -0 clang-format --dry-run --Werror 2>&1 >/dev/null)
status=$?
if ((status == 0)); then
  echo "${#files[@]} sources are clang-format clean"
  exit 0
fi
unclean=$(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$report" |
  sort -u)
if [[ -n $unclean ]]; then
  sed 's/^/not clang-format clean: /' <<<"$unclean"
else
  echo "$report"
fi
exit 1
