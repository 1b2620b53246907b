# Shared by scripts/test.sh and scripts/run-demo.sh: what a fresh Debian 12 machine needs, the
# build of the five trees, and a virtual display for the demo when there is no usable one.

QM_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
QM_BUILD=${QM_BUILD:-$QM_ROOT/build}
QM_JOBS=$(nproc)

QM_PACKAGES=(
  cmake make g++ git libgtest-dev zlib1g-dev
  g++-mingw-w64-i686-posix g++-mingw-w64-i686-win32 binutils-mingw-w64-i686 libz-mingw-w64-dev
  wine wine32:i386 wine64 xvfb xauth x11-utils fonts-liberation fonts-wine
  zip unzip libarchive-tools imagemagick clang-format locales
  openssl osslsigncode  # signing the demo setup with a throwaway certificate (tests/signing)
  clang libclang-rt-14-dev  # the fuzz targets (fuzz/): libFuzzer and clang's sanitizer runtimes
  python3 time bc  # the benchmarks (ctest -C bench): input generation, peak memory, ratios
  7zip  # qmpack --level 1 against 7-Zip's ZIP writer (bench/qmpack-vs-zip.sh)
  dpkg-dev man-db  # the vendor tool's Debian package (cpack's dpkg-shlibdeps) and its manual page
)

qm_log() { echo "== $*" >&2; }

# Installs the packages that are missing (Debian packages only, without questions). The package
# lists are refreshed only when something has to be installed.
qm_install_missing() {
  local missing=() package status
  for package in "${QM_PACKAGES[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || missing+=("$package")
  done
  ((${#missing[@]} == 0)) && return 0

  local sudo=()
  if ((EUID != 0)); then
    command -v sudo >/dev/null || { qm_log "missing packages and no root: ${missing[*]}"; return 1; }
    sudo=(sudo -n)
  fi
  qm_log "installing: ${missing[*]}"
  if [[ " ${missing[*]}" == *":i386"* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386 || return 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q </dev/null || return 1
  "${sudo[@]}" apt-get install -y -q -o Dpkg::Options::=--force-confdef \
    -o Dpkg::Options::=--force-confold "${missing[@]}" </dev/null || return 1
}

# Wine takes its code pages from the Unix locale: without en_US.UTF-8 generated it falls back to
# "C", whose ASCII file names cannot hold an accented letter of a Windows-1252 name.
qm_ensure_locale() {
  locale -a 2>/dev/null | grep -qix 'en_US.utf-\?8' && return 0
  local sudo=()
  ((EUID == 0)) || sudo=(sudo -n)
  qm_log "generating the en_US.UTF-8 locale"
  if grep -q '^# *en_US.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    "${sudo[@]}" sed -i 's/^# *en_US.UTF-8 UTF-8/en_US.UTF-8 UTF-8/' /etc/locale.gen || return 1
  else
    echo 'en_US.UTF-8 UTF-8' | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null || return 1
  fi
  "${sudo[@]}" locale-gen </dev/null >/dev/null || return 1
}

# Configures and builds the native build, which builds the two Win32 trees and the fuzz tree as
# steps of its own, then the whole Release tree (the vendor tool, its manual pages and what it
# installs, and every other program and test, so that none of it stops compiling unseen), whose
# package a test of the native build makes and whose programs the benchmarks' smoke runs use; the
# Release tree takes the Win32 programs the Win32 trees built. Keeps going past a failing target
# so that everything else still gets built.
qm_build() {
  # Every tree, whatever a hand-made configuration of this folder left in its cache.
  # Line tables are all the sanitizers' reports need, and full debug information would cost a
  # seventh of the native build.
  cmake -S "$QM_ROOT" -B "$QM_BUILD/native" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DCMAKE_C_FLAGS_DEBUG=-g1 -DQM_WITH_WIN32=ON \
    -DQM_WITH_FUZZ=ON -DQM_WIN32_BUILD_DIR="$QM_BUILD/win32" -DQM_SHIPPED_BUILD_DIR="$QM_BUILD/win32-shipped" \
    -DQM_FUZZ_BUILD_DIR="$QM_BUILD/fuzz" -DQM_RELEASE_BUILD_DIR="$QM_BUILD/release" </dev/null ||
    return 1
  local status=0
  cmake --build "$QM_BUILD/native" -j "$QM_JOBS" -- -k </dev/null || status=1
  cmake -S "$QM_ROOT" -B "$QM_BUILD/release" -DCMAKE_BUILD_TYPE=Release -DQM_WITH_WIN32=OFF \
    -DQM_WITH_FUZZ=OFF -DQM_WIN32_BUILD_DIR="$QM_BUILD/win32" \
    -DQM_SHIPPED_BUILD_DIR="$QM_BUILD/win32-shipped" </dev/null &&
    cmake --build "$QM_BUILD/release" -j "$QM_JOBS" -- -k </dev/null ||
    status=1
  return $status
}

qm_display_works() {
  [[ -n ${DISPLAY:-} ]] && xdpyinfo >/dev/null 2>&1
}

# qm_start_own_display / qm_stop_own_display: a virtual display of the script's own.
source "$QM_ROOT/tests/wine/OwnDisplay.sh"

qm_wine_env() { source "$QM_ROOT/tests/wine/WineEnv.sh"; }
