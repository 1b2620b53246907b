#!/usr/bin/env bash
# qmpack's peak memory stays within 64 MiB whatever the package's size: the Release tree's qmpack
# builds a Setup.exe (--stub, with the uninstaller qmpack adds) from a ready archive of stored
# entries that takes the package to within 8 MiB of the container's limit (a file stays below
# 2 GiB), reads the package back out of it with list and get, and packs a folder on more
# deflaters than there are processors. The peak is the kernel's own accounting of each qmpack
# process, its maximum resident set as wait4 reports it (GNU time %M, in KB): counted from the
# program's start, so nothing of the shell that starts it is in it.
#   qmpack-memory-test.sh RELEASE_TREE
set -uo pipefail
release=${1:?usage: qmpack-memory-test.sh RELEASE_TREE}
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
qmpack=$release/bin/qmpack
limit_kb=$((64 * 1024))

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SOURCE_DATE_EPOCH=1700000000

# The archive is sparse; the package staged beside the program and the program are not.
archive_bytes=$((2 * 1024 * 1024 * 1024 - 8 * 1024 * 1024))
need_kb=$((2 * archive_bytes / 1024 + 256 * 1024))
free_kb=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
if ((free_kb < need_kb)); then
  echo "FAILED: $work has $((free_kb / 1024)) MB free; this test writes $((need_kb / 1024)) MB"
  exit 1
fi

# A ZIP of stored entries of zeros, 64 MiB each, written sparse; each entry's CRC computed.
python3 - "$work/ready.zip" "$archive_bytes" <<'PY'
import struct, sys, zlib
path, total = sys.argv[1], int(sys.argv[2])
piece = 64 << 20
entries, offset = [], 0
with open(path, 'wb') as f:
    while True:
        name = b'part%03d.bin' % len(entries)
        directory = (len(entries) + 1) * (46 + len(name)) + 22
        size = min(piece, total - offset - 30 - len(name) - directory)
        if size <= 0:
            break
        crc = zlib.crc32(bytes(size))
        f.write(struct.pack('<IHHHHHIIIHH', 0x04034B50, 20, 0, 0, 0, 0x5821, crc, size, size,
                            len(name), 0) + name)
        f.seek(size, 1)
        entries.append((name, crc, size, offset))
        offset += 30 + len(name) + size
    for name, crc, size, at in entries:
        f.write(struct.pack('<IHHHHHHIIIHHHHHII', 0x02014B50, 20, 20, 0, 0, 0, 0x5821, crc, size,
                            size, len(name), 0, 0, 0, 0, 0x20, at) + name)
    end = f.tell()
    f.write(struct.pack('<IHHHHIIH', 0x06054B50, 0, 0, len(entries), len(entries), end - offset,
                        offset, 0))
    f.truncate()
PY
entries=$(unzip -Z1 "$work/ready.zip" | wc -l)
check "the ready archive is $archive_bytes bytes of $entries entries" \
  test "$(stat -c %s "$work/ready.zip")" -eq "$archive_bytes"
printf '[Setup]\nAppName = Velko Large\nMailProg = Outlook\nArchive = ready.zip\n' >"$work/large.ini"

peak() {  # peak NAME COMMAND...: runs it, keeps its peak in KB in $work/NAME.kb
  local name=$1
  shift
  /usr/bin/time -f %M -o "$work/$name.kb" "$@"
}
within_limit() {  # within_limit NAME: the command's peak is at most the limit
  local kb
  kb=$(tail -1 "$work/$1.kb")
  echo "$1: peak $kb KB"
  ((kb <= limit_kb))
}

peak build "$qmpack" build "$work/large.ini" --stub -o "$work/Large.exe" -q
check "build --stub of the large package ends well" test -f "$work/Large.exe"
check "build --stub stays within 64 MiB" within_limit build
ls -l "$work/Large.exe"
check "the program holds the package and the stub" \
  test "$(stat -c %s "$work/Large.exe")" -gt "$archive_bytes"
check "nothing is left beside the program" \
  test "$(ls "$work" | LC_ALL=C sort | paste -sd' ')" = "Large.exe build.kb large.ini ready.zip"

peak list "$qmpack" list "$work/Large.exe" >"$work/records"
check "list stays within 64 MiB" within_limit list
check "list names the archive, the name and the mail program" \
  test "$(cut -f3 "$work/records" | paste -sd,)" = "Application,AppName,MailProg"
record=$(awk -F'\t' '$3 == "Application" { print $4 }' "$work/records")
check "the archive's record is the ready archive with the uninstaller" \
  test "$record" -gt "$archive_bytes"

# The archive read back through a pipe; its end (the directory) tells its entries.
peak get "$qmpack" get "$work/Large.exe" Setup Application | tail -c 65536 >"$work/end.bin"
check "get stays within 64 MiB" within_limit get
check "the archive read back ends in its entries, the uninstaller last" python3 - \
  "$work/end.bin" "$record" "$entries" <<'PY'
import struct, sys
end, size, entries = open(sys.argv[1], 'rb').read(), int(sys.argv[2]), int(sys.argv[3])
at = end.rfind(b'PK\x05\x06')
count, length, start = struct.unpack('<HII', end[at + 10:at + 20])
assert count == entries + 1, count
names, p = [], len(end) - (size - start)
for _ in range(count):
    n = struct.unpack('<H', end[p + 28:p + 30])[0]
    names.append(end[p + 46:p + 46 + n].decode())
    p += 46 + n + sum(struct.unpack('<HH', end[p + 30:p + 34]))
assert names[-1] == 'Uninstall.Exe' and names[0] == 'part000.bin', names
PY
rm -f "$work/Large.exe" "$work/ready.zip"

# The deflaters' blocks: a folder of text and noise packed by as many deflaters as qmpack runs.
python3 - "$work/folder" <<'PY'
import os, random, sys
random.seed(5)
os.makedirs(sys.argv[1])
words = [''.join(random.choice('etaoinshrdlu') for _ in range(random.randint(2, 9)))
         for _ in range(3000)]
text = ' '.join(random.choice(words) for _ in range(400000)).encode()
for i in range(24):
    with open(os.path.join(sys.argv[1], 'part%02d.bin' % i), 'wb') as f:
        f.write(random.randbytes(1 << 20))
        f.write(text[i * 9973:] + text[:i * 9973])
PY
printf '[Setup]\nAppName = Velko Folder\nMailProg = Outlook\nFiles = folder\n' >"$work/folder.ini"
for jobs in 1 256; do
  peak "folder-jobs-$jobs" "$qmpack" build "$work/folder.ini" --jobs "$jobs" -o "$work/F$jobs.000" -q
  check "a folder packed with --jobs $jobs stays within 64 MiB" within_limit "folder-jobs-$jobs"
done
check "the package is the same for any number of deflaters" cmp -s "$work/F1.000" "$work/F256.000"

report_checks
