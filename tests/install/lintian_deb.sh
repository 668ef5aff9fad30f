#!/usr/bin/env bash
# Lintian on the Debian package that build_deb.sh made: no error, no warning, and none of its
# hardening tags, even among the pedantic ones. Skips (exit 77) where lintian is not installed.
# Usage: lintian_deb.sh PACKAGE_DIR
set -euo pipefail
dir=$1

command -v lintian >/dev/null || { echo "SKIP: lintian is not installed"; exit 77; }
debs=("$dir"/build/filepurge_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: no single filepurge_*.deb" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Lintian keeps its work under TMPDIR and reads a profile from HOME: both of this run alone.
status=0
HOME=$tmp TMPDIR=$tmp lintian --pedantic --display-info --fail-on none "${debs[0]}" \
  >"$tmp/tags" 2>"$tmp/err" || status=$?
[ "$status" -eq 0 ] || { cat "$tmp/err" "$tmp/tags" >&2; echo "FAIL: lintian failed ($status)" >&2; exit 1; }
cat "$tmp/tags"
if grep -E '^(E|W): |hardening' "$tmp/tags" >/dev/null; then
  echo "FAIL: lintian has errors, warnings or hardening tags for $(basename "${debs[0]}")" >&2
  exit 1
fi
echo "lintian: $(basename "${debs[0]}") is clean"
