#!/usr/bin/env bash
# qmpack build against zip -r -6 on the same generated 60 MB folder (compressible text and random
# files), in the same run: median of 5 runs each, the sizes and both tools' peak memory.
# Usage: qmpack-vs-zip.sh QMPACK [WORKDIR]   (use a Release build of qmpack)
set -euo pipefail
qmpack=${1:?usage: qmpack-vs-zip.sh PATH-TO-QMPACK [WORKDIR]}
# A folder of the run's own, inside WORKDIR when given: only that folder is removed afterwards.
if [ -n "${2:-}" ]; then
  mkdir -p "$2"
  work=$(mktemp -d -p "$2")
else
  work=$(mktemp -d)
fi
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"
python3 - "$work/in" <<'PY'
import os, random, sys
random.seed(1)
root = sys.argv[1]
words = [''.join(random.choice('abcdefghijklmnop') for _ in range(random.randint(2, 9))) for _ in range(3000)]
total, i = 0, 0
while total < 60 * 1024 * 1024:
    size = random.choice([20000, 200000, 1500000, 4000000])
    if i % 3 == 2:
        data = random.randbytes(size)
    else:
        data = (' '.join(random.choice(words) for _ in range(size // 5))).encode()[:size]
    folder = os.path.join(root, 'dir%d' % (i % 7))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, 'f%03d.dat' % i), 'wb') as f:
        f.write(data)
    total += len(data)
    i += 1
PY
printf '[Setup]\nAppName=Bench\nMailProg=Outlook\nFiles=in\n' > "$work/bench.ini"
export SOURCE_DATE_EPOCH=1700000000
now() { date +%s.%N; }
median() { sort -g | sed -n 3p; }
q=() z=()
for _ in 1 2 3 4 5; do
  s=$(now); "$qmpack" build "$work/bench.ini" -o "$work/Setup.000"; e=$(now)
  rm -f "$work/z.zip"; (cd "$work/in" && zip -q -r -6 ../z.zip .); f=$(now)
  q+=("$(echo "$e - $s" | bc)"); z+=("$(echo "$f - $e" | bc)")
done
qt=$(printf '%s\n' "${q[@]}" | median); zt=$(printf '%s\n' "${z[@]}" | median)
qs=$(stat -c %s "$work/Setup.000"); zs=$(stat -c %s "$work/z.zip")
peak_kb() {  # the command's maximum resident set size
  /usr/bin/time -v "$@" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p'
}
qm=$(peak_kb "$qmpack" build "$work/bench.ini" -o "$work/Setup.000")
rm -f "$work/z.zip"
zm=$(cd "$work/in" && peak_kb zip -q -r -6 ../z.zip .)
echo "qmpack build: median ${qt}s, ${qs} bytes (the whole package), peak ${qm} KB"
echo "zip -r -6:    median ${zt}s, ${zs} bytes, peak ${zm} KB"
echo "time ratio $(echo "scale=3; $qt / $zt" | bc), size ratio $(echo "scale=4; $qs / $zs" | bc)"
ok=$(echo "$qt <= 1.1 * $zt && $qs <= 1.02 * $zs" | bc)
[ "$ok" = 1 ] || { echo "FAIL: target is at most 1.1x zip's time and within 2% of its size"; exit 1; }
