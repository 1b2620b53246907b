#!/usr/bin/env bash
# Setup.exe under Wine, this build's stub against a reference stub (another build's, "today's"
# program): two setups of the same package, the application-like archive (Wine's i386 DLLs and
# text documents, about 70 MB in some two thousand files, bench/app_like_files.py), made by
# qmpack from each stub, then the time to the wizard's window and the installation (wall time
# and the CPU time of Setup.exe, which is the extraction's) of both in turn
# (qm_bench_setup_speed: 21 starts and 5 installations each, or as --starts and --installs say;
# A B, then B A).
# Without a reference, the stub is measured against itself, which shows the noise of the
# machine. A reference named makes a median ratio over 1.03 a miss (exit status 1).
# QM_BENCH_SMOKE=1: a 1 MB archive, one start and one installation, to see that it runs.
# Usage: setup-speed.sh QMPACK HARNESS [--starts N] [--installs N] [--reference STUB] [WORKDIR]
#   QMPACK    the native qmpack; the stub measured is the QuillmarkSetupStub.exe beside it
#   HARNESS   qm_bench_setup_speed of the same build (it needs the build's Wine template)
set -euo pipefail
usage="usage: setup-speed.sh QMPACK HARNESS [--starts N] [--installs N] [--reference STUB] [WORKDIR]"
qmpack=${1:?$usage}
harness=${2:?$usage}
shift 2
megabytes=70
counts=()
reference=
while (($# > 0)) && [[ $1 == --* ]]; do
  case $1 in
    --starts | --installs) counts+=("$1" "${2:?$usage}"); shift 2 ;;
    --reference) reference=${2:?$usage}; shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
stub=$(dirname "$qmpack")/QuillmarkSetupStub.exe
[[ -f $stub ]] || { echo "no stub beside qmpack: $stub" >&2; exit 2; }
[[ -z $reference || -f $reference ]] || { echo "no such reference stub: $reference" >&2; exit 2; }
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
if [ "$smoke" = 1 ]; then megabytes=1 counts=(--starts 1 --installs 1); fi
bench_folder "${1:-}"

python3 "$(dirname "$0")/app_like_files.py" "$work/app" "$megabytes"
# The program the setup installs, links and starts is one of the archive's files: Wine's notepad
# stands for it.
cp /usr/lib/i386-linux-gnu/wine/i386-windows/notepad.exe "$work/app/Quillmark.Exe"
(cd "$work/app" && zip -q -r ../app.zip .)
rm -rf "$work/app"
cp "$(dirname "$0")/../demo/License.rtf" "$work/"
# The archive as it is, without the uninstaller qmpack would add: both setups install the same.
printf '%s\n' '[Setup]' 'AppName = Velko Quillmark' 'MailProg = OutlookExpress' 'Version = 1.0' \
  'License = License.rtf' 'Archive = app.zip' 'Uninstaller = no' >"$work/Setup.ini"
export SOURCE_DATE_EPOCH=1700000000
mkdir "$work/a" "$work/b"
"$qmpack" build "$work/Setup.ini" --stub "$stub" -o "$work/a/Setup.exe"
"$qmpack" build "$work/Setup.ini" --stub "${reference:-$stub}" -o "$work/b/Setup.exe"
echo "A: $stub ($(stat -c %s "$work/a/Setup.exe") bytes as Setup.exe)"
echo "B: ${reference:-$stub, again} ($(stat -c %s "$work/b/Setup.exe") bytes as Setup.exe)"
echo "archive: $(stat -c %s "$work/app.zip") bytes, $(unzip -Z1 "$work/app.zip" | grep -vc '/$') files"
limit=()
[[ -n $reference && $megabytes != 1 ]] && limit=(--limit 1.03)
"$harness" "${counts[@]}" "${limit[@]}" "$work/a/Setup.exe" "$work/b/Setup.exe"
