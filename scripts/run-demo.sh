#!/usr/bin/env bash
# The run command: installs what is missing, builds both targets and starts the demo
# QuillmarkSetup.exe under Wine in a demo prefix of its own (build/demo/prefix, made on first
# use; --reset makes it afresh). With a usable display the wizard opens there; without one it
# runs on a virtual display, where the UI driver walks the pages and a PNG of each page is
# saved under build/demo/screenshots.
#   run-demo.sh [--reset]
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

reset=0
for arg in "$@"; do
  case $arg in
    --reset) reset=1 ;;
    -h | --help) sed -n '2,8s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "unknown option: $arg (see --help)" >&2; exit 2 ;;
  esac
done

qm_install_missing || { qm_log "cannot install the packages"; exit 1; }
qm_ensure_locale || { qm_log "cannot generate the en_US.UTF-8 locale"; exit 1; }
qm_build || { qm_log "the build failed"; exit 1; }

setup="$QM_BUILD/native/bin/QuillmarkSetup.exe"
driver="$QM_BUILD/win32/bin/QmDriver.exe"
if [[ ! -f $setup ]]; then
  echo "The demo setup program is not built: $setup is missing." >&2
  exit 1
fi

demo="$QM_BUILD/demo"
prefix="$demo/prefix"
template="$QM_BUILD/native/wine/template"
if ((reset)); then
  qm_log "removing the demo prefix"
  rm -rf "$prefix"
fi
if [[ ! -f $prefix/system.reg ]]; then
  bash "$QM_ROOT/tests/wine/MakeTemplate.sh" "$template" || exit 1
  mkdir -p "$demo"
  rm -rf "$prefix"
  cp -a "$template" "$prefix" || exit 1
  qm_log "new demo prefix: $prefix"
fi
qm_wine_env
export WINEPREFIX=$prefix
mkdir -p "$prefix/drive_c/Demo"
cp "$setup" "$prefix/drive_c/Demo/QuillmarkSetup.exe"
cd "$prefix/drive_c" || exit 1

if qm_display_works; then
  qm_log "starting the wizard on $DISPLAY"
  wine 'C:\Demo\QuillmarkSetup.exe'
  exit $?
fi

unset DISPLAY
trap 'wineserver -k 2>/dev/null; qm_stop_xvfb' EXIT
qm_start_xvfb || exit 1
shots="$demo/screenshots"
rm -rf "$shots"
mkdir -p "$shots"

wine 'C:\Demo\QuillmarkSetup.exe' &
wizard=$!

if [[ ! -f $driver ]]; then
  echo "FAILED: the UI driver is not built ($driver); cannot walk the pages." >&2
  import -window root "$shots/start.png" && echo "screenshot of the start: $shots/start.png"
  exit 1
fi
cp "$driver" "$prefix/drive_c/Demo/QmDriver.exe"
drive() { wine 'C:\Demo\QmDriver.exe' "$@"; }

shoot() {  # shoot PAGE: the whole virtual screen, as a person would see it
  import -window root "$shots/$1.png" || return 1
  echo "page $1: $shots/$1.png"
}

walk() {
  drive wait-window TMainForm 30000 >/dev/null || return 1
  sleep 1
  shoot 0-welcome || return 1
  drive press NextPB || return 1
  sleep 0.5
  shoot 1-license || return 1
  drive press lAccept && drive press NextPB || return 1
  sleep 0.5
  shoot 2-files-locations || return 1
  drive press NextPB || return 1
  sleep 0.5
  shoot 3-setup-progress || return 1
  drive wait ExitPB text Finish 60000 >/dev/null || return 1
  sleep 0.5
  shoot 4-thank-you || return 1
}

if walk; then
  status=0
  echo "The wizard's pages are in $shots"
else
  status=1
  shoot failure
  echo "FAILED: the walk through the pages stopped (screenshots so far in $shots)" >&2
fi
drive close >/dev/null 2>&1
sleep 1
kill "$wizard" 2>/dev/null
wait "$wizard" 2>/dev/null
exit $status
