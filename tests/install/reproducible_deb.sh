#!/usr/bin/env bash
# Two builds of one tree give the same binary packages byte for byte: builds the packages a
# second time, from a clean export under another path (so the build path differs too), and
# compares them with the ones build_deb.sh made. Any user.
# Usage: reproducible_deb.sh SOURCE_DIR PACKAGE_DIR VERSION
set -euo pipefail
src=$1 dir=$2 version=$3

fail() { echo "FAIL: $*" >&2; exit 1; }
command -v dpkg-buildpackage >/dev/null || { echo "SKIP: dpkg-buildpackage is not installed"; exit 77; }
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$src/scripts/build-deb.sh" "$tmp/another/path" >/dev/null
for deb in "filepurge_${version}_$arch.deb" "filepurge-dbgsym_${version}_$arch.deb"; do
  [ -f "$dir/$deb" ] || fail "the first build made no $deb"
  cmp -s "$dir/$deb" "$tmp/another/path/$deb" ||
    fail "$deb differs between two builds: $(cmp "$dir/$deb" "$tmp/another/path/$deb" 2>&1)"
done
echo "two builds under two paths made the same packages"
