#!/usr/bin/env bash
# After a CTest run: lists every test that did not run, each with its reason (GoogleTest's
# GTEST_SKIP message, a script's "SKIP: ..." line), read from the run's JUnit report; CTest's
# own list names them without it. And it fails a run made as root in which a test that needs root
# skipped: such a test writes "as root: <why>" on its output when it runs as root
# (tests/support/needs_root.h, and every check in private mounts), and as root nothing may keep
# it from running but a machine that withholds what it needs (a chroot whose root directory is
# no mount point, a container without CAP_SYS_ADMIN), which must not pass for a green run.
#   scripts/test-summary.sh BUILD_DIR    reads BUILD_DIR/Testing/junit.xml (the test presets')
set -euo pipefail
build=${1:?usage: scripts/test-summary.sh BUILD_DIR}
report=$build/Testing/junit.xml
[ -f "$report" ] || { echo "no test report at $report: run ctest with a preset first" >&2; exit 1; }

# One line a test that did not run: its name, a tab, 1 when it wrote "as root:" (else 0), a tab,
# its reason. CTest writes each tag of the report on a line of its own and the output between
# <system-out> and </system-out> as it came, with &, <, >, " and ' escaped.
skipped=$(awk '
  function unescape(s) {
    gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s); gsub(/&apos;/, "\047", s)
    gsub(/&amp;/, "\\&", s)
    return s
  }
  function attribute(line, key,    rest) {
    if (!match(line, key "=\"[^\"]*\"")) return ""
    rest = substr(line, RSTART + length(key) + 2, RLENGTH - length(key) - 3)
    return unescape(rest)
  }
  /^[ \t]*<testcase / {
    name = attribute($0, "name"); status = attribute($0, "status")
    message = ""; reason = ""; script = ""; last = ""; gtest = 0; asRoot = 0; inOutput = 0
    inSkip = 0
    next
  }
  /^[ \t]*<skipped / { message = attribute($0, "message"); next }
  /^[ \t]*<system-out>/ { inOutput = 1; sub(/^[ \t]*<system-out>/, "") }
  inOutput {
    closing = sub(/<\/system-out>.*$/, "")
    line = unescape($0)
    if (line ~ /^as root: /) asRoot = 1
    if (line ~ /^SKIP: /) script = substr(line, 7)
    if (line ~ /^\[ RUN      \]/) gtest = 1
    if (line != "") last = line
    if (inSkip && line ~ /^\[  SKIPPED \]/) inSkip = 0
    else if (inSkip && line != "") reason = reason (reason == "" ? "" : " ") line
    if (line ~ /: Skipped$/) inSkip = 1
    if (closing) inOutput = 0
    next
  }
  /^[ \t]*<\/testcase>/ {
    if (status == "notrun") {
      if (reason == "") reason = script
      if (reason == "" && !gtest) reason = last
      if (reason == "") reason = message
      printf "%s\t%d\t%s\n", name, asRoot, reason
    }
  }
' "$report")

if [ -z "$skipped" ]; then
  echo "No test skipped."
  exit 0
fi
count=$(printf '%s\n' "$skipped" | wc -l)
echo "Tests skipped: $count, each with its reason:"
printf '%s\n' "$skipped" | awk -F'\t' '{ printf "  %s: %s\n", $1, $3 }'
needsRoot=$(printf '%s\n' "$skipped" | awk -F'\t' '$3 ~ /^needs root: / { n++ } END { print n + 0 }')
[ "$needsRoot" -eq 0 ] || echo "($needsRoot of them need root, and this run is not root's.)"

if [ "$(id -u)" -eq 0 ]; then
  asRoot=$(printf '%s\n' "$skipped" | awk -F'\t' '$2 == 1 { print "  " $1 }')
  if [ -n "$asRoot" ]; then
    echo "As root, $(printf '%s\n' "$asRoot" | wc -l) tests that need root skipped (why above):"
    printf '%s\n' "$asRoot"
    exit 1
  fi
fi
