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

bad=0
count=0
while IFS= read -r -d '' file; do
  [[ -f $file ]] || continue
  count=$((count + 1))
  if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
    echo "not clang-format clean: $file"
    bad=1
  fi
done < <(list)
((count > 0)) || { echo "no sources found under $root"; exit 1; }
((bad == 0)) && echo "$count sources are clang-format clean"
exit $bad
