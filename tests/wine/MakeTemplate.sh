#!/usr/bin/env bash
# Makes the build's 32-bit template Wine prefix once; every test copies it. Safe to run from
# several processes at once: the first one builds it, the others wait and reuse it.
set -euo pipefail

template=${1:?usage: MakeTemplate.sh TEMPLATE_DIR [PREFIXES_DIR]}
prefixes=${2:-}
mkdir -p "$(dirname "$template")"
exec 9>"$template.lock"
flock 9
# Prefixes left behind by tests that were killed (a timeout, a crash); kept ones are given an hour.
if [[ -n $prefixes && -d $prefixes ]]; then
  find "$prefixes" -mindepth 1 -maxdepth 1 -type d -mmin +60 -exec rm -rf {} +
fi
if [[ -f $template/.qm-template-done ]]; then
  exit 0
fi

work="$template.new"
rm -rf "$work"
export WINEPREFIX=$work
source "$(dirname "$0")/WineEnv.sh"
command -v wine >/dev/null || { echo "wine is not installed" >&2; exit 1; }

wineboot -i
wineserver -w

# No drive for the Linux root: a search of the fixed drives would walk the whole host.
rm -f "$work/dosdevices/z:"
# The user folders link into the Linux home; programs must write inside the prefix.
find "$work/drive_c/users" -type l | while read -r link; do
  rm "$link"
  mkdir -p "$link"
done
# Unmanaged windows close at once without a window manager; otherwise every close stalls.
cd "$work/drive_c"
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null
wineserver -k
wineserver -w

[[ -f $work/system.reg && ! -e $work/dosdevices/z: ]] || { echo "template incomplete" >&2; exit 1; }
touch "$work/.qm-template-done"
rm -rf "$template"
mv "$work" "$template"
echo "Wine template prefix ready: $template"
