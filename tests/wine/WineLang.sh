#!/usr/bin/env bash
# Prints the LANG for Wine: en_US.UTF-8 (ANSI code page 1252, UTF-8 host file names) where it is
# generated, else C.UTF-8, which keeps both; plain "C" cannot map accented file names.
if locale -a 2>/dev/null | grep -qix 'en_US.utf-\?8'; then
  echo en_US.UTF-8
else
  echo C.UTF-8
fi
