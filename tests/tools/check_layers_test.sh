#!/usr/bin/env bash
# The layer check on a copy of the tree: clean as it is, and failing, naming
# file and line, on each form of include that breaks the table: a sibling, a
# layer above, the <...> form and paths relative to the includer; among the
# model's topics, one topic's folder from another's, a topic from the
# model's shared parts, the model's root from a topic, and the question
# reader and the built-in data, which only the model's root uses, from a
# topic or the shared parts.
set -euo pipefail
src=${1:?usage: check_layers_test.sh PROJECT_ROOT}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/cmake" "$work/tools"
cp -r "$src/engine" "$src/brellan" "$src/desktop" "$src/data" "$work/"
cp "$src/cmake/layers.txt" "$work/cmake/"
cp "$src/tools/check_layers.sh" "$work/tools/"

bash "$work/tools/check_layers.sh" "$work" >/dev/null || { echo "FAIL: the tree as it is does not pass"; exit 1; }

# file | planted line | what the check must say about it
planted='
engine/core/solve.cpp|#include "engine/numlib/roots.h"|(engine/numlib) from engine/core
engine/core/solve.cpp|#include <engine/ask/question.h>|(engine/ask) from engine/core
engine/base/json.cpp|#include "../../desktop/app/app.h"|relative to its own folder
engine/figures/svg.cpp|#include "../ask/question.h"|relative to its own folder
desktop/math/box.cpp|#include "desktop/model/compute.h"|(desktop/model) from desktop/math
brellan/model.cpp|#include "desktop/views/frame.h"|(desktop/views) from brellan
brellan/statistical/gases.cpp|#include "brellan/nuclear/procedures.h"|(brellan/nuclear) from brellan/statistical
brellan/atomic/photons_matter.cpp|#include "brellan/relativity/wide.h"|(brellan/relativity) from brellan/atomic
brellan/shared/body.cpp|#include "../wells/bodies.h"|relative to its own folder
brellan/shared/lorentz.cpp|#include "brellan/relativity/procedures.h"|(brellan/relativity) from brellan/shared
brellan/shared/checks.cpp|#include "brellan/wrapper.h"|(brellan) from brellan/shared
brellan/wells/box.cpp|#include "brellan/dispatch.h"|(brellan) from brellan/wells
brellan/nuclear/tables.cpp|#include "engine/ask/question.h"|(engine/ask) from brellan/nuclear
brellan/shared/checks.cpp|#include "data/embedded.h"|(data) from brellan/shared
'
failed=0
while IFS='|' read -r file line want; do
  [ -n "$file" ] || continue
  [ -f "$work/$file" ] || { echo "FAIL: no $file to plant into"; failed=1; continue; }
  cp "$work/$file" "$work/$file.orig"
  printf '%s\n' "$line" >>"$work/$file"
  at=$(wc -l <"$work/$file")
  if out=$(bash "$work/tools/check_layers.sh" "$work" 2>&1); then
    echo "FAIL: $file: '$line' passed the check"
    failed=1
  elif ! grep -qF "$file:$at: " <<<"$out" || ! grep -qF "$want" <<<"$out"; then
    echo "FAIL: $file: '$line' gave: $out"
    failed=1
  else
    echo "ok: $file:$at: $line"
  fi
  mv "$work/$file.orig" "$work/$file"
done <<<"$planted"
exit $failed
