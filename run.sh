#!/usr/bin/env bash
# Builds Tamsel and starts it. Arguments go to the program, e.g.
#   ./run.sh --open brellan/lorentz_factor
#   ./run.sh --version
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh build
source scripts/ccache_env.sh
cmake -S . -B build/app -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTAMSEL_TESTS=OFF -DTAMSEL_BENCH=OFF >/dev/null
cmake --build build/app --target tamsel-brellan
exec build/app/desktop/tamsel-brellan "$@"
