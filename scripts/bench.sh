#!/usr/bin/env bash
# Runs every benchmark of the build; each prints its own figures beside its reference. With
# --quick, each runs once on small sizes (FILEPURGE_BENCH_QUICK=1), so that a bench that no
# longer works fails the run (CI) without the time the full figures take. Every bench runs even
# when one before it fails; the run fails if any did.
#   scripts/bench.sh [--quick] [BUILD_DIR]        default: build
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = --quick ]; then
  export FILEPURGE_BENCH_QUICK=1
  shift
fi
build=${1:-build}
found=0
failed=()
for b in "$build"/bench/*_bench; do
  [ -x "$b" ] || continue
  found=1
  # Figures taken on a busy machine are not those of an idle one: the load goes with them.
  echo "== $(basename "$b")${FILEPURGE_BENCH_QUICK:+ (quick)}, load average $(cut -d' ' -f1-3 /proc/loadavg)"
  "$b" || failed+=("$(basename "$b")")
done
[ "$found" -eq 1 ] || { echo "no benchmarks built in $build/bench" >&2; exit 1; }
if [ ${#failed[@]} -gt 0 ]; then
  echo "benchmarks that failed: ${failed[*]}" >&2
  exit 1
fi
