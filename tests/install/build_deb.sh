#!/usr/bin/env bash
# The packages' tests' fixture: builds the Debian source and binary packages as `make deb` does
# (scripts/build-deb.sh: a clean export of the tree, dpkg-buildpackage -us -uc) into DIR, made
# afresh. Any user: the package needs no root to build.
# Usage: build_deb.sh SOURCE_DIR DIR
set -euo pipefail
src=$1 dir=$2

skip() { echo "SKIP: $*"; exit 77; }
command -v dpkg-buildpackage >/dev/null || skip "dpkg-buildpackage (dpkg-dev) is not installed"
command -v dh >/dev/null || skip "dh (debhelper) is not installed"

"$src/scripts/build-deb.sh" "$dir"
