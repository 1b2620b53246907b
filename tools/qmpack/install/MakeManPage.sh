#!/usr/bin/env bash
# Writes qmpack's manual page from its own help texts, so that the page says what the tool says:
# the usage of every command, each command's help, the exit status.
#   MakeManPage.sh QMPACK OUTPUT VERSION     (OUTPUT ending in .gz is compressed as Debian wants)
set -euo pipefail
qmpack=${1:?usage: MakeManPage.sh QMPACK OUTPUT VERSION}
output=${2:?usage: MakeManPage.sh QMPACK OUTPUT VERSION}
version=${3:?usage: MakeManPage.sh QMPACK OUTPUT VERSION}

# Text as roff takes it: backslashes escaped, and no line that roff would take for a request.
roff() { sed -e 's/\\/\\e/g' -e "s/^\\([.']\\)/\\\\\\&\\1/" -e 's/^-/\\-/'; }

commands=$("$qmpack" --help | sed -n 's/^  qmpack \([a-z]\+\) .*/\1/p' | grep -vx help)
page=$(mktemp)
trap 'rm -f "$page"' EXIT
{
  echo ".TH QMPACK 1 \"\" \"qmpack $version\" \"Quillmark Setup\""
  echo ".SH NAME"
  echo "qmpack \\- build, check and inspect Quillmark setup packages"
  echo ".SH SYNOPSIS"
  echo ".nf"
  "$qmpack" --help | sed -n 's/^  \(qmpack .*\)/\1/p' | roff
  echo ".fi"
  echo ".SH DESCRIPTION"
  echo "qmpack builds the package of a Quillmark setup from a manifest, puts it into the setup"
  echo "stub to make the Setup.exe, checks a Setup.exe or a package as the setup will read it,"
  echo "and reads and writes the records of its containers (Setup.000, Uninstall.000)."
  echo "Every command also takes \\fB\\-h\\fR or \\fB\\-\\-help\\fR."
  echo ".SH COMMANDS"
  for command in $commands; do
    echo ".SS $command"
    echo ".nf"
    "$qmpack" help "$command" | sed '/^Exit status:/,$d' | roff
    echo ".fi"
  done
  echo ".SH EXIT STATUS"
  echo ".nf"
  "$qmpack" --help | sed -n '/^Exit status:/,$p' | roff
  echo ".fi"
  echo ".SH ENVIRONMENT"
  echo ".TP"
  echo ".B SOURCE_DATE_EPOCH"
  echo "The time of every file in the archive, in seconds since 1970 (UTC); a build is then the"
  echo "same bytes wherever and whenever it runs."
  echo ".SH FILES"
  echo ".TP"
  echo ".I /usr/share/qmpack/QuillmarkSetupStub.exe"
  echo "The setup stub that build \\-\\-stub takes by default."
  echo ".TP"
  echo ".I /usr/share/qmpack/QuillmarkUninstallStub.exe"
  echo "The uninstaller every package gets, unless its manifest says Uninstaller = no."
  echo ".SH SEE ALSO"
  echo ".BR qmpack\\-try (1),"
  echo ".BR osslsigncode (1)"
} >"$page"
if [[ $output == *.gz ]]; then
  gzip -9n <"$page" >"$output"
else
  cp "$page" "$output"
fi
