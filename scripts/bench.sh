#!/usr/bin/env bash
# Runs every benchmark of the build; each prints its own figures beside its reference.
set -euo pipefail
cd "$(dirname "$0")/.."
found=0
for b in build/bench/*_bench; do
  [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  "$b"
done
[ "$found" -eq 1 ] || echo "no benchmarks built yet"
