#!/usr/bin/env bash
# Checks that every #include of engine/, brellan/ and desktop/ follows the
# layer table cmake/layers.txt, the one the build makes its libraries from: a
# file may include its own folder, the folders its row links and what those
# link in turn, never a folder above it nor a sibling. Every form is read:
# "path" and <path> rooted at the repository, and a path relative to the
# including file, which is refused as well, since includes are written from
# the repository's root. Prints each offending file and line and exits 1;
# exits 0 when the tree is clean.
# Usage: tools/check_layers.sh [root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

find engine brellan desktop -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
  xargs -0 grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' |
  awk -v table="$(grep -v '^[[:space:]]*#' cmake/layers.txt)" \
      -v tree="$(find engine brellan desktop data -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \))" '
    BEGIN {
      n = split(tree, paths, "\n")
      for (i = 1; i <= n; i++) exists[paths[i]] = 1
      n = split(table, rows, "\n")
      for (i = 1; i <= n; i++) {
        m = split(rows[i], f, " ")
        if (m < 3) continue
        folders[f[1]] = 1
        links[f[1]] = ""
        for (k = 3; k <= m; k++) if (f[k] != "-") links[f[1]] = links[f[1]] " " f[k]
      }
      # Every folder a folder may include: its own and all it links, closed.
      for (from in folders) {
        reach[from, from] = 1
        todo = links[from]
        while (split(todo, queue, " ") > 0) {
          todo = ""
          for (q in queue) {
            if ((from, queue[q]) in reach) continue
            reach[from, queue[q]] = 1
            todo = todo " " links[queue[q]]
          }
        }
      }
    }
    # The table row of a path: its longest prefix ending at a "/".
    function folder_of(path,    p, best) {
      best = ""
      for (p in folders)
        if (index(path, p "/") == 1 && length(p) > length(best)) best = p
      return best
    }
    # A path relative to a directory, with "." and ".." resolved.
    function joined(dir, path,    parts, out, n, i, k) {
      n = split(dir "/" path, parts, "/")
      k = 0
      for (i = 1; i <= n; i++) {
        if (parts[i] == "" || parts[i] == ".") continue
        if (parts[i] == "..") { if (k > 0) k--; continue }
        out[++k] = parts[i]
      }
      path = ""
      for (i = 1; i <= k; i++) path = path (i > 1 ? "/" : "") out[i]
      return path
    }
    function complain(what) {
      printf "%s:%s: %s\n", file, line, what
      bad = 1
    }
    {
      file = $0; sub(/:.*/, "", file)
      rest = substr($0, length(file) + 2)
      line = rest; sub(/:.*/, "", line)
      written = rest; sub(/^[^"<]*["<]/, "", written); sub(/[">].*$/, "", written)
      dir = file; sub(/\/[^\/]*$/, "", dir)
      target = written
      if (folder_of(written) == "") {
        # Not rooted at the repository: a file next to the includer, or a
        # relative path, when it names a file of the tree.
        local = joined(dir, written)
        if (!(local in exists)) next
        target = local
        complain("includes \"" written "\" relative to its own folder; write it from the repository root (\"" local "\")")
      }
      from = folder_of(file); to = folder_of(target)
      if (from == "" || to == "" || (from, to) in reach) next
      complain("includes \"" written "\" (" to ") from " from ", which the layer table does not let it reach")
    }
    END { exit bad }
  ' && echo "layers: every include points down"
