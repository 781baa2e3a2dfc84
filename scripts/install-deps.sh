#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Safe to run again: it only installs what
# is missing. Runs apt-get as root, or through sudo for a normal user.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  libtbb-dev libglm-dev nlohmann-json3-dev libsqlite3-dev
  libbullet-dev libsdl2-dev libepoxy-dev libstb-dev glslang-tools
  fonts-dejavu-core
  libegl1 libegl-mesa0 libglx-mesa0 libgl1-mesa-dri  # Mesa's software GL: windows and offscreen screenshots without a GPU
  xvfb xauth  # a real window on a machine with no display: xvfb-run -a build/app/zemba ...
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  SUDO="sudo"
fi
echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
