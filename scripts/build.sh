#!/usr/bin/env bash
# Installs what is missing and builds every tree without running a test: the native build with
# both Win32 trees, and the whole Release tree (build/release), whose vendor tool then installs
# with cmake --install build/release or packs with cpack -G DEB there.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
qm_install_missing || { qm_log "cannot install the packages"; exit 1; }
qm_ensure_locale || { qm_log "cannot generate the en_US.UTF-8 locale"; exit 1; }
qm_build || { qm_log "the build failed"; exit 1; }
qm_log "built; the vendor tool installs from $QM_BUILD/release"
