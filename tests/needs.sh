# shellcheck shell=bash
# Sourced by the test and bench scripts before they start: stops the script
# with the Debian package to install when an outside program it calls is
# missing, rather than letting it fail later in a way that hides the cause.
# Usage: needs <program>:<Debian package> ...
needs() {
  local pair program missing=0
  for pair in "$@"; do
    program=${pair%%:*}
    if ! command -v "$program" >/dev/null 2>&1; then
      echo "needs $program (Debian package ${pair#*:})" >&2
      missing=1
    fi
  done
  [ "$missing" -eq 0 ] || exit 1
}
