#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Checks with dpkg first, so a second run installs nothing.
# Usage: scripts/deps.sh [build|test|fuzz|tsan]
#   build  building and running the program (./run.sh)
#   test   and every test suite and benchmark (./test.sh)
#   fuzz   and the fuzz targets' build with clang and libFuzzer
#   tsan   and the ThreadSanitizer build of tools/tsan.sh
set -euo pipefail

mode=${1:-build}

# libboost-dev for Boost.Math's header-only TOMS 748 root finder.
build_pkgs=(
  cmake ninja-build g++ pkg-config ccache
  libgmp-dev libmpfr-dev libpcre2-dev libicu-dev libboost-dev
  libimgui-dev libstb-dev libglfw3-dev libgl-dev
  librsvg2-dev libcairo2-dev libfontconfig-dev libglib2.0-dev
  fonts-dejavu-core fonts-dejavu-extra
)
# The test programs and benchmarks, and the outside programs the test
# scripts call: Xvfb and xvfb-run (xvfb, with xauth), xwd (x11-apps), xprop
# (x11-utils), xdotool, convert and compare (imagemagick), python3 with mpmath.
test_pkgs=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-apps x11-utils xdotool imagemagick
  python3 python3-mpmath
)
# clang with its sanitizer and libFuzzer runtimes (a recommendation of clang
# that an install without recommendations leaves out).
fuzz_pkgs=(clang libclang-rt-14-dev)
# The engine's and the model's test programs; GCC brings ThreadSanitizer.
tsan_pkgs=(libgtest-dev libgmock-dev)

want=("${build_pkgs[@]}")
case "$mode" in
  build) ;;
  test) want+=("${test_pkgs[@]}") ;;
  fuzz) want+=("${fuzz_pkgs[@]}") ;;
  tsan) want+=("${tsan_pkgs[@]}") ;;
  *)
    echo "usage: scripts/deps.sh [build|test|fuzz|tsan]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "These packages are missing and installing them needs root: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
