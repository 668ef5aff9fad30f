#!/usr/bin/env bash
# The static checks: clang-tidy (.clang-tidy; src/.clang-tidy for src/) on every source file of
# src/, tests/ and bench/, and the format check: every file there formatted as .clang-format
# says. With --format, formats them in place instead.
#   scripts/lint.sh [BUILD_DIR]     default: build-clang (a configured clang preset, for its
#                                   compile_commands.json)
#   scripts/lint.sh --format
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
cd "$src"
mapfile -t files < <(git ls-files -co --exclude-standard -- src tests bench 2>/dev/null |
                       grep -E '\.(cpp|h)$' || true)
[ ${#files[@]} -gt 0 ] ||
  mapfile -t files < <(find src tests bench -name '*.cpp' -o -name '*.h' | sort)

if [ "${1:-}" = --format ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
build=$(realpath -m "${1:-build-clang}")
[ -f "$build/compile_commands.json" ] || { echo "no $build/compile_commands.json: configure the clang preset" >&2; exit 1; }

status=0
unformatted=()
for f in "${files[@]}"; do
  clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || unformatted+=("$f")
done
if [ ${#unformatted[@]} -gt 0 ]; then
  printf 'not formatted as .clang-format says (make format):\n' >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  status=1
else
  echo "clang-format: ${#files[@]} files formatted"
fi

# Every translation unit of the build that lies in src/, tests/ or bench/; the headers through
# the units that include them.
units=()
for f in "${files[@]}"; do
  [[ $f == *.cpp ]] && grep -qF "\"file\": \"$src/$f\"" "$build/compile_commands.json" && units+=("$src/$f")
done
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if run-clang-tidy -quiet -p "$build" -j "$(nproc)" "${units[@]}" >"$log" 2>&1; then
  echo "clang-tidy: ${#units[@]} files, no finding"
else
  grep -E '(warning|error): ' "$log" | sort -u >&2 || cat "$log" >&2
  echo "clang-tidy: findings above" >&2
  status=1
fi
exit "$status"
