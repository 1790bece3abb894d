#!/usr/bin/env bash
# Configuring with link-time optimisation fails, saying why: asked for with
# CMAKE_INTERPROCEDURAL_OPTIMIZATION, for one build type, or with -flto in
# the compile flags. The refusal comes before any package is looked for, so
# each configure of a scratch folder takes about a second.
set -euo pipefail
src=${1:?usage: no_lto_test.sh PROJECT_ROOT CMAKE GENERATOR}
cmake=${2:-cmake}
generator=${3:-Ninja}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

want="the model tests the processor's overflow and underflow flags through calls that must stay out of line"
failed=0
check() {
  local name=$1
  shift
  local out="$work/$name.txt"
  if "$cmake" -S "$src" -B "$work/$name" -G "$generator" "$@" >"$out" 2>&1; then
    echo "FAIL: configuring with $* succeeded"
    failed=1
    return
  fi
  # CMake wraps the message's lines.
  if ! tr -s ' \n' '  ' <"$out" | grep -qF "$want"; then
    echo "FAIL: configuring with $* did not say why:"
    cat "$out"
    failed=1
  fi
}
check ipo -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON
check ipo_release -DCMAKE_BUILD_TYPE=Release -DCMAKE_INTERPROCEDURAL_OPTIMIZATION_RELEASE=ON
check flto "-DCMAKE_CXX_FLAGS=-O2 -flto=auto"
exit "$failed"
