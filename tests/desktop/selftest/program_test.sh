#!/usr/bin/env bash
# tamsel-brellan --selftest as a program, with no display: the report's lines
# in their order, nothing on standard error, and an exit code that agrees
# with the verdict. Figures that are not drawn, formulas that do not typeset
# and crashes always fail this test; once every capability computes, the run
# must pass.
#
# Usage: program_test.sh <tamsel-brellan>
set -u

app=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

start=$(date +%s%N)
env -u DISPLAY -u WAYLAND_DISPLAY -u TAMSEL_SELFTEST_VERBOSE "$app" --selftest >"$tmp/out" 2>"$tmp/err"
rc=$?
end=$(date +%s%N)
cat "$tmp/out"

[ -s "$tmp/err" ] && fail "standard error: $(cat "$tmp/err")"

# The report, line by line: each pattern matches the next line; the failure
# lists may stand between the table and ASK, and before MATH.
number='[0-9]+'
patterns=(
  '^Tamsel Brellan 1\.2\.0 self-test: 1 models$'
  '^model                       caps  solved  figures  explain        ms$'
  "^brellan +$number +$number +$number +$number +$number\$"
  "^ASK example_questions=$number read_as_own_capability=$number \\($number\\.[0-9]%\\) own_in_top6=$number \\($number\\.[0-9]%\\)\$"
  "^MATH formulas=$number typeset=$number \\($number\\.[0-9]{2}%\\) shown_as_text=$number conditions=$number conditions_with_typeset_math=$number failed=$number\$"
  "^SUMMARY models=1 capabilities=$number solved=$number not_answered=$number crashed=$number figures=$number \\(capabilities with figures $number\\) figures_not_drawn=$number explained=$number slowest=${number}ms \\(brellan/[a-z0-9_]+\\) total=$number\\.[0-9]s threads=[1-8] => (PASS|FAIL)\$"
)
allowed_between=('' '' '' '^  (not answered|crashed|figure not drawn): ' '^  formula not typeset: ' '')
i=0
while IFS= read -r line; do
  if [ "$i" -ge "${#patterns[@]}" ]; then
    fail "a line after SUMMARY: [$line]"
  elif [[ "$line" =~ ${patterns[$i]} ]]; then
    i=$((i + 1))
  elif [ -n "${allowed_between[$i]}" ] && [[ "$line" =~ ${allowed_between[$i]} ]]; then
    :
  else
    fail "line [$line] does not match [${patterns[$i]}]"
    break
  fi
done <"$tmp/out"
[ "$i" -eq "${#patterns[@]}" ] || fail "the report ended before [${patterns[$i]:-}]"

summary=$(grep '^SUMMARY ' "$tmp/out")
case "$summary" in
  *"=> PASS") [ "$rc" -eq 0 ] || fail "PASS with exit code $rc" ;;
  *"=> FAIL") [ "$rc" -eq 1 ] || fail "FAIL with exit code $rc" ;;
  *) fail "no verdict (exit code $rc)" ;;
esac

# Failures that no landing of capabilities excuses.
[[ "$summary" == *" crashed=0 "* ]] || fail "capabilities crashed"
[[ "$summary" == *" figures_not_drawn=0 "* ]] || fail "figures were not drawn"
grep -q ' failed=0$' "$tmp/out" || fail "formulas or conditions did not typeset"

# Every capability computes: the run passes.
[[ "$summary" == "SUMMARY models=1 capabilities=75 solved=75 not_answered=0 crashed=0 "* ]] ||
  fail "not every capability solved"
[[ "$summary" == *"=> PASS" ]] || fail "the self-test did not pass"

echo "wall time: $(((end - start) / 1000000)) ms"
if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "self-test program tests passed"
