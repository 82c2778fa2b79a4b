#!/usr/bin/env bash
# Installs what the build needs from Debian's packages, or, given package names, those
# instead (scripts/models.sh asks it for Blender). Safe to run again: it only calls apt-get
# when something is missing.
set -euo pipefail

build_packages=(
  build-essential cmake ninja-build pkg-config
  libglm-dev nlohmann-json3-dev libfmt-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libbullet-dev librecast-dev
  libglfw3-dev libgl-dev libgl1-mesa-dri libimgui-dev libopenal-dev libmeshoptimizer-dev libassimp-dev
  xvfb xauth xdotool
  clang libclang-rt-14-dev
)
if [ $# -gt 0 ]; then packages=("$@"); else packages=("${build_packages[@]}"); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
