#!/usr/bin/env bash
# Checks that every #include "…" of engine/, brellan/ and desktop/ points
# down the layers: a file may include its own layer and the layers below,
# never a layer above it nor a sibling of the same height. Prints each
# offending file and line and exits 1; exits 0 when the tree is clean.
# Usage: tools/check_layers.sh [root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# folder → layer height and name. The longest matching folder decides;
# equal heights of different layers are siblings and may not include each
# other.
layers='
data                 1 data
engine/base          1 base
engine/value         2 value
engine/sym           3 sym
engine/mp            4 mp
engine/script        5 script
engine/numlib        6 numlib
engine/core          7 engine
engine/ask           8 ask
engine/figures       8 figures
brellan              9 brellan
desktop             10 desktop
desktop/math        11 math
desktop/model       11 model
desktop/look        12 look
desktop/platform    12 platform
desktop/app         13 app
desktop/selftest    13 selftest
desktop/views       14 views
desktop/program     15 program
'

find engine brellan desktop -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
  xargs -0 grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
  awk -v table="$layers" '
    BEGIN {
      n = split(table, rows, "\n")
      for (i = 1; i <= n; i++) {
        if (split(rows[i], f, " ") == 3) { height[f[1]] = f[2]; name[f[1]] = f[3] }
      }
    }
    # The table entry of a path: its longest prefix ending at a "/".
    function entry(path,    p, best) {
      best = ""
      for (p in height)
        if (index(path, p "/") == 1 && length(p) > length(best)) best = p
      return best
    }
    {
      file = $0; sub(/:.*/, "", file)
      rest = substr($0, length(file) + 2)
      line = rest; sub(/:.*/, "", line)
      target = rest; sub(/^[^"]*"/, "", target); sub(/".*$/, "", target)
      from = entry(file); to = entry(target)
      if (from == "" || to == "") next
      if (name[from] == name[to]) next
      if (height[to] < height[from]) next
      printf "%s:%s: includes \"%s\" (layer %s) from layer %s\n", file, line, target, name[to], name[from]
      bad = 1
    }
    END { exit bad }
  ' && echo "layers: every include points down"
