#!/usr/bin/env bash
# Puts the program's screens, captured from the real program, into README.md between its
# screens markers, and their pictures into doc/screens/; with --check, only says whether the
# README and the pictures already show them.
#   scripts/capture-screens.sh [--check] [CAPTURE_TOOL PROGRAM]
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
[ "${1:-}" = "--check" ] && { check=1; shift; }
tool=${1:-build/tests/readme/capture_screens}
program=${2:-build/filepurge}
[ -x "$tool" ] || { echo "build first: $tool is missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/pictures"
"$tool" "$program" "$work/pictures" >"$work/screens"

begin='<!-- screens:begin (scripts/capture-screens.sh writes what follows) -->'
end='<!-- screens:end -->'
grep -qxF "$begin" README.md && grep -qxF "$end" README.md ||
  { echo "README.md lacks the screens markers" >&2; exit 1; }
awk -v begin="$begin" -v end="$end" -v screens="$work/screens" '
  $0 == begin { print; while ((getline line < screens) > 0) print line; skipping = 1; next }
  $0 == end { skipping = 0 }
  !skipping { print }
' README.md >"$work/README.md"

if [ "$check" -eq 1 ]; then
  differ=0
  diff -u README.md "$work/README.md" || differ=1
  diff -ru doc/screens "$work/pictures" || differ=1
  if [ "$differ" -eq 1 ]; then
    echo "README.md's screens or pictures differ from the program's: run scripts/capture-screens.sh" >&2
    exit 1
  fi
  echo "README.md and doc/screens show the program's screens"
else
  cp "$work/README.md" README.md
  rm -rf doc/screens
  cp -r "$work/pictures" doc/screens
  echo "README.md and doc/screens: screens updated"
fi
