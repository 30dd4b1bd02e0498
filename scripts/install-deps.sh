#!/usr/bin/env bash
# Installs the Debian packages Varnel needs to build, run and test, when any is missing.
set -euo pipefail
PKGS=(build-essential cmake ninja-build clang libclang-rt-dev clang-format-14
      libfltk1.3-dev fluid libgl-dev libglu1-mesa-dev zlib1g-dev
      libgtest-dev libbenchmark-dev freedoom xvfb xauth xdotool
      zdbsp time chocolate-doom dsda-doom)
# zdbsp and /usr/bin/time: the node-builder benchmark bench/vs_zdbsp.sh;
# xdotool: the window tests move the real pointer with it;
# chocolate-doom and dsda-doom: the test-map tests play a saved map in each
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
