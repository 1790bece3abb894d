#!/usr/bin/env bash
# Checks that includes follow the layers, then builds Tamsel and runs every
# test suite twice: in an optimised build and in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"

# Each phase ends with the minutes and seconds it took, so that a slow run
# shows where its time went.
phase_start=$SECONDS
phase_done() {  # what
  local took=$((SECONDS - phase_start))
  echo "== $1 took $((took / 60)) min $((took % 60)) s"
  phase_start=$SECONDS
}

echo "== layer check"
bash tools/check_layers.sh
bash scripts/deps.sh test
phase_done "layer check and packages"

source scripts/ccache_env.sh

jobs=$(nproc)
[ "$jobs" -ge 1 ] || jobs=2
# The window tests' groups spend most of their time waiting for frames and
# for the window to settle, while the other tests compute: a group counts as
# one processor and every other test as two (their PROCESSORS), and ctest is
# given twice the machine's, so that the groups' waits overlap the others'
# work.
test_slots=$((2 * jobs))

echo "== optimised build"
# The flags of the program ./run.sh ships (CMake's own for Release, -O3),
# for the tests as well, so that no test passes only unoptimised; whatever
# an earlier configuration of the folder chose is dropped (-U). The
# libraries' objects are then those ./run.sh made (ccache), and a warning
# fails this build: it is read from the compilers' output, which ccache
# gives again for an object it kept, rather than made an error by -Werror,
# which would set the flags apart. A build that warned is cleaned, so that
# the next one compiles (or takes from the cache) and warns again.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -U CMAKE_CXX_FLAGS_RELEASE -U CMAKE_C_FLAGS_RELEASE -U TAMSEL_TEST_OPTIONS \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=OFF >/dev/null
cmake --build build/release -j "$jobs" 2>&1 | tee build/release/build_output.txt
if grep -E ': warning: .*\[-W' build/release/build_output.txt >/dev/null; then
  echo "== the optimised build gave warnings (above); a warning fails it"
  cmake --build build/release --target clean >/dev/null
  exit 1
fi
phase_done "optimised build"
ctest --test-dir build/release --output-on-failure -j "$test_slots"
phase_done "optimised tests"

echo "== sanitizer build (ASan + UBSan)"
# Everything at -O0: the sanitizers check every access as written (nothing
# is optimised away), and the build costs a fifth less than at -O1 while
# the suites take about a tenth longer (measured on two cores). Both are
# CPU bound there, and the build is three times the suites.
# The fuzz targets are built here too, each as a program that replays its
# starting corpus and the inputs that once failed (tests fuzz_replay_*), so a
# target that no longer compiles or an input that crashes again fails here.
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" -DCMAKE_C_FLAGS_DEBUG="-O0 -g1" -DTAMSEL_TEST_OPTIONS= \
  -DTAMSEL_SANITIZE=ON -DTAMSEL_BENCH=OFF -DTAMSEL_FUZZ_REPLAY=ON >/dev/null
cmake --build build/asan -j "$jobs"
phase_done "sanitizer build"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure -j "$test_slots"
phase_done "sanitizer tests"
