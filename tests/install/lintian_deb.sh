#!/usr/bin/env bash
# Lintian, pedantic, on the upload that build_deb.sh made (the .changes: the source package and
# both binary packages): nothing at all, not even an informational tag. Skips (exit 77) where
# lintian is not installed.
# Usage: lintian_deb.sh PACKAGE_DIR VERSION
set -euo pipefail
dir=$1 version=$2

command -v lintian >/dev/null || { echo "SKIP: lintian is not installed"; exit 77; }
changes=$dir/filepurge_${version}_$(dpkg-architecture -q DEB_HOST_ARCH).changes
[ -f "$changes" ] || { echo "FAIL: no $(basename "$changes")" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Lintian keeps its work under TMPDIR and reads a profile from HOME: both of this run alone.
status=0
HOME=$tmp TMPDIR=$tmp lintian --pedantic --display-info --display-experimental --fail-on none \
  "$changes" >"$tmp/tags" 2>"$tmp/err" || status=$?
[ "$status" -eq 0 ] || { cat "$tmp/err" "$tmp/tags" >&2; echo "FAIL: lintian failed ($status)" >&2; exit 1; }
if grep -E '^[A-Z]: ' "$tmp/tags" >/dev/null; then
  cat "$tmp/tags" >&2
  echo "FAIL: lintian has tags for $(basename "$changes")" >&2
  exit 1
fi
echo "lintian --pedantic: $(basename "$changes") and its packages are clean"
