#!/usr/bin/env bash
# Builds the engine and the model with ThreadSanitizer, with their test
# programs (not the desktop, whose toolkits are not instrumented), and runs
# those tests. Any ThreadSanitizer report ends its program and fails the run.
# Usage: tools/tsan.sh [build-folder] [jobs]   (defaults: build/tsan, nproc)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/tsan}
jobs=${2:-$(nproc)}
[ "$jobs" -ge 1 ] || jobs=2

# The packages it needs (GoogleTest), installed when missing.
bash "$root/scripts/deps.sh" tsan

# ccache (when installed) shares its cache between clones in other folders.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -g1" -DCMAKE_C_FLAGS_RELEASE="-O2 -g1" \
  -DTAMSEL_TSAN=ON -DTAMSEL_BENCH=OFF >/dev/null

# The test programs of the engine and the model, named as their tests.
only='^test_(engine|brellan)'
mapfile -t programs < <(ctest --test-dir "$build" -N -R "$only" | sed -n 's/^ *Test *#[0-9]*: *//p')
[ "${#programs[@]}" -gt 0 ] || { echo "tools/tsan.sh: no test programs found" >&2; exit 1; }
cmake --build "$build" -j "$jobs" --target "${programs[@]}"

TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tools/tsan_suppressions.txt" \
  ctest --test-dir "$build" -R "$only" --output-on-failure -j "$jobs"
