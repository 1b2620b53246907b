# Sourced: the environment every Wine run of the project gets. 32-bit, quiet, no Mono, Gecko or
# menu builder, and a UTF-8 locale with ANSI code page 1252: en_US.UTF-8 where it is generated,
# else C.UTF-8, which keeps both; plain "C" cannot map accented file names.
if grep -qix 'en_US.utf-\?8' <<<"$(locale -a 2>/dev/null)"; then
  export LANG=en_US.UTF-8
else
  export LANG=C.UTF-8
fi
export LC_ALL=$LANG WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
