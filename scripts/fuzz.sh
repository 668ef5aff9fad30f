#!/usr/bin/env bash
# Runs every libFuzzer target of a clang build (build-clang/fuzz/*_fuzz) at the same time, each
# for FILEPURGE_FUZZ_SECONDS (20 by default) from its seed corpus in tests/fuzz/corpus/<name>/.
# New inputs go to a scratch corpus, never into the committed one; a failing input is kept
# as build-clang/fuzz/<name>-crash-* and the run fails.
#   scripts/fuzz.sh [BUILD_DIR]        default: build-clang
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$src/build-clang}")
seconds=${FILEPURGE_FUZZ_SECONDS:-20}

targets=("$build"/fuzz/*_fuzz)
[ -x "${targets[0]}" ] || { echo "no fuzz targets in $build/fuzz: build the clang preset" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

pids=()
for target in "${targets[@]}"; do
  name=$(basename "$target" _fuzz)
  mkdir -p "$scratch/$name"
  # One job each, the targets side by side: a 2-core machine runs them in about twice the time.
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz/$name-" "$scratch/$name" "$src/tests/fuzz/corpus/$name" \
    >"$scratch/$name.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  name=$(basename "${targets[$i]}" _fuzz)
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch/$name.log")
    echo "fuzz $name: ${runs:-?} inputs in ${seconds} s, no failure"
  else
    failed=1
    echo "fuzz $name: FAILED" >&2
    tail -40 "$scratch/$name.log" >&2
  fi
done
exit "$failed"
