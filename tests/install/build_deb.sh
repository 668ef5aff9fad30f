#!/usr/bin/env bash
# The packages' tests' fixture: builds the Debian package as `make deb` does (scripts/build-deb.sh)
# into DIR, a build tree of its own beside the tests' one, made afresh.
# Usage: build_deb.sh SOURCE_DIR DIR
set -euo pipefail
src=$1 dir=$2

skip() { echo "SKIP: $*"; exit 77; }
command -v dpkg-buildflags >/dev/null || skip "dpkg-buildflags (dpkg-dev) is not installed"
command -v dpkg-deb >/dev/null || skip "dpkg-deb is not installed"

rm -rf "$dir"
mkdir -p "$dir"
"$src/scripts/build-deb.sh" "$dir/build" >"$dir/build.log" 2>&1 || { cat "$dir/build.log" >&2; exit 1; }
ls "$dir"/build/filepurge_*.deb
