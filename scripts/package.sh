#!/usr/bin/env bash
# Builds the Debian package (build-package/jovedit_<version>_amd64.deb) and
# installs it, with what it depends on, through apt.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DJOV_BUILD_TESTS=OFF
cmake --build build-package -j2
(cd build-package && cpack -G DEB)
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get install -y "$PWD"/build-package/jovedit_*_amd64.deb
