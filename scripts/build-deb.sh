#!/usr/bin/env bash
# Builds the Debian source and binary packages as a Debian developer would: a clean export of
# this tree (the files git tracks or would track, or, outside a git work tree, everything but the
# build trees), unpacked under OUT_DIR, built there by `dpkg-buildpackage -us -uc` with debian/.
# OUT_DIR then holds the .dsc and its tarball, the .changes, the .buildinfo, the .deb and the
# -dbgsym .deb; the build's log is OUT_DIR/build.log. Needs no root (Rules-Requires-Root: no).
# Prints the path of the .changes.
#   scripts/build-deb.sh [OUT_DIR]        default: build-deb
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$src/build-deb}")

version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
tree=$out/filepurge-$version

rm -rf "$out"
mkdir -p "$tree"
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$src" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf -) | tar -xf - -C "$tree"
else
  (cd "$src" && tar --exclude='./build' --exclude='./build-*' --exclude=./.git --exclude=./.cache \
    -cf - .) | tar -xf - -C "$tree"
fi

# dpkg-buildpackage takes SOURCE_DATE_EPOCH from the changelog's newest entry, so the package's
# file times are the same in every build of one version.
(cd "$tree" && dpkg-buildpackage -us -uc) >"$out/build.log" 2>&1 ||
  { tail -50 "$out/build.log" >&2; echo "dpkg-buildpackage failed; its log: $out/build.log" >&2; exit 1; }
ls "$out/filepurge_${version}_${arch}.changes"
