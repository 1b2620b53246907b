#!/usr/bin/env bash
# The setup's extractor (qmunzip) against Info-ZIP's `unzip -o -q -j` and `bsdtar -xf`, on the
# same four archives, each into a fresh folder on the same file system: an application-like
# archive (Wine's i386 DLLs and text documents, about 70 MB in some two thousand files), 20,000
# small files, one 200 MB file, and one 200 MB stored file. Medians of 5 alternating runs after a
# warm-up; throughputs as ratios to each peer; peak memory of each.
# QM_BENCH_SMOKE=1: archives of a hundredth of those sizes, one run, the figures without the
# targets.
# Usage: unzip-vs-peers.sh QMUNZIP [WORKDIR]   (use a Release build of qmunzip)
set -euo pipefail
qmunzip=${1:?usage: unzip-vs-peers.sh QMUNZIP [WORKDIR]}
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
bench_folder "${2:-}"
rounds=5 scale=1
if [ "$smoke" = 1 ]; then rounds=1 scale=100; fi

python3 - "$work" "$(dirname "$0")" "$scale" <<'PY'
import os, random, sys
work, scale = sys.argv[1], int(sys.argv[3])
sys.path.insert(0, sys.argv[2])
from app_like_files import make_app, make_words, put, text as words_text
random.seed(1)
words = make_words()
def text(size):
    return words_text(words, size)
# The application: the smaller half of Wine's DLLs up to 55 MB, then documents to about 70 MB.
make_app(os.path.join(work, 'app'), words, 70 / scale)
# 20,000 small files in 20 folders.
for i in range(20000 // scale):
    put(os.path.join(work, 'small', 'd%02d' % (i % 20), 'f%05d.txt' % i),
        text(random.randint(200, 3000)))
# One 200 MB file: text with a run of noise every few megabytes.
with open(os.path.join(work, 'large.bin'), 'wb') as f:
    chunk = text(4 * 2**20)
    for i in range(max(1, 50 // scale)):
        f.write(chunk[:3 * 2**20] + random.randbytes(2**20))
# One 200 MB file that deflate cannot shrink, stored.
with open(os.path.join(work, 'stored.bin'), 'wb') as f:
    for i in range(max(1, 50 // scale)):
        f.write(random.randbytes(4 * 2**20))
PY
(cd "$work/app" && zip -q -r ../app.zip .)
(cd "$work/small" && zip -q -r ../small.zip .)
(cd "$work" && zip -q large.zip large.bin && zip -q -0 stored.zip stored.bin)
rm -rf "$work/app" "$work/small" "$work/large.bin" "$work/stored.bin"

now() { date +%s.%N; }
tools=(qmunzip unzip bsdtar)
extract() {  # TOOL ARCHIVE FOLDER [COMMAND THAT RUNS IT ...]
  local tool=$1 archive=$2 folder=$3
  shift 3
  case $tool in
    qmunzip) "$@" "$qmunzip" "$archive" "$folder" ;;
    unzip) "$@" unzip -o -q -j "$archive" -d "$folder" ;;
    bsdtar) "$@" bsdtar -xf "$archive" -C "$folder" ;;
  esac
}
out=$work/out
fail=0
for name in app small large stored; do
  archive=$work/$name.zip
  bytes=$(unzip -Zt "$archive" | sed -n 's/.* \([0-9]*\) bytes uncompressed.*/\1/p')
  files=$(unzip -Z1 "$archive" | grep -vc '/$')
  declare -A times=()
  for ((round = 0; round <= rounds; round++)); do  # round 0 warms the cache and is not counted
    for tool in "${tools[@]}"; do
      # The last run's output gone and the disk's backlog written, so no run pays for another's.
      rm -rf "$out" && mkdir "$out" && sync
      s=$(now); extract "$tool" "$archive" "$out"; e=$(now)
      [ "$round" = 0 ] || times[$tool]+="$(echo "$e - $s" | bc) "
    done
  done
  count=$(find "$out" -type f | wc -l)  # bsdtar's run, the last: every file is there
  [ "$count" = "$files" ] || { echo "$name: bsdtar wrote $count of $files files"; fail=1; }
  rm -rf "$out" && mkdir "$out" && "$qmunzip" "$archive" "$out"
  count=$(find "$out" -type f | wc -l)
  [ "$count" = "$files" ] || { echo "$name: qmunzip wrote $count of $files files"; fail=1; }
  declare -A med=() mem=()
  for tool in "${tools[@]}"; do
    med[$tool]=$(printf '%s\n' ${times[$tool]} | median)
    rm -rf "$out" && mkdir "$out"
    extract "$tool" "$archive" "$out" /usr/bin/time -f %M -o "$work/peak"  # in KB
    mem[$tool]=$(tail -1 "$work/peak")
  done
  printf '%-7s %6d files %10d bytes:' "$name" "$files" "$bytes"
  for tool in "${tools[@]}"; do
    printf '  %s %.3fs %.0f MB/s %d KB' "$tool" "${med[$tool]}" \
      "$(echo "$bytes / ${med[$tool]} / 1048576" | bc -l)" "${mem[$tool]}"
  done
  echo
  faster=unzip
  if [ "$(echo "${med[bsdtar]} < ${med[unzip]}" | bc)" = 1 ]; then faster=bsdtar; fi
  vs_unzip=$(echo "scale=3; ${med[unzip]} / ${med[qmunzip]}" | bc)
  vs_bsdtar=$(echo "scale=3; ${med[bsdtar]} / ${med[qmunzip]}" | bc)
  echo "        throughput ratio: qmunzip/unzip $vs_unzip, qmunzip/bsdtar $vs_bsdtar (faster peer: $faster)"
  if [ "$smoke" = 1 ]; then
    unset times med mem
    continue
  fi
  goal=1.0
  [ "$name" = stored ] && goal=0.95
  best=$(echo "${med[$faster]} / ${med[qmunzip]}" | bc -l)
  if [ "$(echo "$best >= $goal" | bc)" != 1 ]; then
    echo "        MISSED: target is at least $goal of the faster peer's throughput"
    fail=1
  fi
  if [ "${mem[qmunzip]}" -ge 32768 ]; then
    echo "        MISSED: peak memory ${mem[qmunzip]} KB, target under 32 MB"
    fail=1
  fi
  unset times med mem
done
exit $fail
