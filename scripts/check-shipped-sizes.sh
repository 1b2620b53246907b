#!/usr/bin/env bash
# What users download stays small: the shipped programs and the demo setups against their
# limits, read from the built files; the C++ library's families that a shipped program must not
# carry (iostreams, string streams, the locale, std::filesystem, the name demangler, the random
# device), read from each program's link map, with what brought a member in; and every map's
# report accounting for its program's bytes (scripts/size-report.sh).
# Usage: check-shipped-sizes.sh SHIPPED_BUILD DEMO_SETUPS_FOLDER
set -uo pipefail
shipped=${1:?usage: check-shipped-sizes.sh SHIPPED_BUILD DEMO_SETUPS_FOLDER}
demo=${2:?usage: check-shipped-sizes.sh SHIPPED_BUILD DEMO_SETUPS_FOLDER}
here=$(dirname "${BASH_SOURCE[0]}")
status=0

# FILE LIMIT REASON: the file's size in bytes must not exceed LIMIT.
limit() {
  local file=$1 most=$2 reason=$3 size
  if [[ ! -f $file ]]; then
    echo "MISSING: $file"
    status=1
    return
  fi
  size=$(stat -c %s "$file")
  if ((size > most)); then
    echo "TOO LARGE: $(basename "$file") is $size bytes, at most $most: $reason"
    status=1
  else
    echo "size: $(basename "$file") $size bytes, at most $most"
  fi
}

# The setup stub is the whole of every download but the package: 512 KiB.
limit "$shipped/bin/QuillmarkSetupStub.exe" $((512 * 1024)) \
  "the setup stub is in every download"
# The uninstaller travels deflated inside every package, and is copied to a folder of its own
# and run from there at every removal: 256 KiB.
limit "$shipped/bin/QuillmarkUninstallStub.exe" $((256 * 1024)) \
  "the uninstaller travels in every package"
# A setup of a few dozen kilobytes of product: at most 30 % of what the demo setups were when
# the limits were set (2,496,512 and 2,588,160 bytes, commit c89d525).
limit "$demo/QuillmarkSetup.exe" $((2496512 * 30 / 100)) \
  "30 % of the Outlook Express demo setup of c89d525"
limit "$demo/QuillmarkSetup-Outlook.exe" $((2588160 * 30 / 100)) \
  "30 % of the Outlook demo setup of c89d525"

# The C++ library's members that no shipped program may carry, by file (libstdc++.a of GCC 12).
banned='cp-demangle|vterminate|random|(cow-)?fs_(path|dir|ops)|(lt5-|cow-)?sstream-inst|'
banned+='(cow-)?istream-string|strstream|ios(_init|_locale|-inst)?|(lt3-)?(i|o)stream(-inst)?|'
banned+='iostream-inst|streambuf(-inst)?|(cow-)?fstream-inst|basic_file|globals_io|'
banned+='(cow-)?locale(_init|_facets|-inst)?|(cxx11-|cow-)?w?locale-inst|localename|c\+\+locale|'
banned+='(lt1-)?codecvt(_members)?|ctype(_members|_configure_char)?|\w+_members(_cow)?|'
banned+='(cow-|cxx11-)shim_facets'
# The maps of the programs users run, each where its link ran; a tool of the tree (the toolkit's
# demo window, built only on demand) is none of them.
for map in setup/QuillmarkSetupStub.map uninstall/win32/QuillmarkUninstallStub.map \
  demo/Quillmark.map demo/QuillmarkDll.map; do
  map=$shipped/$map
  if [[ ! -f $map ]]; then
    echo "MISSING: $map, the link map of a shipped program"
    status=1
    continue
  fi
  # A member included starts a line ("...libstdc++.a(member.o)"); the reference that brought it
  # in follows, indented, on that line or the next.
  offenders=$(awk -v banned="^($banned)\\.o$" '
    /^Archive member included/ { on = 1; next }
    on && /^(Discarded input sections|Memory Configuration)/ { exit }
    !on || /^[[:space:]]*$/ { next }
    /^[^[:space:]]/ {
      pending = ""
      if (match($1, /libstdc\+\+\.a\([^()]*\)$/)) {
        member = substr($1, RSTART + 12, RLENGTH - 13)
        if (member ~ banned) pending = member
      }
      if (pending != "" && NF > 1) { $1 = ""; print pending " <-" $0; pending = "" }
      next
    }
    pending != "" { print pending " <- " $0; pending = "" }' "$map")
  if [[ -n $offenders ]]; then
    echo "LIBRARY PART: $map carries what a shipped program must not:"
    sed 's/^/  /; s/  */ /g' <<<"$offenders"
    status=1
  fi
  # The report accounts for every byte but the headers and the padding of the program's ten or
  # so sections, each padded to 512 bytes: less than 8 KiB is left over.
  rest=$(bash "$here/size-report.sh" "$map" | awk '/^  headers, padding/ { print $NF }')
  if [[ -z $rest ]] || awk -v rest="$rest" 'BEGIN { exit !(rest < 0 || rest >= 8) }'; then
    echo "REPORT: size-report.sh leaves ${rest:-all} KiB of $map unaccounted for"
    status=1
  fi
done
exit $status
