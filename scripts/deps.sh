#!/usr/bin/env bash
# Installs the Debian packages the editor and its tests need, when missing,
# and the further packages named as arguments.
set -euo pipefail
packages=(cmake ninja-build g++ qt6-base-dev libqscintilla2-qt6-dev
          libgtest-dev libgmock-dev libbenchmark-dev fonts-liberation xvfb
          xdotool x11-utils lintian desktop-file-utils appstream dpkg-dev
          clang-14 libclang-rt-14-dev dbus at-spi2-core python3-pyatspi openbox
          imagemagick orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
