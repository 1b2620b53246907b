#!/usr/bin/env bash
# Runs one fuzz target the way its CTest entries do.
#   RunFuzz.sh replay|pass PROGRAM WORK_FOLDER INPUT_FOLDER... -- LIBFUZZER_OPTION...
# replay: every input once. pass: fuzzing from the inputs, new ones going into WORK_FOLDER,
# which starts empty every time (libFuzzer writes into its first folder only), without address
# randomisation where the system allows it, so a pass with the same seed and run count does the
# same every time.
set -euo pipefail
mode=$1 program=$2 work=$3
shift 3
inputs=()
while (($# > 0)) && [[ $1 != -- ]]; do
  inputs+=("$1")
  shift
done
shift
# libFuzzer writes a failing input beside the other targets' work folders, in findings/ (the
# -artifact_prefix the CTest entries give), and does not make the folder itself.
mkdir -p "$(dirname "$work")/../findings"
case $mode in
  replay)
    files=()
    for folder in "${inputs[@]}"; do
      [[ -d $folder ]] || { echo "no input folder $folder" >&2; exit 1; }
      while IFS= read -r -d '' file; do files+=("$file"); done \
        < <(find "$folder" -type f -print0 | sort -z)
    done
    ((${#files[@]} > 0)) || { echo "no inputs to replay" >&2; exit 1; }
    echo "replaying ${#files[@]} inputs"
    exec "$program" "$@" "${files[@]}"
    ;;
  pass)
    rm -rf "$work"
    mkdir -p "$work"
    # Addresses differ from run to run (ASLR), and code that compares them (the standard library
    # does) steers the coverage and with it the fuzzer: with them fixed, the same seed and run
    # count give the same pass.
    fixed=()
    setarch "$(uname -m)" -R true 2>/dev/null && fixed=(setarch "$(uname -m)" -R)
    exec "${fixed[@]}" "$program" "$@" "$work" "${inputs[@]}"
    ;;
  *)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac
