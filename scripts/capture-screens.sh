#!/usr/bin/env bash
# Puts the program's screens, captured from the real program, into README.md between its
# screens markers; with --check, only says whether the README already shows them.
#   scripts/capture-screens.sh [--check] [CAPTURE_TOOL PROGRAM]
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
[ "${1:-}" = "--check" ] && { check=1; shift; }
tool=${1:-build/tests/readme/capture_screens}
program=${2:-build/filepurge}
[ -x "$tool" ] || { echo "build first: $tool is missing" >&2; exit 1; }

screens=$(mktemp)
trap 'rm -f "$screens" "$screens.readme"' EXIT
"$tool" "$program" >"$screens"

begin='<!-- screens:begin (scripts/capture-screens.sh writes what follows) -->'
end='<!-- screens:end -->'
grep -qxF "$begin" README.md && grep -qxF "$end" README.md ||
  { echo "README.md lacks the screens markers" >&2; exit 1; }
awk -v begin="$begin" -v end="$end" -v screens="$screens" '
  $0 == begin { print; while ((getline line < screens) > 0) print line; skipping = 1; next }
  $0 == end { skipping = 0 }
  !skipping { print }
' README.md >"$screens.readme"

if [ "$check" -eq 1 ]; then
  if ! diff -u README.md "$screens.readme"; then
    echo "README.md's screens differ from the program's: run scripts/capture-screens.sh" >&2
    exit 1
  fi
  echo "README.md shows the program's screens"
else
  cp "$screens.readme" README.md
  echo "README.md: screens updated"
fi
